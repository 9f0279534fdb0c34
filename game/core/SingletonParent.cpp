// The duplicate-singleton guard.
#include "game/core/SingletonParent.h"

namespace knead {

// Picks the instance to keep; ClaimInstance stores the result and compares it with this object.
SingletonParent* SingletonParent::Guard(SingletonParent* instance) {
    if (!instance) return this;
    Log::Error(std::string("Попытка повторного создания синглтона - ") + instance->TypeName());
    return instance;
}

}  // namespace knead

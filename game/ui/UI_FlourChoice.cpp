// The flour choice window's registration.
#include "game/ui/UI_FlourChoice.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_FlourChoice);

}  // namespace knead

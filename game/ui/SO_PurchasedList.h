// The items of one shop kind, in the order the save record numbers them.
#pragma once

#include <vector>

#include "engine/scene/World.h"
#include "game/ui/PurchasedObject.h"

namespace knead {

class SO_PurchasedList : public DataAsset {
public:
    std::vector<PurchasedObject> list;

    void Reflect(Fields& f) override { f("list", list); }
};

}  // namespace knead

// One item a shop offers: its picture and the template of its model.
#pragma once

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"

namespace knead {

struct PurchasedObject {
    std::shared_ptr<Texture> Icon;
    std::shared_ptr<Template> prefab;

    void Reflect(Fields& f) { f("Icon", Icon)("prefab", prefab); }
};

}  // namespace knead

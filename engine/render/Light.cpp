// Light registration and fields.
#include "engine/render/Light.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/render/RenderWorld.h"

namespace knead {

// Lists the light with its world's RenderWorld while it is enabled, and lets Main ask that system
// for the current world's light.
KNEAD_REGISTER_COMPONENT(Light);

void Light::OnEnable() {
    GetSceneObject().GetWorld().System<RenderWorld>().Add(this);
}

void Light::OnDisable() {
    // Without a render system there is no list to leave.
    if (auto* rw = GetSceneObject().GetWorld().FindSystem<RenderWorld>()) rw->Remove(this);
}

void Light::Reflect(Fields& f) {
    f("color", color)("intensity", intensity)("shadows", shadows)("shadowStrength", shadowStrength)(
        "skyAmbient", skyAmbient)("groundAmbient", groundAmbient);
}

Vec3 Light::Direction() const {
    return GetTransform().Forward().Normalized();
}

Light* Light::Main() {
    // World::Current is asked only once a current world is known to exist.
    if (!World::HasCurrent()) return nullptr;
    auto* rw = World::Current().FindSystem<RenderWorld>();
    return rw ? rw->MainLight() : nullptr;
}

}  // namespace knead

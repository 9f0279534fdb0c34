// One splash per falling filling.
#include "game/props/SplashesMaker.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/props/PropLevel.h"
#include "game/services/SoundsManager.h"
#include "game/services/VibrationManager.h"

namespace knead {

// On its first contact with the water layer the object leaves a splash at its own position,
// triggers the vibration and the sound, and then destroys itself.
KNEAD_REGISTER_COMPONENT(SplashesMaker);

void SplashesMaker::OnTriggerContact(Collider& other) {
    if (isReady || other.GetSceneObject().layer != kWaterLayer) return;
    PropLevel* level = PropLevel::Current();
    const Template* effect = level ? level->GetSplashesWaterEffect() : nullptr;
    if (!effect) return;
    World& world = World::Current();
    SceneObject* splash = world.Instantiate(*effect);
    if (splash) splash->GetTransform().SetPosition(GetTransform().Position());
    isReady = true;
    if (VibrationManager* v = level->GetVibrationManager()) v->PlayMiddleVibration();
    if (Camera* camera = Camera::Main()) {
        SoundsManager::CreateSpatialSoundOnObject(SoundsManager::RandomClipFromBank("fillingfall"),
                                                  -1, true, &camera->GetSceneObject());
    }
    world.Destroy(&GetSceneObject());
}

}  // namespace knead

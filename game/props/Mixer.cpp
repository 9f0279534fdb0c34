// The mixer's contact rules and its beaters.
#include "game/props/Mixer.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/props/FillingController.h"
#include "game/props/PropLevel.h"
#include "game/props/WaterMeshController.h"

namespace knead {

// Each trigger contact is sorted by what was touched: a whole filling item is broken up, a loose
// piece is pulled in, a dough bone shrinks and a water bone is handed to the water's own shrinking
// routine. The level's two progress flags steer this: nothing happens once mixing is ready, and
// water shrinks only after the colours are ready. The beaters are separate components that the
// mixer merely enables and disables.
KNEAD_REGISTER_COMPONENT(Mixer);
KNEAD_REGISTER_COMPONENT(MixerRotator);

void Mixer::Reflect(Fields& f) {
    f("mainGO", mainGO)("rotators", rotators)("container", container)("layerDough", layerDough)(
        "layerFilling", layerFilling)("radius", radius);
}

uint32_t Mixer::TriggerContactLayers() const {
    auto bit = [](int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; };
    return bit(layerFilling) | bit(kLooseLayer) | bit(layerDough) | bit(kWaterLayer);
}

void Mixer::OnFirstFrame() {
    SetRotators(false);
}

void Mixer::StartRotation() {
    SetRotators(true);
}

void Mixer::StopRotation() {
    SetRotators(false);
}

void Mixer::SetRotators(bool enabled) {
    for (const Ref<MixerRotator>& rotator : rotators) {
        // Turning a beater off stops its physics steps but keeps its current angle, so it resumes
        // from there.
        if (rotator) rotator->SetEnabled(enabled);
    }
}

void Mixer::OnTriggerContact(Collider& other) {
    PropLevel* level = PropLevel::Current();
    if (!level || level->IsMixingReady()) return;
    SceneObject& touched = other.GetSceneObject();
    const Vec3 here = GetTransform().Position();
    auto makeEffect = [&] { level->CreateMixingWaterEffect(here + Vec3{0.0f, 0.2f, 0.0f}); };

    if (FillingController* item = touched.GetComponent<FillingController>()) {
        World::Current().Destroy(&other);
        item->Destruct(level->GetFillingContainer());
        makeEffect();
        return;
    }
    if (touched.layer == kLooseLayer) {
        makeEffect();
        if (RigidBody* body = touched.GetComponent<RigidBody>())
            body->AddForce(here - touched.GetTransform().Position(), ForceMode::Force);
        return;
    }
    if (touched.layer == layerDough) {
        makeEffect();
        RigidBody* bone = touched.GetComponent<RigidBody>();
        if (bone && !level->IsMixingReady()) {
            bone->SetKinematic(false);
            bone->SetConstraints(RigidBodyConstraints::FreezeRotation);
            Transform& t = bone->GetTransform();
            Vec3 s = t.LocalScale();
            const float step = 2.0f * Time::FixedDeltaTime();
            if (level->IsMixingColorsReady()) {
                if (s.x > 0.0f) t.SetLocalScale(s - Vec3::One() * step);
            } else if (s.x > kFlourFloorBeforeColours) {
                t.SetLocalScale(s - Vec3::One() * std::min(step, s.x - kFlourFloorBeforeColours));
            }
            if (level->IsMixingColorsReady()) level->MixDough(bone);
        }
    }
    if (touched.layer != kWaterLayer) return;
    RigidBody* water = touched.GetComponent<RigidBody>();
    if (water && level->IsMixingColorsReady() && !level->IsMixingReady()) {
        water->SetKinematic(true);
        if (WaterMeshController* w = level->GetWaterController()) w->StartReduceBone(water);
        water->SetConstraints(RigidBodyConstraints::FreezeRotation);
    }
    makeEffect();
}

Routine Mixer::Clear_Coroutine() {
    co_await WaitSeconds(1.0f);
}

void MixerRotator::Reflect(Fields& f) {
    f("speed", speed);
}

void MixerRotator::OnPhysicsStep() {
    // At speed 10 and a 0.02 s step this turns 0.2 degrees, or 10 degrees over 50 steps.
    GetTransform().Rotate(Vec3{0.0f, 0.0f, speed * Time::FixedDeltaTime()});
}

}  // namespace knead

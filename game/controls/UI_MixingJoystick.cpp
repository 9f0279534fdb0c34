// The mixing control: the mixer's descent, steering, the colour and dough halves of the bar,
// the stirred water and the return of the mixer at the end of the stage.
#include "game/controls/UI_MixingJoystick.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/ProgressBar.h"
#include "game/controls/ControlLevel.h"
#include "game/controls/ControlScreens.h"
#include "game/controls/ControlSounds.h"
#include "game/controls/StageControlSupport.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/dough/DoughController.h"
#include "game/props/LumpController.h"
#include "game/props/Mixer.h"
#include "game/props/WaterMeshController.h"
#include "game/services/VibrationManager.h"

namespace knead {

// Runs the mixing stage as a set of cooperating routines driven by pointer events. A press lowers
// the mixer; once it is down, isTouch goes up and Touch_Coroutine spins the water, while a drag
// steers the mixer, colours the flour and fills the bar. A release clears isTouch, which lets the
// water blend drain, and raises the mixer again. The level's colours-ready flag switches the stage
// from its colour half to its dough half. StopMixingStage ends it: later presses and drags are
// ignored, and the mixer returns on a routine hosted by the level.
KNEAD_REGISTER_COMPONENT(UI_MixingJoystick);

namespace {
constexpr const char* kWaterBlend = "Blend_DynamicWater";
// Units per second of the mixer's vertical moves and its return.
constexpr float kMixerSpeed = 2;
// World units of mixer motion per pixel of pointer motion, before the sensitivity.
constexpr float kSteerPerPixel = 0.0001f;
// Colour progress per drag event, in units of the physics step.
constexpr float kColorsPerDrag = 0.4f;
// The bar value at which the stage counts as mixed.
constexpr float kMixedAt = 0.97f;

void CollectLookless(Transform& t, std::vector<Component*>& colliders, std::vector<SceneObject*>& lumps) {
    SceneObject& o = t.GetSceneObject();
    if (o.GetComponent<LumpController>()) {
        lumps.push_back(&o);
        return;
    }
    for (const auto& c : o.Components())
        if (auto* collider = dynamic_cast<Collider*>(c.get())) colliders.push_back(collider);
    for (Transform* child : t.Children()) CollectLookless(*child, colliders, lumps);
}

// The stirred copy of the water is only seen: its lumps (the real ones stay in the bowl) and
// every collider go, so nothing is touched twice.
void KeepTheLookOnly(SceneObject& copy) {
    std::vector<Component*> colliders;
    std::vector<SceneObject*> lumps;
    CollectLookless(copy.GetTransform(), colliders, lumps);
    World& world = World::Current();
    for (SceneObject* lump : lumps) {
        lump->SetActive(false);
        world.Destroy(lump);
    }
    for (Component* collider : colliders) world.Destroy(collider);
}
}  // namespace

void UI_MixingJoystick::Reflect(Fields& f) {
    f("ui_help", ui_help)("ui_firstLevelHelper", ui_firstLevelHelper)("ui_mixingProgress", ui_mixingProgress)(
        "mixer", mixer)("mixerController", mixerController)("effectsGO", effectsGO)("activateGO", activateGO)(
        "center", center)("radius", radius)("sensetivity", sensetivity);
}

void UI_MixingJoystick::OnFirstFrame() {
    if (Transform* c = center.Get()) {
        const Vec3 p = c->Position();
        // The y of center2D holds the world z. It is cached here for steering, while the descent
        // and the colouring read the live center.
        center2D = {p.x, p.z};
    }
    stopMixingStage = false;
    mixingColorsProgress = 0;
    if (ProgressBar* bar = ui_mixingProgress.Get()) bar->SetValue(0);
    isDrag = false;
    isTouch = false;
    stagecontrols::ShowFirstLevelHelper(ui_firstLevelHelper);
}

void UI_MixingJoystick::OnEnable() { stagecontrols::Show(ui_help, true); }

Vec3 UI_MixingJoystick::MixerPosition() const {
    SceneObject* m = mixer.Get();
    return m ? m->GetTransform().Position() : Vec3{};
}

void UI_MixingJoystick::PlayEffects(bool play) {
    for (const Ref<ParticleEffect>& effect : effectsGO) {
        ParticleEffect* e = effect.Get();
        if (!e) continue;
        if (play) e->Play();
        else e->Stop();
    }
}

void UI_MixingJoystick::ShowActivated(bool shown) {
    for (const Ref<SceneObject>& object : activateGO) stagecontrols::Show(object, shown);
}

void UI_MixingJoystick::OnPointerDown(PointerEventData& eventData) {
    if (stopMixingStage) return;
    stagecontrols::TouchVibration();
    // Descent and rise both write the mixer's height, so both are stopped before a new descent
    // starts; otherwise they would pull against each other.
    mixerDownCoroutine.Stop();
    mixerUpCoroutine.Stop();
    mixerDownCoroutine = StartRoutine(MixerDown_Coroutine());
    stagecontrols::Show(ui_help, false);
    old_mouse_pos = eventData.position;
}

void UI_MixingJoystick::OnBeginDrag(PointerEventData& eventData) {
    // Taken again at the drag start, so the first OnDrag measures from here and the mixer does not
    // jump by the distance moved since the press.
    old_mouse_pos = eventData.position;
    mixingCoroutine = StartRoutine(MixingColors_Coroutine());
    vibrationCoroutine.Stop();
    vibrationCoroutine = StartRoutine(Vibration_Coroutine());
}

void UI_MixingJoystick::OnDrag(PointerEventData& eventData) {
    if (stopMixingStage) return;
    isDrag = true;
    const Vec2 p = eventData.position;
    if (SceneObject* m = mixer.Get()) {
        Transform& t = m->GetTransform();
        const Vec3 at = t.Position();
        const float x = at.x + (p.x - old_mouse_pos.x) * kSteerPerPixel * sensetivity;
        const float z = at.z + (p.y - old_mouse_pos.y) * kSteerPerPixel * sensetivity;
        const float dx = x - center2D.x;
        const float dz = z - center2D.y;
        if (dx * dx + dz * dz <= radius * radius) t.SetPosition({x, at.y, z});
    }
    ControlLevel* level = ControlLevel::Current();
    mixingColorsProgress += Time::FixedDeltaTime() * kColorsPerDrag;
    if (mixingColorsProgress >= 1) {
        mixingColorsProgress = 1;
        if (level) level->SetIsMixingColorsReady(true);
    }
    if (level && level->IsMixingColorsReady()) {
        PlayEffects(false);
        mixingDoughProgress = level->MixingDoughProgress();
    }
    old_mouse_pos = p;
    const float value = 0.5f * mixingDoughProgress + 0.5f * mixingColorsProgress;
    ProgressBar* bar = ui_mixingProgress.Get();
    if (bar) bar->SetValue(value);
    // The bar clamps at 1; without one the sum itself decides.
    if ((bar ? bar->Value() : value) >= kMixedAt && level) level->OnMixingReady();
}

void UI_MixingJoystick::OnEndDrag(PointerEventData&) {
    isDrag = false;
    StopLoop(MixerEmitter);
}

void UI_MixingJoystick::OnPointerUp(PointerEventData&) {
    // Cleared ahead of the stage check, so a release lets go of the touch and the sound even after
    // the stage has ended.
    isTouch = false;
    StopLoop(MixerEmitter);
    if (stopMixingStage) return;
    mixingCoroutine.Stop();
    // Stopping an unfinished descent also means isTouch is never raised for that press, so a quick
    // tap starts neither the effects nor the water.
    mixerDownCoroutine.Stop();
    mixerUpCoroutine.Stop();
    mixerUpCoroutine = StartRoutine(MixerUp_Coroutine());
    stagecontrols::Show(ui_help, true);
    isDrag = false;
    vibrationCoroutine.Stop();
    vibrationCoroutine.Reset();
}

void UI_MixingJoystick::StopMixingStage(std::function<void()> action) {
    StopLoop(MixerEmitter);
    if (Mixer* m = mixerController.Get()) m->StopRotation();
    stopMixingStage = true;
    StopAllRoutines();
    GetSceneObject().SetActive(false);
    vibrationCoroutine.Reset();
    if (ControlLevel* level = ControlLevel::Current())
        mixerUpCoroutine =
            level->RoutineHost().StartRoutine(MixerReturn_Coroutine(std::move(action)));
}

Routine UI_MixingJoystick::MixerDown_Coroutine() {
    startMixerPosition = MixerPosition();
    SceneObject* m = mixer.Get();
    Transform* c = center.Get();
    if (m && c) {
        Transform& t = m->GetTransform();
        while (t.Position().y > c->Position().y) {
            const Vec3 at = t.Position();
            t.SetPosition(MoveTowards(at, {at.x, c->Position().y, at.z}, kMixerSpeed * Time::FixedDeltaTime()));
            co_await WaitPhysicsStep();
        }
    }
    ControlLevel* level = ControlLevel::Current();
    if (!level || !level->IsMixingColorsReady()) {
        PlayEffects(true);
        ShowActivated(true);
    }
    isTouch = true;
    KeepLoopPlaying(MixerEmitter, "mixer");
    StartRoutine(Touch_Coroutine());
}

Routine UI_MixingJoystick::MixerUp_Coroutine() {
    PlayEffects(false);
    ShowActivated(false);
    SceneObject* m = mixer.Get();
    if (!m) co_return;
    Transform& t = m->GetTransform();
    while (t.Position().y < startMixerPosition.y) {
        const Vec3 at = t.Position();
        // Rises straight up from wherever the drag left the mixer, keeping its x and z.
        t.SetPosition(MoveTowards(at, {at.x, startMixerPosition.y, at.z}, kMixerSpeed * Time::FixedDeltaTime()));
        co_await WaitPhysicsStep();
    }
}

Routine UI_MixingJoystick::MixerReturn_Coroutine(std::function<void()> callback) {
    StopLoop(MixerEmitter);
    PlayEffects(false);
    ShowActivated(false);
    if (SceneObject* m = mixer.Get()) {
        Transform& t = m->GetTransform();
        // Unlike the rise after a release, this covers the sideways offset too, and it counts as
        // arrived within 0.01 units.
        while (Distance(t.Position(), startMixerPosition) > 0.01f) {
            t.SetPosition(MoveTowards(t.Position(), startMixerPosition, kMixerSpeed * Time::FixedDeltaTime()));
            co_await WaitPhysicsStep();
        }
    }
    // Reached even without a mixer, so the stage can still go on. The check is needed because
    // calling an empty std::function throws.
    if (callback) callback();
}

Routine UI_MixingJoystick::Touch_Coroutine() {
    ControlLevel* level = ControlLevel::Current();
    ControlScreens* screens = ControlScreens::Current();
    UI_AddingWaterJoystick* waterControl = screens ? screens->GetAddingWaterJoystick() : nullptr;
    Ref<Animator> waterBSAnimator = waterControl ? waterControl->waterBSAnimator : Ref<Animator>();
    float blend_value = waterBSAnimator ? waterBSAnimator->GetFloat(kWaterBlend) : 0.0f;
    float rotationSpeed = 300;
    WaterMeshController* water = level ? level->GetWaterController() : nullptr;
    if (!waterClone && water) {
        // A physics-free copy of the water swirls around the mixer while the real one spins.
        SceneObject* copy = World::Current().Instantiate(water->GetSceneObject());
        waterClone = copy->GetComponent<WaterMeshController>();
        if (WaterMeshController* clone = waterClone.Get()) clone->RemovePhysics();
        KeepTheLookOnly(*copy);
        copy->GetTransform().SetPosition(water->GetTransform().Position());
    }
    auto colorsMixed = [] {
        ControlLevel* l = ControlLevel::Current();
        return l && l->IsMixingColorsReady();
    };
    if (colorsMixed()) rotationSpeed = 0;
    while (isTouch) {
        const float step = Time::FixedDeltaTime();
        if (level) {
            if (WaterMeshController* w = level->GetWaterController())
                w->GetTransform().Rotate({0, step * rotationSpeed, 0});
        }
        const bool mixed = colorsMixed();
        WaterMeshController* clone = waterClone.Get();
        if (!mixed && clone) {
            Mixer* m = mixerController.Get();
            const Vec3 at = m ? m->GetTransform().Position() : MixerPosition();
            clone->RotateBones(at, 0.2f, step * 100);
        }
        blend_value = std::min(blend_value + step * 4, 1.0f);
        if (Animator* a = waterBSAnimator.Get()) a->SetFloat(kWaterBlend, blend_value);
        if (mixed) {
            rotationSpeed = std::max(rotationSpeed - 3, 0.0f);
            if (clone) clone->GetSceneObject().SetActive(false);
        }
        co_await WaitPhysicsStep();
    }
    while (true) {
        if (isTouch || blend_value <= 0) co_return;
        blend_value = std::max(blend_value - Time::FixedDeltaTime() * 4, 0.0f);
        if (Animator* a = waterBSAnimator.Get()) a->SetFloat(kWaterBlend, blend_value);
        co_await WaitPhysicsStep();
    }
}

Routine UI_MixingJoystick::MixingColors_Coroutine() {
    while (true) {
        ControlLevel* level = ControlLevel::Current();
        DoughController* flour = level ? level->GetDoughMixingStart() : nullptr;
        SceneObject* m = mixer.Get();
        Transform* c = center.Get();
        if (flour && m && c) flour->MixingColorDough(m->GetTransform().Position(), c->Position(), radius);
        co_await WaitPhysicsStep();
    }
}

Routine UI_MixingJoystick::Vibration_Coroutine() {
    while (true) {
        if (isDrag) {
            ControlLevel* level = ControlLevel::Current();
            if (VibrationManager* v = level ? level->GetVibrationManager() : nullptr)
                v->PlayShortVibration();
        }
        co_await WaitSeconds(Random::Range(0.04f, 0.06f));
    }
}

}  // namespace knead

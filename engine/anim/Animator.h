// The Animator component: plays a controller's states on the objects below its scene object,
// takes transitions on parameters, drives bound blend shapes and material values, and fires
// animation events on the components of its own object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"

namespace knead {

class AnimatorSystem;
class Material;
class Mesh;
class Renderer;
class SkinnedMesh;

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    // Playback speed of every state; 0 holds, negative plays backward.
    float speed = 1;
    // Write the starting pose as soon as the animator starts (when it is enabled), so the first
    // frame already shows it; false leaves the objects untouched until the first update.
    bool applyOnFirstFrame = true;

    void Reflect(Fields& f) override {
        f("controller", controller)("speed", speed)("applyOnFirstFrame", applyOnFirstFrame);
    }
    bool IsPassive() const override { return true; }  // driven by AnimatorSystem in step 6
    void OnEnable() override;
    void OnDisable() override;
    ~Animator() override;

    // ---- parameters ----
    // Names are views so that literals cost nothing; ids (ParameterId) skip the name search.
    // An unknown name or one of another type is reported once per animator and ignored.
    int ParameterId(std::string_view name) const;
    bool HasParameter(std::string_view name) const { return ParameterId(name) >= 0; }
    // A trigger stays set until a transition that tests it is taken.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    bool IsTriggerSet(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    // ---- states ----
    // Jumps to a state at a normalised time (0 start, 1 end) without a transition; its events
    // at that time fire at the next update.
    void Play(std::string_view state, float normalizedTime = 0);
    // Empty when there is no controller.
    const std::string& CurrentStateName() const;
    int CurrentState() const { return state_; }
    bool IsInState(std::string_view name) const { return CurrentStateName() == name; }
    // Whole passes plus the fraction of the current one (loops count up past 1); an empty
    // state counts as finished (1).
    float NormalizedTime() const;
    // Seconds into the current pass of the clip.
    float StateTime() const { return time_; }
    // True while a transition's crossfade is blending toward the current state.
    bool IsInTransition() const { return fadeDuration_ > 0; }

    // One step of the animator (AnimatorSystem calls it in step 6 of the frame).
    void Update(float dt);
    // Finds the animated objects again (after the hierarchy below changed).
    void Rebind();

private:
    friend class AnimatorSystem;

    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;  // bool value or trigger set
    };
    // One animated property of one object, shared by every state that animates it.
    struct Channel {
        ClipProperty kind = ClipProperty::LocalPosition;  // rotations are all LocalRotation
        const ClipCurve* key = nullptr;                   // the first curve naming it
        const AnimationClip* clip = nullptr;              // that curve's clip, for warnings
        Ref<Transform> transform;
        Ref<SkinnedMesh> mesh;
        const Mesh* meshData = nullptr;  // the mesh blendShape was looked up in
        int blendShape = -1;
        Ref<Renderer> renderer;
        std::shared_ptr<Material> material;  // the renderer's own copy in the slot
        float from[4] = {};                  // value when the current crossfade began
        float last[4] = {};                  // last value written (rotations, materials)
        float after[4] = {};  // what the target held right after that write (rotations)
        bool hasFrom = false;
        bool hasLast = false;
        bool warned = false;
    };
    struct StateData {
        std::vector<int> channels;    // per curve of the state's clip
        std::vector<uint8_t> warned;  // per event: reported as having no receiver
    };
    struct BindingData {
        Ref<SkinnedMesh> mesh;
        const Mesh* meshData = nullptr;
        int blendShape = -1;
        Ref<Renderer> renderer;
        std::shared_ptr<Material> material;
        float last = 0;
        bool hasLast = false;
        bool warned = false;
    };

    bool EnsureSetup();
    void Setup();
    void Restart();
    void Enter(int state, float normalizedTime);
    void Resolve();
    void ResolveChannel(Channel& ch, bool reportMissingObject);
    void FindLateTargets(int state);
    int FindTransition() const;
    bool Holds(const AnimatorTransition& t) const;
    void TakeTransition(int index);
    void BeginFade(float duration);
    bool Advance(float delta);
    bool FireAt(float time);
    bool FireRange(float lo, float hi, bool includeLo, bool includeHi, bool forward,
                   bool loopInterior);
    bool FireBoundary(bool forward);
    bool FireEvent(int index);
    bool ApplyPose();
    bool WriteChannel(Channel& ch, const float* v);
    void ApplyBindings();
    bool StillRunning(uint32_t serial) const;
    ParamValue* Param(std::string_view name, ParameterType type) const;
    ParamValue* Param(int id, ParameterType type) const;
    void Warn(const std::string& message) const;
    void WarnTarget(bool& warned, const std::string& path, const std::string& what,
                    const char* problem) const;
    std::string Describe() const;

    std::shared_ptr<AnimatorController> active_;  // the controller the data below was built for
    bool setUp_ = false;
    bool resolved_ = false;
    mutable std::vector<ParamValue> params_;
    std::vector<Channel> channels_;
    std::vector<StateData> stateData_;
    std::vector<BindingData> bindingData_;
    int state_ = -1;
    float time_ = 0;  // seconds into the current pass
    int loops_ = 0;   // whole passes of a looping state (negative when played backward)
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
    bool entryPending_ = false;  // the state's events at its entry time are still to fire
    uint32_t serial_ = 0;        // bumped on every state change, restart and disable
    AnimatorSystem* system_ = nullptr;
    int systemIndex_ = -1;
    mutable std::vector<std::string> warnings_;  // each told once
};

}  // namespace knead

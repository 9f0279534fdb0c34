// The Animator: parameters, the state machine, state time and events, and the writing of
// animated values to transforms, blend shapes, active flags and materials.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"

namespace knead {

// Plays a controller's states on an object and the objects below it, firing clip events and
// writing the animated values. Setup turns the controller into per-instance parameters, channels
// and warning flags, and Resolve finds the scene objects the channels point to. Update fires
// pending entry events, advances the state time, takes at most one transition, then writes the
// pose and after it the parameter bindings. Event handlers and active-flag writes can call back
// into this object, so those steps compare serial_ and the controller afterwards and end the frame
// if either changed. The parameter setters, Play and Update run EnsureSetup first, which is how a
// swapped controller gets picked up.
KNEAD_REGISTER_COMPONENT(Animator);

namespace {
// Passes of a looping clip whose events fire in one update; a longer step skips whole passes.
constexpr int kMaxPassesPerUpdate = 4;

bool IsRotation(ClipProperty p) {
    return p == ClipProperty::LocalRotation || p == ClipProperty::LocalEulerAngles;
}

bool SameTarget(const ClipCurve& a, const ClipCurve& b) {
    if (a.path != b.path) return false;
    // Rotations match on path alone. A quaternion curve in one state and an Euler curve in another
    // therefore share a channel and can fade into each other.
    if (IsRotation(a.property) || IsRotation(b.property))
        return IsRotation(a.property) && IsRotation(b.property);
    return a.property == b.property && a.name == b.name && a.materialSlot == b.materialSlot;
}

// Exact comparison without a tolerance. A NaN differs from itself, so it counts as changed on each
// call.
bool Same(const float* a, const float* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

const char* PropertyText(ClipProperty p) {
    switch (p) {
        case ClipProperty::LocalPosition:
            return "localPosition";
        case ClipProperty::LocalRotation:
        case ClipProperty::LocalEulerAngles:
            return "localRotation";
        case ClipProperty::LocalScale:
            return "localScale";
        case ClipProperty::BlendShape:
            return "blend shape";
        case ClipProperty::Active:
            return "active flag";
        case ClipProperty::MaterialFloat:
            return "material float";
        case ClipProperty::MaterialColor:
            return "material colour";
    }
    return "?";
}

// The blend shape index, looked up again only when the renderer's mesh changes.
int BlendShapeOf(SkinnedMesh& mesh, const Mesh*& cached, int& index, const std::string& name) {
    const Mesh* now = mesh.sharedMesh.get();
    // A null mesh gives -1, which callers take as nothing to write. If the cache is null as well,
    // index is returned untouched, so it has to start at -1, as Resolve sets it.
    if (now != cached) {
        cached = now;
        index = now ? mesh.BlendShapeIndex(name) : -1;
    }
    return index;
}

// The renderer's own copy of the slot's material; taken again when someone installs another.
Material* MaterialOf(Renderer& r, int slot, std::shared_ptr<Material>& cached, bool& hasLast) {
    if (slot < 0 || static_cast<size_t>(slot) >= r.sharedMaterials.size()) return nullptr;
    // Clearing hasLast goes with the new copy: that material has not received the last written
    // value, and the "unchanged" test would otherwise skip the write.
    if (!cached || r.sharedMaterials[static_cast<size_t>(slot)] != cached) {
        cached = r.Materials()[static_cast<size_t>(slot)];
        hasLast = false;
    }
    return cached.get();
}
}  // namespace

Animator::~Animator() {
    if (system_) system_->Remove(this);
}

// ---------------------------------------------------------------- life cycle

void Animator::OnEnable() {
    GetSceneObject().GetWorld().System<AnimatorSystem>().Add(this);
    // Registration comes first, so an animator enabled without a controller is still in the system
    // and can pick one up in a later Update.
    if (!EnsureSetup()) return;
    const std::shared_ptr<AnimatorController> keep = active_;  // a written flag may call out
    // Enabling starts over at the default state but keeps parameter values, which only Setup
    // refills. Entry events are not fired here; Enter leaves them pending for the next Update.
    Restart();
    Resolve();
    if (applyOnFirstFrame && ApplyPose()) ApplyBindings();
}

// Raising the serial stops a step that is still on the call stack, for instance when a pose write
// switches off this very object. State and time stay as they are, since OnEnable restarts.
void Animator::OnDisable() {
    ++serial_;
    fadeDuration_ = 0;
    if (system_) system_->Remove(this);
}

// Runs Setup on first use and whenever the controller field differs from the one in use. setUp_
// also covers a null controller, so that case is not set up again on each call.
bool Animator::EnsureSetup() {
    if (!setUp_ || controller != active_) Setup();
    return active_ != nullptr;
}

// Rebuilds the per-instance data, so parameter values set under the previous controller are lost.
// No state is entered: state_ stays -1 until Update, OnEnable or Play enters one.
void Animator::Setup() {
    ++serial_;
    active_ = controller;
    setUp_ = true;
    resolved_ = false;
    state_ = -1;
    time_ = 0;
    loops_ = 0;
    fadeDuration_ = fadeElapsed_ = 0;
    entryPending_ = false;
    params_.clear();
    channels_.clear();
    stateData_.clear();
    bindingData_.clear();
    if (!active_) return;

    params_.resize(active_->parameters.size());
    for (size_t i = 0; i < params_.size(); ++i) {
        const AnimatorParameter& p = active_->parameters[i];
        params_[i].f = p.defaultFloat;
        params_[i].i = p.defaultInt;
        // A trigger starts unset, whatever defaultBool holds.
        params_[i].b = p.type == ParameterType::Bool && p.defaultBool;
    }
    // One channel per animated property, shared by the states that animate it.
    stateData_.resize(active_->states.size());
    for (size_t s = 0; s < active_->states.size(); ++s) {
        const AnimationClip* clip = active_->states[s].clip.get();
        if (!clip) continue;
        StateData& sd = stateData_[s];
        // One flag per event, in the clip's order, because FireEvent uses the event index to find
        // it.
        sd.warned.assign(clip->events.size(), 0);
        for (const ClipCurve& c : clip->curves) {
            int found = -1;
            for (size_t k = 0; k < channels_.size() && found < 0; ++k)
                if (SameTarget(*channels_[k].key, c)) found = static_cast<int>(k);
            if (found < 0) {
                Channel ch;
                ch.kind = IsRotation(c.property) ? ClipProperty::LocalRotation : c.property;
                // key and clip are bare pointers into data owned through active_. They hold up
                // because the channels are cleared whenever Setup changes active_.
                ch.key = &c;
                ch.clip = clip;
                found = static_cast<int>(channels_.size());
                channels_.push_back(std::move(ch));
            }
            // Added once per curve, in curve order, even when the channel already existed:
            // ApplyPose pairs channels[i] with curves[i].
            sd.channels.push_back(found);
        }
    }
    bindingData_.resize(active_->bindings.size());
}

void Animator::Restart() {
    fadeDuration_ = 0;
    Enter(active_->defaultState, 0);
}

void Animator::Enter(int state, float normalizedTime) {
    ++serial_;
    state_ = state;
    const AnimatorState& st = active_->states[static_cast<size_t>(state)];
    const float length = st.Length();
    time_ = 0;
    loops_ = 0;
    if (length > 0 && std::isfinite(normalizedTime)) {
        if (st.Loops()) {
            const float whole = std::floor(normalizedTime);
            loops_ = static_cast<int>(std::clamp(whole, -1e6f, 1e6f));
            time_ = (normalizedTime - whole) * length;
            if (time_ >= length || time_ < 0) time_ = 0;
        } else {
            time_ = Clamp01(normalizedTime) * length;
        }
    }
    entryPending_ = true;
    if (resolved_) FindLateTargets(state);
}

// Looks the targets up again, for use after objects or components below the animator change.
// State, time and parameters carry on unless the controller was swapped too.
void Animator::Rebind() {
    if (EnsureSetup()) Resolve();
}

void Animator::WarnTarget(bool& warned, const std::string& path, const std::string& what,
                          const char* problem) const {
    // The flag belongs to a channel or binding and survives Resolve, so a rebind that fails again
    // stays quiet. Setup makes fresh ones, though Warn still drops a text it has logged before.
    if (warned) return;
    warned = true;
    Warn(Describe() + ": \"" + (path.empty() ? std::string(".") : path) + "\" " + what + ": " +
         problem);
}

// Finds one channel's target. An object that is not there is reported only when asked: a
// state's objects may be placed below the animator after it starts (FindLateTargets).
void Animator::ResolveChannel(Channel& ch, bool reportMissingObject) {
    Transform& root = GetTransform();
    ch.transform.Reset();
    ch.mesh.Reset();
    ch.renderer.Reset();
    ch.material.reset();
    ch.meshData = nullptr;
    ch.blendShape = -1;
    ch.hasLast = ch.hasFrom = false;
    const ClipCurve& c = *ch.key;
    const std::string what = std::string(PropertyText(ch.kind)) +
                             (c.name.empty() ? "" : " \"" + c.name + "\"") + " in " +
                             ch.clip->assetPath;
    Transform* t = c.path.empty() ? &root : root.Find(c.path);
    if (!t) {
        if (reportMissingObject) WarnTarget(ch.warned, c.path, what, "no such object below the animator");
        return;
    }
    ch.transform = t;
    if (ch.kind == ClipProperty::BlendShape) {
        SkinnedMesh* mesh = t->GetSceneObject().GetComponent<SkinnedMesh>();
        if (!mesh) {
            WarnTarget(ch.warned, c.path, what, "the object has no SkinnedMesh");
            return;
        }
        ch.mesh = mesh;
        if (BlendShapeOf(*mesh, ch.meshData, ch.blendShape, c.name) < 0 && mesh->sharedMesh)
            WarnTarget(ch.warned, c.path, what, "its mesh has no blend shape of that name");
    } else if (ch.kind == ClipProperty::MaterialFloat || ch.kind == ClipProperty::MaterialColor) {
        Renderer* r = t->GetSceneObject().GetComponent<Renderer>();
        if (!r) {
            WarnTarget(ch.warned, c.path, what, "the object has no renderer");
            return;
        }
        ch.renderer = r;
        if (!MaterialOf(*r, c.materialSlot, ch.material, ch.hasLast))
            WarnTarget(ch.warned, c.path, what, "the renderer has no such material slot");
    }
}

// On entering a state: the objects its clip animates that were not there before are looked up
// again (a box a button has since placed in a slot), and reported if they are still missing.
void Animator::FindLateTargets(int state) {
    for (int index : stateData_[static_cast<size_t>(state)].channels) {
        Channel& ch = channels_[static_cast<size_t>(index)];
        if (!ch.transform) ResolveChannel(ch, true);
    }
}

void Animator::Resolve() {
    resolved_ = true;
    for (Channel& ch : channels_) ResolveChannel(ch, false);
    if (state_ >= 0) FindLateTargets(state_);
    Transform& root = GetTransform();
    for (size_t k = 0; k < bindingData_.size(); ++k) {
        const ParameterBinding& b = active_->bindings[k];
        BindingData& d = bindingData_[k];
        d.mesh.Reset();
        d.renderer.Reset();
        d.material.reset();
        d.meshData = nullptr;
        d.blendShape = -1;
        d.hasLast = false;
        const std::string what =
            std::string(b.target == BindingTarget::BlendShape ? "blend shape" : "material") +
            " \"" + b.property + "\" bound to parameter \"" +
            active_->parameters[static_cast<size_t>(b.parameter)].name + "\"";
        Transform* t = b.path.empty() ? &root : root.Find(b.path);
        if (!t) {
            WarnTarget(d.warned, b.path, what, "no such object below the animator");
            continue;
        }
        if (b.target == BindingTarget::BlendShape) {
            SkinnedMesh* mesh = t->GetSceneObject().GetComponent<SkinnedMesh>();
            if (!mesh) {
                WarnTarget(d.warned, b.path, what, "the object has no SkinnedMesh");
                continue;
            }
            d.mesh = mesh;
            if (BlendShapeOf(*mesh, d.meshData, d.blendShape, b.property) < 0 && mesh->sharedMesh)
                WarnTarget(d.warned, b.path, what, "its mesh has no blend shape of that name");
        } else {
            Renderer* r = t->GetSceneObject().GetComponent<Renderer>();
            if (!r) {
                WarnTarget(d.warned, b.path, what, "the object has no renderer");
                continue;
            }
            d.renderer = r;
            if (!MaterialOf(*r, b.materialSlot, d.material, d.hasLast))
                WarnTarget(d.warned, b.path, what, "the renderer has no such material slot");
        }
    }
}

// ---------------------------------------------------------------- the frame step

bool Animator::StillRunning(uint32_t serial) const {
    // The serial catches a new state, a disable or a fresh Setup. The controller test is needed as
    // well, since assigning that field does not touch the serial until the next EnsureSetup.
    return serial_ == serial && controller == active_;
}

void Animator::Update(float dt) {
    if (!EnsureSetup()) return;
    // Keeps the controller alive through the step even if a handler replaces it.
    const std::shared_ptr<AnimatorController> keep = active_;
    if (state_ < 0) Restart();
    if (!resolved_) Resolve();

    if (entryPending_) {
        // Cleared before firing: a handler that calls Play sets it again, and that request has to
        // survive for the next Update.
        entryPending_ = false;
        if (!FireAt(time_)) return;
    }
    const AnimatorState& st = active_->states[static_cast<size_t>(state_)];
    const float multiplier =
        st.speedParameter >= 0 ? params_[static_cast<size_t>(st.speedParameter)].f : 1.0f;
    // The fade follows the size of the animator's speed, not the state's speed or its parameter.
    // It therefore also moves forward during reverse playback, and a speed of 0 freezes it.
    if (fadeDuration_ > 0) fadeElapsed_ += dt * std::fabs(speed);
    // False means a handler changed the state, the controller or the enabled flag. References such
    // as st may then be out of date, so the step ends without a transition or a pose.
    if (!Advance(dt * speed * st.speed * multiplier)) return;

    const int transition = FindTransition();
    if (transition >= 0) {
        TakeTransition(transition);
        // The entry events are fired right below, so the flag set by Enter is dropped to keep them
        // from firing again in the next Update.
        entryPending_ = false;
        if (!FireAt(time_)) return;
    }
    if (ApplyPose()) ApplyBindings();
}

// True when the exit time has been reached and all conditions hold; with neither, the transition
// holds at once. Nothing is consumed here, so a trigger stays set until its transition is taken.
bool Animator::Holds(const AnimatorTransition& t) const {
    // For looping states the whole passes count: an exit time of 2.5 is met halfway through the
    // third pass.
    if (t.hasExitTime && NormalizedTime() < t.exitTime) return false;
    for (const TransitionCondition& c : t.conditions) {
        const ParamValue& v = params_[static_cast<size_t>(c.parameter)];
        const bool isInt =
            active_->parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Int;
        const float number = isInt ? static_cast<float>(v.i) : v.f;
        switch (c.mode) {
            case ConditionMode::If:
                if (!v.b) return false;
                break;
            case ConditionMode::IfNot:
                if (v.b) return false;
                break;
            case ConditionMode::Greater:
                // Written as a negated comparison so that a NaN parameter fails the condition.
                if (!(number > c.threshold)) return false;
                break;
            case ConditionMode::Less:
                if (!(number < c.threshold)) return false;
                break;
            case ConditionMode::Equals:
                // Compares the integer field, with the threshold cut toward zero: 2.9 tests for 2.
                if (v.i != static_cast<int>(c.threshold)) return false;
                break;
            case ConditionMode::NotEquals:
                if (v.i == static_cast<int>(c.threshold)) return false;
                break;
        }
    }
    return true;
}

// Any-state transitions go first, then those of the current state, and the first that holds wins.
// The order of the index lists is thus the priority.
int Animator::FindTransition() const {
    for (int index : active_->anyStateTransitions) {
        const AnimatorTransition& t = active_->transitions[static_cast<size_t>(index)];
        // Without this test, an any-state transition whose condition stays true would restart its
        // own target on each update.
        if (t.to == state_ && !t.canTransitionToSelf) continue;
        if (Holds(t)) return index;
    }
    for (int index : active_->states[static_cast<size_t>(state_)].transitions)
        if (Holds(active_->transitions[static_cast<size_t>(index)])) return index;
    return -1;
}

void Animator::TakeTransition(int index) {
    const AnimatorTransition& t = active_->transitions[static_cast<size_t>(index)];
    // Uses up each trigger among the conditions, so one SetTrigger call drives one transition.
    // Triggers that this transition does not name keep their value.
    for (const TransitionCondition& c : t.conditions)
        if (active_->parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
            params_[static_cast<size_t>(c.parameter)].b = false;
    Enter(t.to, 0);
    if (t.duration > 0)
        BeginFade(t.duration);
    else
        fadeDuration_ = 0;
}

// A crossfade blends from the values shown when it begins to the new state's animation.
void Animator::BeginFade(float duration) {
    // Relies on Enter having run: state_ is already the new state, so its channels are the ones
    // captured. Channels that only the old state animates are not touched and keep their last
    // value.
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    for (int index : stateData_[static_cast<size_t>(state_)].channels) {
        Channel& ch = channels_[static_cast<size_t>(index)];
        // A channel whose target is gone keeps no start value, and ApplyPose then writes the new
        // animation unblended.
        ch.hasFrom = false;
        Transform* t = ch.transform.Get();
        if (!t) continue;
        switch (ch.kind) {
            case ClipProperty::LocalPosition:
            case ClipProperty::LocalScale: {
                const Vec3 v =
                    ch.kind == ClipProperty::LocalPosition ? t->LocalPosition() : t->LocalScale();
                ch.from[0] = v.x, ch.from[1] = v.y, ch.from[2] = v.z;
                ch.hasFrom = true;
                break;
            }
            case ClipProperty::LocalRotation:
            case ClipProperty::LocalEulerAngles: {
                const Quat q = t->LocalRotation();
                ch.from[0] = q.x, ch.from[1] = q.y, ch.from[2] = q.z, ch.from[3] = q.w;
                ch.hasFrom = true;
                break;
            }
            case ClipProperty::BlendShape:
                if (SkinnedMesh* m = ch.mesh.Get()) {
                    const int i = BlendShapeOf(*m, ch.meshData, ch.blendShape, ch.key->name);
                    if (i >= 0) {
                        ch.from[0] = m->GetBlendShapeWeight(i);
                        ch.hasFrom = true;
                    }
                }
                break;
            case ClipProperty::Active:
                break;  // flags switch, they do not blend
            case ClipProperty::MaterialFloat:
            case ClipProperty::MaterialColor:
                // The last value this channel wrote is preferred; the material is read only if
                // nothing was written since the target was resolved or its material replaced.
                if (ch.hasLast) {
                    std::copy(ch.last, ch.last + 4, ch.from);
                    ch.hasFrom = true;
                } else if (ch.material) {
                    if (ch.kind == ClipProperty::MaterialFloat) {
                        ch.from[0] = ch.material->GetFloat(ch.key->name);
                    } else {
                        const Color c = ch.material->GetColor(ch.key->name);
                        ch.from[0] = c.r, ch.from[1] = c.g, ch.from[2] = c.b, ch.from[3] = c.a;
                    }
                    ch.hasFrom = true;
                }
                break;
        }
    }
}

// Moves the state time by delta seconds and fires the events passed on the way.
bool Animator::Advance(float delta) {
    const AnimatorState& st = active_->states[static_cast<size_t>(state_)];
    const float length = st.Length();
    // The negated test also turns away a NaN length. An infinite or NaN delta would never settle
    // in the loop below, so the time stands still instead.
    if (delta == 0 || !(length > 0) || !std::isfinite(delta)) return true;

    if (!st.Loops()) {
        const float from = time_;
        const float to = Clamp(from + delta, 0.0f, length);
        if (to == from) return true;  // held at an end: its event fired on arrival
        // Set before the events fire, so a handler that asks for the time sees where this step
        // arrives.
        time_ = to;
        // The start is left out and the arrival included. Steps from 0 to 0.5 and from 0.5 to 1
        // thus fire an event at 0.5 once. Reverse playback mirrors this.
        return delta > 0 ? FireRange(from, to, false, true, true, false)
                         : FireRange(to, from, true, false, false, false);
    }

    // A looping clip: events at 0 and at the length are one moment, the wrap ("boundary").
    float remaining = delta;
    for (int pass = 0;; ++pass) {
        // With a length of 1, a step of 10.5 from time 0 plays four passes and has 6.5 left. Six
        // are skipped here, so loops_ ends at 10 and time_ at 0.5. The clamp keeps the conversion
        // to int in range.
        if (pass == kMaxPassesPerUpdate) {
            const float whole = std::trunc(remaining / length);
            loops_ += static_cast<int>(std::clamp(whole, -1e6f, 1e6f));
            remaining -= whole * length;
        }
        const float from = time_;
        const float end = from + remaining;
        if (remaining > 0) {
            if (end < length) {
                time_ = end;
                return FireRange(from, end, false, true, true, true);
            }
            remaining = end - length;
            // Time and loop count move to the new pass before its events fire, so NormalizedTime
            // is already past the wrap inside those handlers.
            time_ = 0;
            ++loops_;
            if (!FireRange(from, length, false, false, true, true)) return false;
            if (!FireBoundary(true)) return false;
            if (remaining <= 0) return true;
        } else {
            // Backward within the pass: the arrival time is included and the start left out. A
            // step that lands exactly on 0 goes on below instead, because it reaches the boundary.
            if (end > 0) {
                time_ = end;
                return FireRange(end, from, true, false, false, true);
            }
            time_ = 0;
            if (!FireRange(0, from, false, false, false, true)) return false;
            // Starting on the boundary, its events fired when it was reached.
            if (from > 0 && !FireBoundary(false)) return false;
            if (end == 0) return true;
            remaining = end;
            // The same moment seen from the pass before: time 0 of one pass is the full length of
            // the previous one, so loops_ drops by one and NormalizedTime does not jump.
            time_ = length;  // continues below the end of the previous pass
            --loops_;
        }
    }
}

bool Animator::FireAt(float time) {
    const AnimatorState& st = active_->states[static_cast<size_t>(state_)];
    if (!st.clip) return true;
    // Entering a looping state starts a pass: events at its end wait for the pass to end.
    return FireRange(time, time, true, true, true, false);
}

// Events with lo < t < hi, each end included on request, in playing order. loopInterior
// leaves out the boundary events of a looping clip.
bool Animator::FireRange(float lo, float hi, bool includeLo, bool includeHi, bool forward,
                         bool loopInterior) {
    const AnimatorState& st = active_->states[static_cast<size_t>(state_)];
    const AnimationClip* clip = st.clip.get();
    if (!clip) return true;
    const auto& events = clip->events;
    const int n = static_cast<int>(events.size());
    const float length = clip->length;
    auto pick = [&](float e) {
        // Events at or past either end are left to FireBoundary, which would otherwise fire them a
        // second time.
        if (loopInterior && (e <= 0 || e >= length)) return false;
        return (includeLo ? e >= lo : e > lo) && (includeHi ? e <= hi : e < hi);
    };
    if (forward) {
        for (int i = 0; i < n; ++i) {
            const float e = events[static_cast<size_t>(i)].time;
            // Leaving early relies on the events being sorted by time, as the clip promises.
            if (includeHi ? e > hi : e >= hi) break;
            if (pick(e) && !FireEvent(i)) return false;
        }
    } else {
        for (int i = n - 1; i >= 0; --i) {
            const float e = events[static_cast<size_t>(i)].time;
            if (includeLo ? e < lo : e <= lo) break;
            if (pick(e) && !FireEvent(i)) return false;
        }
    }
    return true;
}

// The wrap of a looping clip: the end of one pass and the start of the next, in playing order.
bool Animator::FireBoundary(bool forward) {
    const AnimationClip* clip = active_->states[static_cast<size_t>(state_)].clip.get();
    if (!clip) return true;
    const int n = static_cast<int>(clip->events.size());
    for (int half = 0; half < 2; ++half) {
        // Forward runs the end events and then the start events; backward runs the start events
        // first. Events timed past the length count as end events.
        const bool ends = (half == 0) == forward;
        for (int i = 0; i < n; ++i) {
            const float e = clip->events[static_cast<size_t>(i)].time;
            if ((ends ? e >= clip->length : e <= 0) && !FireEvent(i)) return false;
        }
    }
    return true;
}

// Calls the handler on every component of this object that declares it. False when a handler
// changed the state, stopped the animator or replaced its controller.
bool Animator::FireEvent(int index) {
    // Kept in locals because a handler may change state_ and serial_, and both the warning and the
    // final check are about the event that was fired. The event reference stays valid through the
    // controller pointer the caller holds.
    const int state = state_;
    const AnimationEvent& e =
        active_->states[static_cast<size_t>(state)].clip->events[static_cast<size_t>(index)];
    const uint32_t serial = serial_;
    SceneObject& owner = GetSceneObject();
    bool handled = false;
    // By index: a handler may add components.
    for (size_t i = 0; i < owner.Components().size(); ++i)
        if (owner.Components()[i]->DispatchEvent(e.handler.c_str(), e.args)) handled = true;
    // The check comes before stateData_ is touched: if a handler led to a new Setup, the old
    // indices no longer fit.
    if (!handled && StillRunning(serial)) {
        uint8_t& warned = stateData_[static_cast<size_t>(state)].warned[static_cast<size_t>(index)];
        if (!warned) {
            warned = 1;
            Log::Warning(Describe() + ": event \"" + e.handler + "\" of " +
                         active_->states[static_cast<size_t>(state)].clip->assetPath +
                         " has no receiver on the object");
        }
    }
    return StillRunning(serial);
}

// ---------------------------------------------------------------- writing values

bool Animator::ApplyPose() {
    const AnimatorState& st = active_->states[static_cast<size_t>(state_)];
    const uint32_t serial = serial_;
    // A fade of 0.2 seconds that has run for 0.05 gives a weight of 0.25. In the step that begins
    // it the weight is 0, so the captured values are shown again.
    const float weight = fadeDuration_ > 0 ? Clamp01(fadeElapsed_ / fadeDuration_) : 1.0f;
    if (st.clip) {
        const StateData& sd = stateData_[static_cast<size_t>(state_)];
        const auto& curves = st.clip->curves;
        for (size_t i = 0; i < curves.size(); ++i) {
            const ClipCurve& c = curves[i];
            Channel& ch = channels_[static_cast<size_t>(sd.channels[i])];
            float v[4] = {0, 0, 0, 0};
            c.curve.Evaluate(time_, v);
            if (c.property == ClipProperty::LocalEulerAngles ||
                c.property == ClipProperty::LocalRotation) {
                // Both kinds end up as a quaternion in v, which is the form captured in from and
                // expected by WriteChannel. Blending keys component by component shortens a
                // quaternion, hence the normalising.
                const Quat q = c.property == ClipProperty::LocalEulerAngles
                                   ? Euler(v[0], v[1], v[2])
                                   : Quat(v[0], v[1], v[2], v[3]).Normalized();
                Quat out = q;
                if (weight < 1 && ch.hasFrom)
                    out = Nlerp(Quat(ch.from[0], ch.from[1], ch.from[2], ch.from[3]), q, weight);
                v[0] = out.x, v[1] = out.y, v[2] = out.z, v[3] = out.w;
            } else if (weight < 1 && ch.hasFrom && ch.kind != ClipProperty::Active) {
                // All four numbers go through the blend; WriteChannel uses as many as the property
                // needs, so the spare ones do no harm.
                for (int d = 0; d < 4; ++d) v[d] = ch.from[d] + (v[d] - ch.from[d]) * weight;
            }
            // Checked after each write because switching an active flag can disable this animator
            // or enter another state, which leaves the rest of this pose out of date.
            if (!WriteChannel(ch, v) || !StillRunning(serial)) return false;
        }
    }
    // Cleared only after the full pose was written at weight 1, so the last step of a fade shows
    // the new state unblended.
    if (weight >= 1) fadeDuration_ = 0;
    return true;
}

// Writes only what changed, so a held pose leaves the transforms' versions alone.
bool Animator::WriteChannel(Channel& ch, const float* v) {
    Transform* t = ch.transform.Get();
    if (!t) return true;
    switch (ch.kind) {
        case ClipProperty::LocalPosition: {
            const Vec3 cur = t->LocalPosition();
            if (cur.x != v[0] || cur.y != v[1] || cur.z != v[2])
                t->SetLocalPosition(Vec3(v[0], v[1], v[2]));
            break;
        }
        case ClipProperty::LocalScale: {
            const Vec3 cur = t->LocalScale();
            if (cur.x != v[0] || cur.y != v[1] || cur.z != v[2])
                t->SetLocalScale(Vec3(v[0], v[1], v[2]));
            break;
        }
        case ClipProperty::LocalRotation:
        case ClipProperty::LocalEulerAngles: {
            // The transform normalises again, so compare with what it held after our last write.
            const Quat cur = t->LocalRotation();
            const float now[4] = {cur.x, cur.y, cur.z, cur.w};
            // Writes when nothing was written before, when the animated value changed, or when
            // other code turned the transform since. The value read back goes into after, because
            // it can differ slightly from v and would otherwise look like an outside change in
            // each frame.
            if (!ch.hasLast || !Same(v, ch.last, 4) || !Same(now, ch.after, 4)) {
                t->SetLocalRotation(Quat(v[0], v[1], v[2], v[3]));
                const Quat q = t->LocalRotation();
                std::copy(v, v + 4, ch.last);
                ch.after[0] = q.x, ch.after[1] = q.y, ch.after[2] = q.z, ch.after[3] = q.w;
                ch.hasLast = true;
            }
            break;
        }
        case ClipProperty::BlendShape:
            if (SkinnedMesh* m = ch.mesh.Get()) {
                const int i = BlendShapeOf(*m, ch.meshData, ch.blendShape, ch.key->name);
                if (i >= 0 && m->GetBlendShapeWeight(i) != v[0]) m->SetBlendShapeWeight(i, v[0]);
            }
            break;
        case ClipProperty::Active: {
            SceneObject& o = t->GetSceneObject();
            // Flags ignore the fade weight and switch at once to the new state's value.
            const bool on = v[0] >= 0.5f;
            if (o.ActiveSelf() != on) o.SetActive(on);  // may switch this animator off
            break;
        }
        case ClipProperty::MaterialFloat:
        case ClipProperty::MaterialColor: {
            Renderer* r = ch.renderer.Get();
            if (!r) break;
            Material* m = MaterialOf(*r, ch.key->materialSlot, ch.material, ch.hasLast);
            if (!m) break;
            const int n = ch.kind == ClipProperty::MaterialFloat ? 1 : 4;
            // Compares with what this channel wrote last, not with what the material holds. A
            // change made to the same property elsewhere stays until the animated value moves.
            if (ch.hasLast && Same(v, ch.last, n)) break;
            if (n == 1)
                m->SetFloat(ch.key->name, v[0]);
            else
                m->SetColor(ch.key->name, Color(v[0], v[1], v[2], v[3]));
            std::copy(v, v + 4, ch.last);
            ch.hasLast = true;
            break;
        }
    }
    return true;
}

void Animator::ApplyBindings() {
    for (size_t k = 0; k < bindingData_.size(); ++k) {
        const ParameterBinding& b = active_->bindings[k];
        BindingData& d = bindingData_[k];
        // Bindings read the float field, the one SetFloat writes.
        const float value = params_[static_cast<size_t>(b.parameter)].f;
        if (b.target == BindingTarget::BlendShape) {
            SkinnedMesh* m = d.mesh.Get();
            if (!m) continue;
            const int i = BlendShapeOf(*m, d.meshData, d.blendShape, b.property);
            // A parameter of 0.5 with scale 80 and offset 10 gives a weight of 50.
            const float weight = value * b.scale + b.offset;
            if (i >= 0 && m->GetBlendShapeWeight(i) != weight) m->SetBlendShapeWeight(i, weight);
            continue;
        }
        Renderer* r = d.renderer.Get();
        if (!r) continue;
        Material* m = MaterialOf(*r, b.materialSlot, d.material, d.hasLast);
        // last holds the raw parameter, before scale and offset or the colour blend, so an
        // unchanged parameter costs no material write. MaterialOf clears hasLast for a replaced
        // material, which forces one.
        if (!m || (d.hasLast && d.last == value)) continue;
        if (b.target == BindingTarget::MaterialFloat)
            m->SetFloat(b.property, value * b.scale + b.offset);
        else
            m->SetColor(b.property, Lerp(b.from, b.to, value));
        d.last = value;
        d.hasLast = true;
    }
}

// ---------------------------------------------------------------- parameters and queries

std::string Animator::Describe() const {
    std::string s = "Animator on \"" + GetSceneObject().name + "\"";
    if (active_ && !active_->assetPath.empty()) s += " (" + active_->assetPath + ")";
    return s;
}

void Animator::Warn(const std::string& message) const {
    // Compares whole texts, so a faulty call made in each frame logs once per animator. The list
    // lives as long as the animator and also outlasts a controller change.
    if (std::find(warnings_.begin(), warnings_.end(), message) != warnings_.end()) return;
    warnings_.push_back(message);
    Log::Warning(message);
}

int Animator::ParameterId(std::string_view name) const {
    // The cast lets const queries do the lazy setup, so an id can be fetched before the first
    // Update. Ids are positions in the controller's parameter list and must be fetched again after
    // a swap.
    const_cast<Animator*>(this)->EnsureSetup();
    return active_ ? active_->ParameterIndex(name) : -1;
}

// Finds a parameter by name and leaves the type check to the id overload. Null means a warning was
// already given; setters then do nothing and getters return 0 or false.
Animator::ParamValue* Animator::Param(std::string_view name, ParameterType type) const {
    const_cast<Animator*>(this)->EnsureSetup();
    const int id = active_ ? active_->ParameterIndex(name) : -1;
    if (id < 0) {
        Warn(Describe() + ": no parameter named \"" + std::string(name) + "\"" +
             (active_ ? "" : " (there is no controller)"));
        return nullptr;
    }
    return Param(id, type);
}

Animator::ParamValue* Animator::Param(int id, ParameterType type) const {
    const_cast<Animator*>(this)->EnsureSetup();
    // Ids below 0 end here too, so the -1 that ParameterId returns for an unknown name leads to a
    // warning and not to a bad index.
    if (!active_ || id < 0 || static_cast<size_t>(id) >= params_.size()) {
        Warn(Describe() + ": no parameter with id " + std::to_string(id));
        return nullptr;
    }
    const AnimatorParameter& p = active_->parameters[static_cast<size_t>(id)];
    if (p.type != type) {
        Warn(Describe() + ": parameter \"" + p.name + "\" is a " + ParameterTypeName(p.type) + ", not a " +
             ParameterTypeName(type));
        return nullptr;
    }
    // Points into params_, which Setup rebuilds, so the pointer is for immediate use and must not
    // be stored.
    return &params_[static_cast<size_t>(id)];
}

void Animator::SetTrigger(std::string_view name) {
    if (ParamValue* p = Param(name, ParameterType::Trigger)) p->b = true;
}
void Animator::SetTrigger(int id) {
    // The trigger stays set until a transition that names it is taken or ResetTrigger clears it;
    // setting it twice before that still drives one transition.
    if (ParamValue* p = Param(id, ParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (ParamValue* p = Param(name, ParameterType::Trigger)) p->b = false;
}
void Animator::ResetTrigger(int id) {
    if (ParamValue* p = Param(id, ParameterType::Trigger)) p->b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const ParamValue* p = Param(name, ParameterType::Trigger);
    return p && p->b;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (ParamValue* p = Param(name, ParameterType::Float)) p->f = value;
}
void Animator::SetFloat(int id, float value) {
    if (ParamValue* p = Param(id, ParameterType::Float)) p->f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const ParamValue* p = Param(name, ParameterType::Float);
    return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) const {
    const ParamValue* p = Param(id, ParameterType::Float);
    return p ? p->f : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (ParamValue* p = Param(name, ParameterType::Bool)) p->b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const ParamValue* p = Param(name, ParameterType::Bool);
    return p && p->b;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (ParamValue* p = Param(name, ParameterType::Int)) p->i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const ParamValue* p = Param(name, ParameterType::Int);
    return p ? p->i : 0;
}

// Jumps to a state without a crossfade. An unknown name or a missing controller warns and leaves
// the current state running. Its entry events fire in the next Update, and from within a handler
// the call ends the frame in progress.
void Animator::Play(std::string_view state, float normalizedTime) {
    if (!EnsureSetup()) {
        Warn(Describe() + ": cannot play \"" + std::string(state) + "\": there is no controller");
        return;
    }
    const int index = active_->StateIndex(state);
    if (index < 0) {
        Warn(Describe() + ": no state named \"" + std::string(state) + "\"");
        return;
    }
    // A running fade is dropped, because its start values were captured for the channels of
    // another state.
    fadeDuration_ = 0;
    Enter(index, normalizedTime);
}

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    // After a swap the name is empty until setup has run, as state_ still indexes the old
    // controller. The returned reference points into the controller or at the static empty string.
    if (!active_ || state_ < 0 || controller != active_) return none;
    return active_->states[static_cast<size_t>(state_)].name;
}

float Animator::NormalizedTime() const {
    if (!active_ || state_ < 0) return 0;
    const float length = active_->states[static_cast<size_t>(state_)].Length();
    // A state without a positive length counts as finished, so an exit time of up to 1 lets it
    // move on at once.
    if (!(length > 0)) return 1;
    // Two finished passes and 0.5 seconds into a 2 second clip give 2.25, the same scale that Play
    // accepts.
    return static_cast<float>(loops_) + time_ / length;
}

}  // namespace knead

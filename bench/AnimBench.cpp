// The animation step for 100 animators, each playing a looping clip with a few curves and events
// on a small rig; reports the time per step and the allocations per step (there must be none).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/scene/World.h"
#include "engine/render/SkinnedMesh.h"
#include "support/AllocCounter.h"

using namespace knead;

namespace {
// A clip and a controller, both written as JSON text, are parsed once and drive 100 small rigs
// built from named objects. A step sets parameters by name, fires an occasional trigger and then
// has the world's AnimatorSystem advance by 1/60 s. Untimed steps run before the allocation count
// starts, and an allocation in a measured step turns the result into an error. Names tie the parts
// together: the paths, blend shapes and event handlers in the JSON must match the objects, mesh
// and receiver made in code.
constexpr int kAnimators = 100;

// Receives the clip's events, as a game component would.
class Receiver : public Component {
public:
    int count = 0;
    int lastArgument = 0;
    // The names registered here must equal the "handler" names in the clip, or its events find no
    // receiver.
    void Reflect(Fields& f) override {
        f.Event("OnStep", [this] { ++count; });
        f.Event("OnLand", [this](const EventArgs& a) {
            ++count;
            lastArgument = a.intValue;
        });
    }
};

// Position, rotation, scale, a blend shape weight and the active flag each have a curve, so a step
// writes to several kinds of target. "Arm/Hand" needs Hand to be a child of Arm.
const char* kClip = R"({"length": 0.5, "loop": true,
    "curves": [
      {"path": "Arm", "property": "localPosition",
       "keys": [{"t": 0, "v": [0,0,0]}, {"t": 0.25, "v": [0,1,0]}, {"t": 0.5, "v": [0,0,0]}]},
      {"path": "Arm/Hand", "property": "localRotation", "interpolation": "smooth",
       "keys": [{"t": 0, "v": [0,0,0]}, {"t": 0.2, "v": [10,40,0]}, {"t": 0.5, "v": [0,0,0]}]},
      {"path": "Arm/Hand", "property": "localScale",
       "keys": [{"t": 0, "v": [1,1,1]}, {"t": 0.5, "v": [1.2,1,1]}]},
      {"path": "Body", "property": "blendShape.Rise", "interpolation": "cubic",
       "keys": [{"t": 0, "v": 0, "out": 200}, {"t": 0.5, "v": 100, "in": 0}]},
      {"path": "Lid", "property": "active", "keys": [{"t": 0, "v": 1}, {"t": 0.3, "v": 0}]}],
    "events": [{"time": 0.1, "handler": "OnStep"}, {"time": 0.35, "handler": "OnStep"},
               {"time": 0.45, "handler": "OnLand", "int": 2}]})";

// Go leads from Idle to Busy and an exit time leads back, so the trigger can be used again and
// again. Both states name the clip by the key it is stored under in AssetStore.
const char* kController = R"({
    "parameters": [{"name": "SpeedMultiplier", "type": "float", "default": 1},
                   {"name": "Go", "type": "trigger"},
                   {"name": "Blend_DynamicWater", "type": "float"}],
    "states": [{"name": "Idle", "clip": "bench/rig.clip.json", "speedParameter": "SpeedMultiplier"},
               {"name": "Busy", "clip": "bench/rig.clip.json", "speed": 1.5}],
    "transitions": [{"from": "Idle", "to": "Busy", "conditions": [{"parameter": "Go"}]},
                    {"from": "Busy", "to": "Idle", "exitTime": 3}],
    "bindings": [{"parameter": "Blend_DynamicWater", "path": "Body", "blendShape": "Fold",
                  "scale": 100}]})";

std::shared_ptr<Mesh> RigMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->subMeshes = {{0, 1, 2}};
    for (const char* name : {"Rise", "Fold"}) {
        BlendShape s;
        s.name = name;
        // One delta per vertex: the 3 here must follow the number of positions above.
        s.deltaPositions.assign(3, Vec3(0, 0.1f, 0));
        mesh->blendShapes.push_back(s);
    }
    return mesh;
}

void BM_Animate100Animators(benchmark::State& state) {
    World world;
    std::string error;
    // Stored before the controller is parsed, because its states refer to the clip by this path.
    AssetStore::Put("bench/rig.clip.json", AnimationClip::FromJson(Json::parse(kClip), &error));
    auto controller =
        AnimatorController::FromJson(Json::parse(kController), "bench/rig.controller.json", &error);
    if (!controller) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto mesh = RigMesh();
    std::vector<Animator*> animators;
    std::vector<Receiver*> receivers;
    for (int i = 0; i < kAnimators; ++i) {
        SceneObject* rig = world.CreateObject("Rig");
        // The rig stays inactive until its children, receiver and controller are in place, so
        // activation meets a complete rig.
        rig->SetActive(false);
        SceneObject* arm = world.CreateObject("Arm", &rig->GetTransform());
        world.CreateObject("Hand", &arm->GetTransform());
        world.CreateObject("Lid", &rig->GetTransform());
        world.CreateObject("Body", &rig->GetTransform())->AddComponent<SkinnedMesh>()->sharedMesh =
            mesh;
        receivers.push_back(rig->AddComponent<Receiver>());
        Animator* a = rig->AddComponent<Animator>();
        a->controller = controller;
        a->speed = 0.8f + 0.004f * static_cast<float>(i);  // out of step with each other
        rig->SetActive(true);
        animators.push_back(a);
    }
    AnimatorSystem& system = world.System<AnimatorSystem>();
    int frame = 0;
    // What game code does between steps: parameters by name, now and then a trigger.
    auto step = [&] {
        for (int i = 0; i < kAnimators; ++i) {
            Animator* a = animators[static_cast<size_t>(i)];
            // Climbs from 0 to 0.98 over 50 steps and falls back to 0, so the value differs at
            // each step.
            a->SetFloat("Blend_DynamicWater", static_cast<float>(frame % 50) / 50);
            // Each animator is triggered every 90 steps, offset by its index: animator 0 at frames
            // 0, 90 and 180, animator 1 at 89 and 179. The work is spread out, with one or two
            // triggers a step.
            if ((frame + i) % 90 == 0) a->SetTrigger("Go");
        }
        system.OnAnimate(1.0f / 60);
        ++frame;
    };
    // Warm: every state, event and target written once (a mesh's first weight write sizes it).
    for (int i = 0; i < 240; ++i) step();

    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) step();
    // Read before the counters are filled in, since adding entries to their map allocates too.
    const uint64_t allocations = bench::AllocationCount() - before;
    int events = 0;
    for (Receiver* r : receivers) events += r->count;
    state.counters["allocs/update"] =
        benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    // The receivers and the frame number both include the warm-up steps, so the division is by all
    // steps and not by the iterations.
    state.counters["events/update"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(frame));
    state.counters["animators"] = kAnimators;
    if (allocations != 0) state.SkipWithError("the animation step allocated");
}
BENCHMARK(BM_Animate100Animators)->Unit(benchmark::kMicrosecond);
}  // namespace

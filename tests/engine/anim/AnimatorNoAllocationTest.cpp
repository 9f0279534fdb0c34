// The animation step allocates nothing once warm: curves on every kind of target, events,
// bindings, transitions, and parameters set by name between steps.
#include "AnimTestSupport.h"
#include "support/AllocationCounter.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"

using namespace knead;
using knead::test::AnimFixture;
using knead::test::EventLog;

// Runs ten identical rigs through the animation step and checks that the allocation count stands
// still after a warm-up. One clip and one controller, written before any rig loads them, give
// every rig curves, events, a fade and parameter bindings. The step lambda sets parameters by
// name, fires the trigger now and then, and calls the animator system directly. The first 100
// steps let anything created on first use come into being; the next 300 are measured.
TEST_F(AnimFixture, AnimationStepAllocatesNothingOnceWarm) {
    Write("anim/busy.clip.json", R"({"length": 0.5, "loop": true, "curves": [
        {"path": "Arm", "property": "localPosition",
         "keys": [{"t": 0, "v": [0,0,0]}, {"t": 0.5, "v": [0,1,0]}]},
        {"path": "Arm", "property": "localRotation", "interpolation": "smooth",
         "keys": [{"t": 0, "v": [0,0,0]}, {"t": 0.2, "v": [0,40,0]}, {"t": 0.5, "v": [0,0,0]}]},
        {"path": "Arm", "property": "localScale",
         "keys": [{"t": 0, "v": [1,1,1]}, {"t": 0.5, "v": [2,2,2]}]},
        {"path": "Body", "property": "blendShape.Rise",
         "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 100}]},
        {"path": "Lid", "property": "active", "keys": [{"t": 0, "v": 1}, {"t": 0.25, "v": 0}]},
        {"path": "Body", "property": "material._Blend",
         "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]}],
        "events": [{"time": 0, "handler": "Start"},
                   {"time": 0.3, "handler": "WithArgs", "string": "flour"}]})");
    // Both bindings read one parameter and write Fold and _Tint, while the clip writes Rise and
    // _Blend, so the two sources do not compete for a value. A to B fades for 0.1 s, about 6 steps
    // of 1/60 s; B has a negative speed and goes back to A without a fade.
    Write("anim/busy.controller.json", R"({
        "parameters": [{"name": "SpeedMultiplier", "type": "float", "default": 1},
                       {"name": "Go", "type": "trigger"},
                       {"name": "Blend_DynamicWater", "type": "float"}],
        "states": [{"name": "A", "clip": "anim/busy.clip.json",
                    "speedParameter": "SpeedMultiplier"},
                   {"name": "B", "clip": "anim/busy.clip.json", "speed": -1}],
        "transitions": [{"from": "A", "to": "B", "duration": 0.1,
                         "conditions": [{"parameter": "Go"}]},
                        {"from": "B", "to": "A", "conditions": [{"parameter": "Go"}]}],
        "bindings": [{"parameter": "Blend_DynamicWater", "path": "Body", "blendShape": "Fold",
                      "scale": 100},
                     {"parameter": "Blend_DynamicWater", "path": "Body",
                      "materialColor": "_Tint"}]})");
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}};
    for (const char* name : {"Rise", "Fold"}) {
        BlendShape s;
        s.name = name;
        s.deltaPositions = {{0, 1, 0}};
        mesh->blendShapes.push_back(s);
    }
    std::vector<Animator*> animators;
    for (int i = 0; i < 10; ++i) {
        SceneObject* rig = world.CreateObject("Rig");
        world.CreateObject("Arm", &rig->GetTransform());
        world.CreateObject("Lid", &rig->GetTransform());
        auto* body = world.CreateObject("Body", &rig->GetTransform())->AddComponent<SkinnedMesh>();
        body->sharedMesh = mesh;
        body->sharedMaterials = {std::make_shared<Material>("Dough")};
        // Room for 1000 entries keeps the growth of the log's own vectors out of the count.
        rig->AddComponent<EventLog>()->calls.reserve(1000);
        rig->GetComponent<EventLog>()->args.reserve(1000);
        animators.push_back(AddAnimator(rig, "anim/busy.controller.json"));
    }
    AnimatorSystem& system = world.System<AnimatorSystem>();
    int frame = 0;
    auto step = [&] {
        for (size_t i = 0; i < animators.size(); ++i) {
            // At 18 characters this name is longer than the 15 that libstdc++ stores inside a
            // std::string, so building a string from it on each call would show up in the count.
            animators[i]->SetFloat("Blend_DynamicWater", static_cast<float>(frame % 7) / 7);
            animators[i]->SetFloat("SpeedMultiplier", frame % 40 < 30 ? 1.0f : -1.0f);
            // Rig 0 fires at frames 0, 25, 50 and 75, rig 9 at 16, 41, 66 and 91. Four triggers
            // per rig during the warm-up take both transitions before counting starts.
            if ((frame + static_cast<int>(i)) % 25 == 0) animators[i]->SetTrigger("Go");
        }
        system.OnAnimate(1.0f / 60);
        ++frame;
    };
    for (int i = 0; i < 100; ++i) step();
    const long before = test::AllocationCount();
    for (int i = 0; i < 300; ++i) step();
    EXPECT_EQ(test::AllocationCount() - before, 0);
    // Guards against an empty success: rigs that played nothing would allocate nothing too.
    EXPECT_GT(animators[0]->GetSceneObject().GetComponent<EventLog>()->calls.size(), 20u);
}

// The order of callbacks, deferred destruction, scene loads and copies.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/base/Log.h"

using namespace knead;
using knead::test::Calls;
using knead::test::Recorder;

namespace {
class LifecycleTest : public ::testing::Test {
protected:
    // The call list is shared by all tests in the process, so entries left by an earlier one must
    // go before the exact comparisons below.
    void SetUp() override { Calls().clear(); }
    World world;
};

// A's peer names id 4, a component that appears later in the file, so references can only be
// resolved once the objects after them exist. B's target names id 1, an object rather than a
// component.
Json SceneDoc() {
    return Json::parse(R"({"objects": [
      {"id": 1, "name": "A", "components": [{"type": "TestRecorder", "id": 2, "fields": {"label": "a", "peer": 4}}]},
      {"id": 3, "name": "B", "components": [{"type": "TestRecorder", "id": 4, "fields": {"label": "b", "target": 1}}]},
      {"id": 5, "name": "Off", "active": false, "components": [{"type": "TestRecorder", "fields": {"label": "off"}}]}
    ]})");
}
}  // namespace

TEST_F(LifecycleTest, SceneLoadRunsCreationBeforeFirstFrameInFileOrder) {
    ASSERT_TRUE(world.LoadSceneFromJson(SceneDoc(), "S"));
    EXPECT_EQ(world.ActiveSceneName(), "S");
    // Creation and enabling run as a pair for each component, so a is enabled before b is created.
    // The inactive "Off" object contributes nothing.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    Calls().clear();
    world.RunFrame(1.0f / 60);  // no physics step yet: 1/60 < 0.02
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.first", "b.first", "a.frame", "b.frame", "a.late", "b.late"}));
    Calls().clear();
    // 2/60 is about 0.033, which covers one step of 0.02; the 0.013 left over is too little for a
    // second.
    world.RunFrame(1.0f / 60);  // accumulator 1/30: one physics step
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.physics", "b.physics", "a.frame", "b.frame", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, ReferencesResolveByObjectOrComponentId) {
    world.LoadSceneFromJson(SceneDoc(), "S");
    SceneObject* a = world.Find("A");
    SceneObject* b = world.Find("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponent<Recorder>()->peer.Get(), b->GetComponent<Recorder>());
    EXPECT_EQ(b->GetComponent<Recorder>()->target.Get(), a);
    EXPECT_EQ(world.Find("Off"), nullptr);  // inactive objects are not found
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
    world.LoadSceneFromJson(SceneDoc(), "S");
    world.RunFrame(1.0f / 60);
    Calls().clear();
    SceneObject* off = nullptr;
    // Find skips inactive objects, so this one has to be picked out of the full object list.
    for (SceneObject* o : world.Objects())
        if (o->name == "Off") off = o;
    ASSERT_NE(off, nullptr);
    off->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"off.create", "off.enable"}));
    Calls().clear();
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Calls().front(), "off.first");
}

TEST_F(LifecycleTest, FirstFrameComesBeforeThatFramesPhysicsSteps) {
    world.RunFrame(1.0f / 60);
    SceneObject* o = world.CreateObject("late");
    auto* r = o->AddComponent<Recorder>();
    r->label = "x";
    // AddComponent has already run creation and enabling by the time it returns, before the label
    // was set; clearing here leaves only what the frame itself records.
    Calls().clear();
    world.RunFrame(0.05f);  // two physics steps this frame
    ASSERT_GE(Calls().size(), 3u);
    EXPECT_EQ(Calls()[0], "x.first");
    EXPECT_EQ(Calls()[1], "x.physics");
    EXPECT_EQ(Calls()[2], "x.physics");
}

TEST_F(LifecycleTest, DisableAndDeactivationCallbacks) {
    SceneObject* parent = world.CreateObject("p");
    SceneObject* child = world.CreateObject("c", &parent->GetTransform());
    auto* r = child->AddComponent<Recorder>();
    r->label = "c";
    Calls().clear();
    // Callbacks follow the combined state of component and hierarchy. Deactivating the parent
    // gives c.disable; disabling the component then changes nothing, and reactivating the parent
    // gives no call because the component is still disabled. Only the last SetEnabled(true) makes
    // both conditions hold and gives c.enable.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    r->SetEnabled(false);  // no change while inactive
    parent->SetActive(true);
    r->SetEnabled(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"c.disable", "c.enable"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToEndOfFrame) {
    SceneObject* o = world.CreateObject("o");
    auto* r = o->AddComponent<Recorder>();
    r->label = "o";
    Ref<Recorder> ref(r);
    world.RunFrame(1.0f / 60);
    Calls().clear();
    world.Destroy(o);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    world.RunFrame(1.0f / 60);
    EXPECT_FALSE(ref);
    // There is no o.frame or o.late here: an object already marked for destruction gets no more
    // frame callbacks, although it lives until the frame ends.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"o.disable", "o.destroy"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsSurvivorsAndDropsTheRest) {
    SceneObject* keep = world.CreateObject("keep");
    keep->AddComponent<Recorder>()->label = "keep";
    keep->DontDestroyOnLoad();
    SceneObject* drop = world.CreateObject("drop");
    drop->AddComponent<Recorder>()->label = "drop";
    Ref<SceneObject> keepRef(keep), dropRef(drop);
    world.RunFrame(1.0f / 60);
    Calls().clear();
    // The request only takes effect inside the next RunFrame, which is why the log capture opened
    // after this call still sees the error.
    world.LoadScene("S");  // a missing file: the current scene stays
    {
        LogCapture log;
        world.RunFrame(1.0f / 60);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "S.scene.json"));
    }
    EXPECT_TRUE(dropRef);
    // Unlike LoadScene, this replaces the scene before it returns: dropRef is already empty
    // without another frame, while the object marked DontDestroyOnLoad remains.
    ASSERT_TRUE(world.LoadSceneFromJson(SceneDoc(), "S"));
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(dropRef);
    EXPECT_NE(world.Find("A"), nullptr);
}

TEST_F(LifecycleTest, InstantiateRemapsReferencesInsideTheCopy) {
    SceneObject* outside = world.CreateObject("outside");
    SceneObject* root = world.CreateObject("root");
    SceneObject* child = world.CreateObject("child", &root->GetTransform());
    auto* rr = root->AddComponent<Recorder>();
    auto* cr = child->AddComponent<Recorder>();
    rr->label = "root";
    rr->peer = cr;         // inside the tree
    rr->target = outside;  // outside the tree
    cr->label = "child";
    cr->target = root;
    Calls().clear();
    // Fields are copied before the callbacks run, since the recorded calls already carry the
    // copied labels. The parent's component is created and enabled before the child's.
    SceneObject* copy = world.Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "root(Clone)");
    auto* rc = copy->GetComponent<Recorder>();
    // Only the root of the copy gets the "(Clone)" suffix; the child keeps its name and can be
    // looked up by it.
    Transform* childCopy = copy->GetTransform().Find("child");
    ASSERT_NE(childCopy, nullptr);
    auto* cc = childCopy->GetSceneObject().GetComponent<Recorder>();
    EXPECT_EQ(rc->peer.Get(), cc);
    EXPECT_EQ(cc->target.Get(), copy);
    EXPECT_EQ(rc->target.Get(), outside);
    // Creation and enable calls of the copy ran before Instantiate returned.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"root.create", "root.enable", "child.create", "child.enable"}));
}

TEST_F(LifecycleTest, SceneFileErrorsNameFileObjectAndField) {
    LogCapture log;
    Json doc = Json::parse(R"({"objects": [
      {"id": 1, "name": "A", "components": [{"type": "NoSuchType"},
        {"type": "TestRecorder", "fields": {"label": 5, "count": 2}}]}]})");
    // Errors stay local, so the load still succeeds: the unknown type costs only that component,
    // and the number given for the text field label costs only that field.
    ASSERT_TRUE(world.LoadSceneFromJson(doc, "Broken"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchType"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"label\""));
    EXPECT_EQ(world.Find("A")->GetComponent<Recorder>()->count, 2);  // the rest still loads
}

TEST_F(LifecycleTest, EventsDispatchByHandlerName) {
    SceneObject* o = world.CreateObject("o");
    auto* r = o->AddComponent<Recorder>();
    r->label = "e";
    Calls().clear();
    // The result tells whether the component has a handler of that name; an unknown name returns
    // false and records no call.
    EXPECT_TRUE(r->DispatchEvent("Ping", {}));
    EXPECT_FALSE(r->DispatchEvent("Pong", {}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"e.Ping"}));
}

TEST_F(LifecycleTest, PauseAndQuitReachActiveComponents) {
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<Recorder>()->label = "q";
    Calls().clear();
    world.SetAppPaused(true);
    world.SetAppPaused(false);
    world.Quit();
    // Quitting twice must not notify twice: the expected list holds a single q.quit.
    world.Quit();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"q.pause", "q.resume", "q.quit"}));
}

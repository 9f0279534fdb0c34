// Broken runtime rules are reported (with checks on, as in every build type but Release), not
// survived silently: immediate destruction inside a frame, endless first-frame chains, endless
// destruction chains, and a routine waiting without a scheduler.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/base/Contract.h"
#include "engine/base/Log.h"
#include "engine/scene/World.h"

using namespace knead;

namespace {

// Destroys its target at once from its frame callback: the rule says Destroy instead.
class ImmediateDestroyer : public Component {
public:
    SceneObject* target = nullptr;
    void OnFrame() override {
        if (target) World::Current().DestroyImmediate(target);
        target = nullptr;
    }
};

// Each one, on its first frame, adds another: a chain that never settles within a frame.
class Spawner : public Component {
public:
    void OnFirstFrame() override { World::Current().CreateObject("next")->AddComponent<Spawner>(); }
};

// Each one, when destroyed, destroys a new object carrying another (for far longer than the
// runtime's passes, but bounded so the world's own teardown ends).
class DestroyChain : public Component {
public:
    static inline int links = 0;
    void OnDestroy() override {
        if (++links > 100) return;
        SceneObject* next = World::Current().CreateObject("next");
        next->AddComponent<DestroyChain>();
        World::Current().Destroy(next);
    }
};

Routine WaitOnce() { co_await WaitFrame(); }

class ContractTest : public ::testing::Test {
protected:
    // The reports exist only where the checks are compiled in (every build type but Release,
    // or -DKNEAD_CONTRACT_CHECKS=OFF); elsewhere a broken rule is survived silently by design.
    void SetUp() override {
        if (!KNEAD_CONTRACT_CHECKS && ExpectsAReport())
            GTEST_SKIP() << "contract checks are compiled out in this build (Release or KNEAD_CONTRACT_CHECKS=OFF)";
    }
    static bool ExpectsAReport() {
        return std::string_view(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("IsReported") !=
               std::string_view::npos;
    }
    uint64_t Reported() const { return BrokenContractCount() - before_; }
    World world;
    LogCapture log;
    uint64_t before_ = BrokenContractCount();
};

}  // namespace

TEST_F(ContractTest, KeptRulesReportNothing) {
    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b");
    world.Destroy(b);
    world.RunFrame(1.0f / 60);
    world.DestroyImmediate(a);  // outside a frame: allowed
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Reported(), 0u);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "contract broken"));
}

TEST_F(ContractTest, ImmediateDestructionInsideAFrameIsReported) {
    SceneObject* victim = world.CreateObject("victim");
    world.CreateObject("destroyer")->AddComponent<ImmediateDestroyer>()->target = victim;
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Reported(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "DestroyImmediate inside a frame"));
}

TEST_F(ContractTest, EndlessFirstFrameChainIsReportedAndGoesOnNextFrame) {
    world.CreateObject("first")->AddComponent<Spawner>();
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Reported(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "first-frame calls kept enabling"));
    size_t objects = world.Objects().size();
    world.RunFrame(1.0f / 60);
    EXPECT_GT(world.Objects().size(), objects);  // the rest started on the next frame
}

TEST_F(ContractTest, EndlessDestructionChainIsReported) {
    SceneObject* first = world.CreateObject("first");
    first->AddComponent<DestroyChain>();
    world.Destroy(first);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(Reported(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "destruction callbacks kept destroying"));
    // End the chain, so the world's own teardown makes no objects it would never free.
    DestroyChain::links = 1000;
}

TEST_F(ContractTest, RoutineWaitingWithoutASchedulerIsReported) {
    Routine::Handle h = WaitOnce().Release();
    h.resume();  // run by hand, never started on a component
    h.destroy();
    EXPECT_EQ(Reported(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "a routine waited without being started"));
}

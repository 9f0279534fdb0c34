// The slots the physics library's bodies and shapes live in: adjacent in the order they are
// handed out, aligned, reused once given back, and all given back when a world goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PhysicsTestKit.h"
#include "engine/physics/LibrarySlots.h"

using namespace knead;
using namespace knead::physics_detail;

namespace {

TEST(LibrarySlots, HandsOutAdjacentAlignedSlotsAndReusesGivenOnes) {
    SlotPool pool(100, 64, 4);
    EXPECT_EQ(pool.SlotSize(), 128u);  // rounded up to the alignment
    std::vector<unsigned char*> slots;
    for (int i = 0; i < 4; ++i) slots.push_back(static_cast<unsigned char*>(pool.Take()));
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slots[i]) % 64, 0u) << i;
        if (i > 0) {
            EXPECT_EQ(slots[i], slots[i - 1] + pool.SlotSize()) << i;
        }
    }
    EXPECT_EQ(pool.InUse(), 4u);
    // The block is full: the next slot comes from a new one, and is distinct from every other.
    void* fifth = pool.Take();
    for (unsigned char* s : slots) EXPECT_NE(fifth, s);
    pool.Give(slots[2]);
    EXPECT_EQ(pool.InUse(), 4u);
    EXPECT_EQ(pool.Take(), slots[2]);  // the slot given back is the next one handed out
    pool.Give(fifth);
    for (unsigned char* s : slots) pool.Give(s);
    EXPECT_EQ(pool.InUse(), 0u);
}

TEST(LibrarySlots, AWorldGivesBackEverySlotOfItsBodiesAndShapes) {
    const size_t bodiesBefore = BodySlots().InUse(), shapesBefore = ShapeSlots().InUse();
    {
        World world;
        for (int i = 0; i < 40; ++i) {
            // Bodies with their shape, static shapes (a library body of their own), each kind.
            auto kind = static_cast<test::BodyKind>(i % 5);
            if (i % 2)
                test::MakeSphere(world, "sphere", {i * 2.0f, 0, 0}, 0.5f, i % 3 == 0, kind);
            else
                test::MakeBox(world, "box", {i * 2.0f, 0, 0}, {1, 1, 1}, false, kind);
        }
        world.System<PhysicsWorld>().OnPhysicsStep(0.02f);
        EXPECT_GE(BodySlots().InUse(), bodiesBefore + 40);
        EXPECT_EQ(ShapeSlots().InUse(), shapesBefore + 40);
        // A destroyed object's slots go back at once, not only with the world.
        SceneObject* one = test::MakeSphere(world, "one", {0, 5, 0}, 0.5f, false, test::BodyKind::Dynamic);
        world.System<PhysicsWorld>().OnPhysicsStep(0.02f);
        EXPECT_EQ(ShapeSlots().InUse(), shapesBefore + 41);
        world.DestroyImmediate(one);
        EXPECT_EQ(ShapeSlots().InUse(), shapesBefore + 40);
    }
    EXPECT_EQ(BodySlots().InUse(), bodiesBefore);
    EXPECT_EQ(ShapeSlots().InUse(), shapesBefore);
}

}  // namespace

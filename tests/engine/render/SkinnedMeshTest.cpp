// Skinned meshes: blend-shape weights by name and index, CPU skinning to world vertices.
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/scene/World.h"
#include "engine/render/SkinnedMesh.h"

using namespace knead;
using namespace knead::rendertest;

namespace {

// The two-bone strip on a renderer at (5, 0, 0), its bones Root at the origin and Top one unit
// above it (Top a child of Root).
struct StripScene {
    World world;
    SkinnedMesh* skin = nullptr;
    Transform* root = nullptr;
    Transform* top = nullptr;

    StripScene() {
        SceneObject* body = world.CreateObject("Dough");
        body->GetTransform().SetPosition({5, 0, 0});
        skin = body->AddComponent<SkinnedMesh>();
        skin->sharedMesh = TwoBoneStrip();
        root = &world.CreateObject("Root")->GetTransform();
        top = &world.CreateObject("Top", root)->GetTransform();
        top->SetLocalPosition({0, 1, 0});
        skin->bones = {root, top};
        skin->rootBone = root;
        skin->SetBlendShapeWeight(1, 0);  // "Wide" starts at 25 from the mesh
    }
    std::vector<Vec3> Vertices() const {
        std::vector<Vec3> v;
        skin->ComputeWorldVertices(v);
        return v;
    }
};

}  // namespace

TEST(SkinnedMesh, BlendShapesByNameAndIndex) {
    World w;
    auto* s = w.CreateObject("box")->AddComponent<SkinnedMesh>();
    EXPECT_EQ(s->BlendShapeCount(), 0);  // no mesh yet
    EXPECT_EQ(s->BlendShapeIndex("Up"), -1);
    EXPECT_EQ(s->GetBlendShapeWeight(0), 0.0f);
    s->SetBlendShapeWeight(0, 50);  // ignored without a mesh

    s->sharedMesh = TwoBoneStrip();
    EXPECT_EQ(s->BlendShapeCount(), 2);
    EXPECT_EQ(s->BlendShapeIndex("Up"), 0);
    EXPECT_EQ(s->BlendShapeIndex("Wide"), 1);
    EXPECT_EQ(s->BlendShapeIndex("Missing"), -1);
    EXPECT_EQ(s->GetBlendShapeWeight(0), 0.0f);
    EXPECT_EQ(s->GetBlendShapeWeight(1), 25.0f);  // the mesh's default weight

    s->SetBlendShapeWeight(s->BlendShapeIndex("Wide"), 100);
    EXPECT_EQ(s->GetBlendShapeWeight(1), 100.0f);
    EXPECT_EQ(s->GetBlendShapeWeight(0), 0.0f);
    s->SetBlendShapeWeight(5, 10);  // out of range: nothing
    s->SetBlendShapeWeight(-1, 10);
    EXPECT_EQ(s->GetBlendShapeWeight(5), 0.0f);
    EXPECT_EQ(s->GetBlendShapeWeight(-1), 0.0f);
}

TEST(SkinnedMesh, BlendShapesMoveVerticesByWeightOverHundred) {
    StripScene s;
    s.skin->SetBlendShapeWeight(0, 50);   // Up: +0.5 y
    s.skin->SetBlendShapeWeight(1, 100);  // Wide: +1 x
    auto v = s.Vertices();
    ASSERT_EQ(v.size(), 3u);
    ExpectNear(v[0], {1, 0.5f, 0});
    ExpectNear(v[2], {1, 2.5f, 0});
}

TEST(SkinnedMesh, VerticesFollowMovedAndScaledBones) {
    StripScene s;
    // Bind pose: the renderer's own position plays no part in skinned vertices.
    auto v = s.Vertices();
    ExpectNear(v[0], {0, 0, 0});
    ExpectNear(v[1], {0, 1, 0});
    ExpectNear(v[2], {0, 2, 0});

    s.top->SetLocalPosition({1, 1, 0});
    v = s.Vertices();
    ExpectNear(v[0], {0, 0, 0});
    ExpectNear(v[1], {0.5f, 1, 0});  // half on each bone
    ExpectNear(v[2], {1, 2, 0});

    s.top->SetLocalPosition({0, 1, 0});
    s.root->SetLocalScale({2, 2, 2});  // scaling the root scales its child too
    v = s.Vertices();
    ExpectNear(v[0], {0, 0, 0});
    ExpectNear(v[1], {0, 2, 0});
    ExpectNear(v[2], {0, 4, 0});

    s.root->SetLocalScale({1, 1, 1});
    s.top->SetLocalScale({3, 1, 1});
    s.top->SetLocalRotation(Euler(0, 0, 90));
    v = s.Vertices();
    ExpectNear(v[2], {-1, 1, 0});  // one unit above Top, rotated to point along -x
}

TEST(SkinnedMesh, NormalsUseTheInverseTransposeOfTheSkin) {
    StripScene s;
    s.skin->sharedMesh->normals[0] = Vec3(1, 1, 0).Normalized();
    s.root->SetLocalScale({2, 1, 1});
    s.top->SetLocalRotation(Euler(0, 0, 90));
    std::vector<Vec3> pos, nrm;
    s.skin->ComputeWorldVertices(pos, &nrm);
    ASSERT_EQ(nrm.size(), 3u);
    // Stretching x by 2 tilts a 45° normal toward y, not toward x.
    ExpectNear(nrm[0], Vec3(0.5f, 1, 0).Normalized());
    // Top is rotated 90° about z (and sits under the stretched root).
    ExpectNear(nrm[2], {0, 1, 0});
}

TEST(SkinnedMesh, MissingBonesAndUnskinnedMeshesFollowTheRenderer) {
    StripScene s;
    s.world.DestroyImmediate(&s.top->GetSceneObject());
    auto v = s.Vertices();
    ExpectNear(v[0], {0, 0, 0});
    ExpectNear(v[1], {2.5f, 1, 0});  // half on Root, half on the renderer at (5, 0, 0)
    ExpectNear(v[2], {5, 2, 0});

    s.skin->sharedMesh->boneWeights.clear();
    v = s.Vertices();
    ExpectNear(v[0], {5, 0, 0});
    ExpectNear(v[2], {5, 2, 0});

    s.skin->sharedMesh = nullptr;
    v = s.Vertices();
    EXPECT_TRUE(v.empty());
}

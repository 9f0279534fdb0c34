// Small meshes, temporary folders and comparisons shared by the render-model tests.
#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Math.h"
#include "engine/assets/Mesh.h"

namespace knead::rendertest {

inline void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void ExpectNear(Color a, Color b, float eps = 1e-4f) {
    EXPECT_NEAR(a.r, b.r, eps);
    EXPECT_NEAR(a.g, b.g, eps);
    EXPECT_NEAR(a.b, b.b, eps);
    EXPECT_NEAR(a.a, b.a, eps);
}

// A strip of three vertices along y: the bottom one follows bone 0, the top one bone 1 and the
// middle one both halves. Bone 0's bind pose sits at the origin, bone 1's at y = 1.
inline std::shared_ptr<Mesh> TwoBoneStrip() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    m->normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    m->subMeshes = {{0, 1, 2}};
    m->materialNames = {"Dough"};
    BoneWeight w0, w1, w2;
    w0.bone[0] = 0;
    w0.weight[0] = 1;
    w1.bone[0] = 0;
    w1.weight[0] = 0.5f;
    w1.bone[1] = 1;
    w1.weight[1] = 0.5f;
    w2.bone[0] = 1;
    w2.weight[0] = 1;
    m->boneWeights = {w0, w1, w2};
    m->bindPoses = {Mat4::Identity(), Mat4::Translation({0, 1, 0}).Inverse()};
    m->boneNames = {"Root", "Top"};
    BlendShape up{"Up", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {}, 0};
    BlendShape wide{"Wide", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {}, 25};
    m->blendShapes = {up, wide};
    return m;
}

// The tests' temporary folder (tests/support/TempDir.h).
using TempFolder = knead::test::TempDir;

// Points the asset store at a temporary content folder for one test and empties its cache.
class ScopedContent {
  public:
    explicit ScopedContent(const std::string& root) : old_(AssetStore::ContentRoot()) {
        AssetStore::Clear();
        AssetStore::SetContentRoot(root);
    }
    ~ScopedContent() {
        AssetStore::Clear();
        AssetStore::SetContentRoot(old_);
    }

  private:
    std::string old_;
};

}  // namespace knead::rendertest

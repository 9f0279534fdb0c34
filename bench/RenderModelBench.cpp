// Benchmarks of the render model's CPU work per frame: skinning a dough-sized mesh with blend
// shapes, stepping a busy particle effect, and gathering a kitchen-sized render snapshot.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/scene/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderScene.h"
#include "engine/render/SkinnedMesh.h"

namespace {

using namespace knead;

// A grid of `side` × `side` vertices over `bones` bones, every vertex on four of them, with
// two blend shapes.
std::shared_ptr<Mesh> DoughMesh(int side, int bones) {
    auto m = std::make_shared<Mesh>();
    RandomStream rng(3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            m->positions.push_back({x * 0.01f, 0.0f, y * 0.01f});
            m->normals.push_back({0, 1, 0});
            BoneWeight w;
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                w.bone[k] = rng.Below(bones);
                w.weight[k] = 0.1f + rng.Value();
                sum += w.weight[k];
            }
            for (float& v : w.weight) v /= sum;
            m->boneWeights.push_back(w);
        }
    std::vector<uint32_t> tris;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            uint32_t i = static_cast<uint32_t>(y * side + x);
            uint32_t s = static_cast<uint32_t>(side);
            tris.insert(tris.end(), {i, i + s, i + 1, i + 1, i + s, i + s + 1});
        }
    m->subMeshes = {tris};
    for (int b = 0; b < bones; ++b)
        m->bindPoses.push_back(Mat4::Translation({0, 0, b * 0.01f}).Inverse());
    for (const char* name : {"Default", "Rise"}) {
        BlendShape s;
        s.name = name;
        s.deltaPositions.assign(m->positions.size(), {0, 0.05f, 0});
        s.deltaNormals.assign(m->positions.size(), {0, 0, 0.1f});
        m->blendShapes.push_back(s);
    }
    return m;
}

struct DoughScene {
    World world;
    SkinnedMesh* skin = nullptr;
    std::vector<Transform*> bones;

    DoughScene(int side, int boneCount) {
        skin = world.CreateObject("Dough")->AddComponent<SkinnedMesh>();
        skin->sharedMesh = DoughMesh(side, boneCount);
        for (int b = 0; b < boneCount; ++b) {
            Transform* t = &world.CreateObject("Bone")->GetTransform();
            t->SetPosition({0, 0.1f, b * 0.01f});
            t->SetLocalScale({1.2f, 1.2f, 1.2f});
            bones.push_back(t);
            skin->bones.push_back(t);
        }
        skin->SetBlendShapeWeight(0, 40);
        skin->SetBlendShapeWeight(1, 70);
    }
};

// Vertices a frame: the dough meshes have a few hundred to a few thousand.
void BM_SkinnedWorldVertices(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    DoughScene scene(side, 30);
    std::vector<Vec3> positions, normals;
    float t = 0;
    for (auto _ : state) {
        scene.bones[3]->SetLocalPosition({t, 0.1f, 0.03f});  // a moving bone, as in play
        t += 1e-4f;
        scene.skin->ComputeWorldVertices(positions, &normals);
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_SkinnedWorldVertices)->Arg(16)->Arg(32)->Arg(64);

// One frame of a looping effect holding about `range` particles.
void BM_ParticleStep(benchmark::State& state) {
    World w;
    auto* fx = w.CreateObject("fx")->AddComponent<ParticleEffect>();
    const int count = static_cast<int>(state.range(0));
    fx->maxParticles = count;
    fx->startLifetime = 1.0f;
    fx->emissionRate = static_cast<float>(count);
    fx->gravity = 0.3f;
    fx->endSize = 0.2f;
    fx->endAlpha = 0;
    for (int i = 0; i < 120; ++i) fx->Simulate(1.0f / 60.0f);  // fill to a steady state
    for (auto _ : state) {
        fx->Simulate(1.0f / 60.0f);
        benchmark::DoNotOptimize(fx->Particles());
    }
    state.SetItemsProcessed(state.iterations() * fx->ParticleCount());
}
BENCHMARK(BM_ParticleStep)->Arg(200)->Arg(2000);

// Gathering a snapshot of 100 static renderers and one skinned dough of 32 × 32 vertices.
void BM_RenderSceneCollect(benchmark::State& state) {
    DoughScene scene(32, 30);
    auto quad = std::make_shared<Mesh>();
    quad->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad->subMeshes = {{0, 1, 2, 0, 2, 3}};
    auto mat = std::make_shared<Material>("Wood");
    scene.skin->sharedMaterials = {mat};
    for (int i = 0; i < 100; ++i) {
        auto* r = scene.world.CreateObject("Prop")->AddComponent<MeshRenderer>();
        r->mesh = quad;
        r->sharedMaterials = {mat};
    }
    scene.world.CreateObject("Camera")->AddComponent<Camera>();
    RenderScene rs;
    for (auto _ : state) {
        rs.Collect(scene.world, {1080, 1920});
        benchmark::DoNotOptimize(rs.Items().data());
    }
}
BENCHMARK(BM_RenderSceneCollect);

}  // namespace

// Frame time of a showroom-like kitchen at 1080 × 1920 on SDL's offscreen driver: simulation,
// render submission and GPU wait (glFinish) per frame, median and 99th percentile over 600
// frames, against the renderer's old settings in the same run, and the process's peak memory;
// and the frame pacer with frames over budget.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/app/AppInfo.h"
#include "engine/app/AppRunner.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace knead;

namespace {

// Rotation of a matrix without scale, as a quaternion.
Quat RotationOf(const Mat4& m) {
    float t = m.At(0, 0) + m.At(1, 1) + m.At(2, 2);
    Quat q;
    if (t > 0) {
        float s = std::sqrt(t + 1.0f) * 2;
        q = {(m.At(2, 1) - m.At(1, 2)) / s, (m.At(0, 2) - m.At(2, 0)) / s, (m.At(1, 0) - m.At(0, 1)) / s, 0.25f * s};
    } else if (m.At(0, 0) > m.At(1, 1) && m.At(0, 0) > m.At(2, 2)) {
        float s = std::sqrt(1.0f + m.At(0, 0) - m.At(1, 1) - m.At(2, 2)) * 2;
        q = {0.25f * s, (m.At(0, 1) + m.At(1, 0)) / s, (m.At(0, 2) + m.At(2, 0)) / s, (m.At(2, 1) - m.At(1, 2)) / s};
    } else if (m.At(1, 1) > m.At(2, 2)) {
        float s = std::sqrt(1.0f + m.At(1, 1) - m.At(0, 0) - m.At(2, 2)) * 2;
        q = {(m.At(0, 1) + m.At(1, 0)) / s, 0.25f * s, (m.At(1, 2) + m.At(2, 1)) / s, (m.At(0, 2) - m.At(2, 0)) / s};
    } else {
        float s = std::sqrt(1.0f + m.At(2, 2) - m.At(0, 0) - m.At(1, 1)) * 2;
        q = {(m.At(0, 2) + m.At(2, 0)) / s, (m.At(1, 2) + m.At(2, 1)) / s, 0.25f * s, (m.At(1, 0) - m.At(0, 1)) / s};
    }
    return q.Normalized();
}

std::vector<std::shared_ptr<Material>> MaterialsFor(const Mesh& mesh) {
    std::vector<std::shared_ptr<Material>> out;
    for (const std::string& name : mesh.materialNames) {
        auto m = AssetStore::Load<Material>("materials/" + name + ".mat.json");
        out.push_back(m ? m : std::make_shared<Material>(name));
    }
    return out;
}

// A generated mesh placed in the kitchen; skinned meshes get bone objects at their bind pose.
struct Prop {
    SceneObject* object = nullptr;
    SkinnedMesh* skinned = nullptr;
    std::vector<Transform*> bones;
};

Prop AddProp(World& world, const std::string& mesh, Vec3 position, float yaw = 0) {
    Prop p;
    auto m = AssetStore::Load<Mesh>("meshes/" + mesh + ".glb");
    if (!m) return p;
    p.object = world.CreateObject(mesh);
    p.object->GetTransform().SetPosition(position);
    p.object->GetTransform().SetRotation(Euler(0, yaw, 0));
    if (m->IsSkinned()) {
        p.skinned = p.object->AddComponent<SkinnedMesh>();
        p.skinned->sharedMesh = m;
        p.skinned->sharedMaterials = MaterialsFor(*m);
        for (size_t i = 0; i < m->bindPoses.size(); ++i) {
            Mat4 bone = m->bindPoses[i].Inverse();
            SceneObject* b = world.CreateObject(i < m->boneNames.size() ? m->boneNames[i] : "Bone", &p.object->GetTransform());
            b->GetTransform().SetLocalPosition({bone.At(0, 3), bone.At(1, 3), bone.At(2, 3)});
            b->GetTransform().SetLocalRotation(RotationOf(bone));
            p.skinned->bones.push_back(&b->GetTransform());
            p.bones.push_back(&b->GetTransform());
        }
    } else {
        auto* r = p.object->AddComponent<MeshRenderer>();
        r->mesh = m;
        r->sharedMaterials = MaterialsFor(*m);
    }
    return p;
}

SceneObject* AddUiRect(World& world, SceneObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    SceneObject* o = world.CreateObject(name, &parent->GetTransform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(position);
    return o;
}

// The kitchen in the bowl view: counter, bowl, flour boxes, jug, mixer, stove, board and knife,
// dough skinned to its bones, a flour particle effect, and a stage panel with text.
struct Kitchen {
    std::vector<Prop> animated;
    Image* progress = nullptr;
};

Kitchen BuildKitchen(World& world) {
    Kitchen k;
    const float top = 1.8f;
    AddProp(world, "room_0", {0, 0, 0});
    AddProp(world, "table", {0, 0, 0});
    AddProp(world, "stove_0", {2.7f, 0, 0});
    AddProp(world, "bowl_ceramic", {0, top, -0.1f});
    k.animated.push_back(AddProp(world, "dough", {0, top + 0.03f, -0.1f}));
    k.animated.push_back(AddProp(world, "flour_box_wheat", {-0.42f, top, 0.28f}, 20));
    k.animated.push_back(AddProp(world, "flour_box_rye", {-0.18f, top, 0.38f}, 5));
    AddProp(world, "flour_box_corn", {-0.66f, top, 0.36f}, 30);
    AddProp(world, "jug", {0.45f, top, 0.3f}, -30);
    AddProp(world, "mixer", {0.42f, top, -0.28f}, -20);
    AddProp(world, "board", {-0.95f, top, -0.25f}, 10);
    AddProp(world, "knife_0", {-0.9f, top + 0.05f, -0.25f}, 10);

    SceneObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    Vec3 eye{0, 3.0f, -1.75f}, target{0, top + 0.05f, 0.08f};
    cam->GetTransform().SetPosition(eye);
    cam->GetTransform().SetRotation(LookRotation((target - eye).Normalized()));
    Camera* c = cam->AddComponent<Camera>();
    c->fieldOfView = 40;
    c->nearClip = 0.05f;
    c->farClip = 40;
    c->backgroundColor = Color::Hex(0xF6E7D8);

    SceneObject* light = world.CreateObject("Sun");
    light->GetTransform().SetRotation(LookRotation(Vec3{0.55f, -0.8f, 0.1f}.Normalized()));
    Light* l = light->AddComponent<Light>();
    l->skyAmbient = Color::Hex(0xB8C4D6);
    l->groundAmbient = Color::Hex(0xB59A80);
    l->intensity = 0.9f;

    SceneObject* flour = world.CreateObject("FlourFall");
    flour->GetTransform().SetPosition({-0.2f, top + 0.45f, 0});
    flour->GetTransform().SetRotation(Euler(90, 0, 0));
    auto* fx = flour->AddComponent<ParticleEffect>();
    fx->material = AssetStore::Load<Material>("materials/Particle_Flour.mat.json");
    fx->startColor = ColorSource(Color::Hex(0xF3E5C6));
    fx->emissionRate = 120;
    fx->startSize = ParticleRange(0.02f, 0.05f);
    fx->startSpeed = ParticleRange(0.3f, 0.6f);
    fx->startLifetime = ParticleRange(0.8f, 1.2f);
    fx->gravity = 0.3f;
    fx->endAlpha = 0;

    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* panel = AddUiRect(world, canvas, "Panel", {0.5f, 1}, {0, -180}, {960, 220});
    auto panelTex = AssetStore::Load<Texture>("textures/ui/panel.png");
    Image* pi = panel->AddComponent<Image>();
    pi->sprite = panelTex;
    if (panelTex) {
        pi->type = ImageType::Sliced;
        pi->border = {48, 48, 48, 48};
    }
    SceneObject* title = AddUiRect(world, panel, "Title", {0.5f, 0.5f}, {0, 40}, {900, 90});
    Text* t = title->AddComponent<Text>();
    t->text = "Замесите тесто — Knead the dough";
    t->fontSize = 56;
    t->bold = true;
    t->color = Color::Hex(0x3B3B40);
    SceneObject* bar = AddUiRect(world, panel, "Progress", {0.5f, 0.5f}, {0, -50}, {800, 48});
    bar->AddComponent<Image>()->color = Color::Hex(0xE8E4DF);
    SceneObject* fill = AddUiRect(world, bar, "Fill", {0.5f, 0.5f}, {0, 0}, {800, 48});
    k.progress = fill->AddComponent<Image>();
    k.progress->color = Color::Hex(0x5CC15C);
    k.progress->type = ImageType::Filled;
    SceneObject* coins = AddUiRect(world, canvas, "Coins", {1, 1}, {-170, -60}, {300, 80});
    Text* ct = coins->AddComponent<Text>();
    ct->text = "1 250";
    ct->fontSize = 64;
    ct->bold = true;
    ct->color = Color::Hex(0xF6C445);
    return k;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::min<double>(static_cast<double>(v.size() - 1), std::floor(p * (v.size() - 1) + 0.5)));
    return v[i];
}

// The quality settings the renderer drew with before they existed: full scale, 4x
// multisampling, a 2048-texel shadow map redrawn every frame, both faces of every triangle.
QualitySettings ReferenceQuality() {
    QualitySettings q;
    q.renderScale = 1.0f;
    q.msaaSamples = 4;
    q.shadowMapSize = 2048;
    q.shadowRefreshOnChange = false;
    return q;
}

void UseQuality(SdlFrontEnd& frontEnd, const QualitySettings& q, bool cullBackFaces) {
    frontEnd.Renderer().SetQuality(q);
    frontEnd.Renderer().Scene().SetBackFaceCulling(cullBackFaces);
}

// The scene the benchmarks draw: the content's showroom, else a kitchen built in code.
struct Showroom {
    World world;
    Kitchen kitchen;
    bool fromContent = false;
    int frame = 0;

    Showroom() {
        std::error_code ec;
        fromContent = std::filesystem::exists(AssetStore::FullPath("scenes/showroom.scene.json"), ec) &&
                      world.LoadSceneNow("showroom");
        if (!fromContent) kitchen = BuildKitchen(world);
    }
    // One frame of simulation; the code-built kitchen moves as the showroom would: the dough's
    // bones breathe, the flour boxes' lids swing, the progress bar fills.
    void Simulate(SdlFrontEnd& frontEnd) {
        frontEnd.PumpEvents(world);
        float time = static_cast<float>(frame++) / 60.0f;
        for (Prop& p : kitchen.animated) {
            for (size_t b = 0; b < p.bones.size(); ++b) {
                float s = 1.0f + 0.08f * std::sin(time * 3.0f + static_cast<float>(b));
                p.bones[b]->SetLocalScale({s, 1.0f / s, s});
            }
            if (p.skinned && p.skinned->BlendShapeCount() > 0)
                p.skinned->SetBlendShapeWeight(0, 50.0f + 50.0f * std::sin(time * 2.0f));
        }
        if (kitchen.progress) kitchen.progress->SetFillAmount(std::fmod(time * 0.2f, 1.0f));
        world.RunFrame(1.0f / 60.0f);
    }
    const char* Label() const { return fromContent ? "showroom scene" : "code-built kitchen"; }
};

bool OpenOffscreen(SdlFrontEnd& frontEnd, benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    AssetStore::SetContentRoot(DefaultContentDir());
    Options options;
    options.screenWidth = 1080;
    options.screenHeight = 1920;
    std::string message;
    if (!frontEnd.Open(options, message)) {
        state.SkipWithError(("no GL on the offscreen driver: " + message).c_str());
        return false;
    }
    return true;
}

// 600 frames at 1080 x 1920 with the desktop's default quality, and in the same run, in
// alternating blocks of 50 frames, the same frames drawn as the renderer did before the
// quality settings and culling (ReferenceQuality). Argument: shadows on (1) or off (0).
void BM_ShowroomFrame(benchmark::State& state) {
    SdlFrontEnd frontEnd;
    if (!OpenOffscreen(frontEnd, state)) return;
    frontEnd.SetFramePacing(false);
    frontEnd.Renderer().Scene().SetShadowsEnabled(state.range(0) != 0);
    const QualitySettings quality = QualityFor(DefaultQuality(DeviceKind::Desktop));
    const int kFrames = 600, kBlock = 50;
    std::vector<double> sim, submit, gpu, total, reference;
    double firstFrame = 0, worstAfterFirst = 0;
    int worstFrame = 0;
    std::string label;
    for (auto _ : state) {
        Showroom room;
        label = room.Label();
        sim.clear(), submit.clear(), gpu.clear(), total.clear(), reference.clear();
        using Clock = std::chrono::steady_clock;
        auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        // The first frame uploads every texture and builds every shader variant of the scene;
        // the worst frame after it, before the first switch of settings, is the stall figure.
        worstAfterFirst = 0;
        for (int f = 0; f < 2 * kFrames; ++f) {
            const bool isReference = (f / kBlock) % 2 == 1;
            if (f % kBlock == 0) {
                if (isReference) UseQuality(frontEnd, ReferenceQuality(), false);
                else UseQuality(frontEnd, quality, true);
            }
            auto t0 = Clock::now();
            room.Simulate(frontEnd);
            auto t1 = Clock::now();
            frontEnd.Draw(room.world);
            auto t2 = Clock::now();
            frontEnd.FinishGpu();
            auto t3 = Clock::now();
            if (!isReference && sim.size() == static_cast<size_t>(kFrames / 5))
                if (const char* shot = std::getenv("KNEAD_BENCH_SHOT")) {
                    std::string error;
                    Screenshot::Capture(shot, frontEnd.Width(), frontEnd.Height(), error);
                }
            frontEnd.Swap();
            if (isReference) {
                reference.push_back(ms(t3 - t0));
                continue;
            }
            if (f == 0) firstFrame = ms(t3 - t0);
            else if (f < kBlock && ms(t3 - t0) > worstAfterFirst) {
                worstAfterFirst = ms(t3 - t0);
                worstFrame = f + 1;
            }
            sim.push_back(ms(t1 - t0));
            submit.push_back(ms(t2 - t1));
            gpu.push_back(ms(t3 - t2));
            total.push_back(ms(t3 - t0));
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["sim_med_ms"] = Percentile(sim, 0.5);
    state.counters["sim_p99_ms"] = Percentile(sim, 0.99);
    state.counters["submit_med_ms"] = Percentile(submit, 0.5);
    state.counters["submit_p99_ms"] = Percentile(submit, 0.99);
    state.counters["gpu_med_ms"] = Percentile(gpu, 0.5);
    state.counters["gpu_p99_ms"] = Percentile(gpu, 0.99);
    state.counters["frame_med_ms"] = Percentile(total, 0.5);
    state.counters["frame_p99_ms"] = Percentile(total, 0.99);
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["worst_after_first_ms"] = worstAfterFirst;
    state.counters["worst_frame_number"] = worstFrame;
    state.counters["reference_med_ms"] = Percentile(reference, 0.5);
    state.counters["ratio_vs_reference"] = Percentile(total, 0.5) / std::max(1e-9, Percentile(reference, 0.5));
    state.counters["draw_calls"] = frontEnd.Renderer().DrawCallsLastFrame();
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetLabel(label + ", quality " + QualityName(DefaultQuality(DeviceKind::Desktop)) + ", " +
                   frontEnd.GlDescription());
    frontEnd.Close();
}
// One iteration is the 600 frames of each setting.
BENCHMARK(BM_ShowroomFrame)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// The frame pacer when every frame is over budget: the target rate is set so that a frame's
// period is 0.8 of the frames' own median time, and 120 paced frames (Present: draw, swap,
// wait) are timed against 120 unpaced ones in alternating blocks of 20. A pacer that waits
// only for early frames costs nothing here (ratio 1); one that waits a period after a late
// frame doubles it.
void BM_FramePacerOverBudget(benchmark::State& state) {
    SdlFrontEnd frontEnd;
    if (!OpenOffscreen(frontEnd, state)) return;
    const int savedRate = TargetFrameRate();
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double paced = 0, unpaced = 0, period = 0;
    for (auto _ : state) {
        Showroom room;
        frontEnd.SetFramePacing(false);
        std::vector<double> own;
        for (int f = 0; f < 30; ++f) {
            room.Simulate(frontEnd);
            auto t0 = Clock::now();
            frontEnd.Present(room.world, f + 1);
            own.push_back(ms(Clock::now() - t0));
        }
        own.erase(own.begin(), own.begin() + 10);  // uploads and shader builds
        period = 0.8 * Percentile(own, 0.5);
        SetTargetFrameRate(static_cast<int>(std::ceil(1000.0 / period)));
        for (int f = 0; f < 240; ++f) {
            const bool pacing = (f / 20) % 2 == 0;
            frontEnd.SetFramePacing(pacing);
            room.Simulate(frontEnd);
            auto t0 = Clock::now();
            frontEnd.Present(room.world, f + 31);
            (pacing ? paced : unpaced) += ms(Clock::now() - t0);
        }
    }
    SetTargetFrameRate(savedRate);
    state.counters["period_ms"] = 1000.0 / std::ceil(1000.0 / period);
    state.counters["paced_120_ms"] = paced;
    state.counters["unpaced_120_ms"] = unpaced;
    state.counters["ratio_vs_unpaced"] = unpaced > 0 ? paced / unpaced : 0.0;
    frontEnd.Close();
}
BENCHMARK(BM_FramePacerOverBudget)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

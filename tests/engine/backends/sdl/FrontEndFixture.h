// Shared set-up for the windowed-run tests: the SDL front end on SDL's offscreen video driver
// (no X needed; Mesa's llvmpipe through EGL), and small scenes built in code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace knead::platformtest {

// A unit cube centred on the origin, four vertices per face so each face has its own normal.
inline std::shared_ptr<Mesh> Cube() {
    auto m = std::make_shared<Mesh>();
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<uint32_t> tris;
    for (const Vec3& n : normals) {
        // Two axes across the face.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 v = Cross(n, u);
        uint32_t base = static_cast<uint32_t>(m->positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            m->positions.push_back((n + u * c[0] + v * c[1]) * 0.5f);
            m->normals.push_back(n);
            m->uvs.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        // Counter-clockwise seen from outside in our left-handed space: the renderer culls
        // the other side.
        for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) tris.push_back(base + i);
    }
    m->subMeshes = {tris};
    m->materialNames = {"Box"};
    return m;
}

// A unit square in the xy plane facing -z (towards a camera at -z), front faces
// counter-clockwise on screen.
inline std::shared_ptr<Mesh> Square() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m->normals.assign(4, Vec3{0, 0, -1});
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->subMeshes = {{0, 1, 2, 0, 2, 3}};
    m->materialNames = {"Sheet"};
    return m;
}

struct Rgb {
    int r, g, b;
};

// Pixels read back from a frame, top row first; (x, y) with y counted from the top.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Outside the frame (or of a frame that could not be read) gives (-1, -1, -1).
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height || rgba.size() < static_cast<size_t>(width) * height * 4)
            return {-1, -1, -1};
        size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Screen pixel positions are y up, like the UI's.
    Rgb AtScreen(Vec2 p) const { return At(static_cast<int>(p.x), height - 1 - static_cast<int>(p.y)); }
};

inline bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline Rgb ToRgb(Color c) {
    return {static_cast<int>(std::lround(Clamp01(c.r) * 255)), static_cast<int>(std::lround(Clamp01(c.g) * 255)),
            static_cast<int>(std::lround(Clamp01(c.b) * 255))};
}

inline ::testing::AssertionResult IsNear(Rgb got, Rgb want, int tolerance) {
    if (Near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << ") is not within "
                                         << tolerance << " of (" << want.r << "," << want.g << "," << want.b << ")";
}

// Opens the front end on the offscreen driver at a small portrait size, or skips the test
// with the reason when this machine has no GL driver.
class FrontEndTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    void SetUp() override {
        // Before SDL_Init: render without a display server.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        Screen::Reset();
        options.screenWidth = kWidth;
        options.screenHeight = kHeight;
        Configure(options);
        frontEnd = std::make_unique<SdlFrontEnd>();
        std::string message;
        if (!frontEnd->Open(options, message)) {
            frontEnd.reset();
            GTEST_SKIP() << "no GL driver for SDL's offscreen video driver on this machine: " << message;
        }
        frontEnd->SetFramePacing(false);
        world = std::make_unique<World>();
    }

    void TearDown() override {
        world.reset();
        if (frontEnd) frontEnd->Close();
        frontEnd.reset();
        unsetenv("KNEAD_GL");
        Screen::Reset();
    }

    // Tests change the options (or the environment) before the front end opens.
    virtual void Configure(Options&) {}

    // One frame as the app runs it: events, the world's frame, drawing.
    bool Step() {
        bool running = frontEnd->PumpEvents(*world);
        world->RunFrame(1.0f / 60.0f);
        frontEnd->Draw(*world);
        return running;
    }

    Frame Capture() {
        Frame f;
        f.width = frontEnd->Width();
        f.height = frontEnd->Height();
        EXPECT_TRUE(frontEnd->ReadPixels(f.rgba));
        frontEnd->Swap();
        // KNEAD_TEST_SHOTS=DIR keeps every captured frame as a PNG, to look at.
        if (const char* dir = std::getenv("KNEAD_TEST_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" +
                               std::to_string(++captures_) + ".png";
            for (char& c : name)
                if (c == '/') c = '_';
            std::string error;
            Screenshot::WritePng(std::string(dir) + "/" + name, f.width, f.height, f.rgba, error);
        }
        return f;
    }

    SceneObject* AddCamera(Vec3 position, Vec3 target, Color background) {
        SceneObject* o = world->CreateObject("Main Camera");
        o->tag = "MainCamera";
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetRotation(LookRotation((target - position).Normalized()));
        Camera* c = o->AddComponent<Camera>();
        c->fieldOfView = 40;
        c->nearClip = 0.1f;
        c->farClip = 50;
        c->backgroundColor = background;
        return o;
    }

    Light* AddLight(Vec3 direction) {
        SceneObject* o = world->CreateObject("Light");
        o->GetTransform().SetRotation(LookRotation(direction.Normalized()));
        return o->AddComponent<Light>();
    }

    MeshRenderer* AddBox(Vec3 position, Vec3 scale, Color color) {
        SceneObject* o = world->CreateObject("Box");
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetLocalScale(scale);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Cube();
        auto material = std::make_shared<Material>("Box", "Standard");
        material->SetMainColor(color);
        r->sharedMaterials = {material};
        return r;
    }

    SceneObject* AddCanvas() {
        SceneObject* o = world->CreateObject("Canvas");
        o->AddComponent<Canvas>();
        return o;
    }

    // A rect under `parent` at `position` (reference units from the parent's centre).
    SceneObject* AddRect(SceneObject* parent, const std::string& name, Vec2 position, Vec2 size) {
        SceneObject* o = world->CreateObject(name, &parent->GetTransform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(position);
        return o;
    }

    Options options;
    int captures_ = 0;
    std::unique_ptr<SdlFrontEnd> frontEnd;
    std::unique_ptr<World> world;
};

}  // namespace knead::platformtest

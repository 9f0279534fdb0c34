// The visibility probe on small scenes built in code, drawn by the game's renderer on SDL's
// offscreen driver: known screen areas give their pixel counts, what cannot be seen gives zero,
// particles and UI count, and a failure's pictures land where the message says.
#include "engine/testing/VisibilityProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"
#include "tests/support/TempDir.h"

namespace knead {
namespace {

// 200 x 400 pixels through an orthographic camera 4 units high: 100 pixels a unit, with the
// origin on a pixel corner at the centre of the screen.
constexpr int kWidth = 200;
constexpr int kHeight = 400;
const Color kBackground = Color::Hex(0xF6E7D8);

class VisibilityProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        Screen::Reset();
        frontEnd = std::make_unique<SdlFrontEnd>();
        std::string message;
        if (!VisibilityProbe::OpenOffscreen(*frontEnd, kWidth, kHeight, message)) {
            frontEnd.reset();
            GTEST_SKIP() << "no GL context can be made on this machine: " << message;
        }
        world = std::make_unique<World>();
        probe = std::make_unique<VisibilityProbe>(*frontEnd);
    }

    void TearDown() override {
        probe.reset();
        world.reset();
        if (frontEnd) frontEnd->Close();
        frontEnd.reset();
        Screen::Reset();
    }

    void AddCamera(bool orthographic = true) {
        SceneObject* o = world->CreateObject("Main Camera");
        o->tag = "MainCamera";
        o->GetTransform().SetPosition({0, orthographic ? 0.0f : 2.0f, -5});
        if (!orthographic) o->GetTransform().SetRotation(LookRotation(Vec3(0, -2, 5).Normalized()));
        Camera* c = o->AddComponent<Camera>();
        c->orthographic = orthographic;
        c->orthographicSize = 2;
        c->fieldOfView = 40;
        c->nearClip = 0.1f;
        c->farClip = 50;
        c->backgroundColor = kBackground;
    }

    // A square `size` units wide in the xy plane, facing the camera, centred at `position`.
    SceneObject* AddSquare(const std::string& name, Vec3 position, float size, Color color, Transform* parent = nullptr) {
        SceneObject* o = world->CreateObject(name, parent);
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetLocalScale({size, size, size});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = platformtest::Square();
        auto material = std::make_shared<Material>("Sheet", "Unlit");
        material->SetMainColor(color);
        material->doubleSided = true;
        r->sharedMaterials = {material};
        return o;
    }

    // A lit unit cube scaled to `size`, centred at `position`, casting a shadow.
    SceneObject* AddBox(const std::string& name, Vec3 position, Vec3 size, Color color) {
        SceneObject* o = world->CreateObject(name);
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetLocalScale(size);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = platformtest::Cube();
        auto material = std::make_shared<Material>("Box", "Standard");
        material->SetMainColor(color);
        r->sharedMaterials = {material};
        return o;
    }

    Visibility Measure(const std::string& path) {
        world->RunFrame(1.0f / 60.0f);
        return probe->Measure(*world, path);
    }

    std::unique_ptr<SdlFrontEnd> frontEnd;
    std::unique_ptr<World> world;
    std::unique_ptr<VisibilityProbe> probe;
};

TEST_F(VisibilityProbeTest, AKnownSquareGivesItsScreenAreaAndAChildCountsWithItsParent) {
    AddCamera();
    // 1 x 1 unit: 100 x 100 pixels, exactly on pixel edges; a blue quarter-size badge in front.
    SceneObject* sheet = AddSquare("Sheet", {0.5f, 0.5f, 0}, 1, Color::Hex(0xD03030));
    AddSquare("Badge", {0.25f, 0.25f, -0.1f}, 0.5f, Color::Hex(0x3050D0), &sheet->GetTransform());
    const Visibility whole = Measure("Sheet");
    ASSERT_TRUE(whole.found);
    EXPECT_EQ(whole.pixels, 100 * 100) << VisibilityProbe::Explain(whole);
    EXPECT_DOUBLE_EQ(whole.share, 10000.0 / (kWidth * kHeight));
    // Up and to the right of the centre (rows count from the top).
    EXPECT_EQ(whole.minX, 100);
    EXPECT_EQ(whole.maxX, 199);
    EXPECT_EQ(whole.minY, 100);
    EXPECT_EQ(whole.maxY, 199);
    EXPECT_EQ(whole.frame, 1);

    const Visibility badge = Measure("Sheet/Badge");
    ASSERT_TRUE(badge.found);
    EXPECT_EQ(badge.pixels, 50 * 50) << VisibilityProbe::Explain(badge);
    EXPECT_EQ(badge.PixelsWithin(whole), 50 * 50);
    EXPECT_EQ(whole.PixelsWithin(badge), 50 * 50);
    // The badge's pixels are its own blue.
    EXPECT_LT(ColourDifference(badge.MeanShownColor(), Color::Hex(0x3050D0)), 1.0f);

    // Objects measured together count the pixels of their union once: a square behind the
    // sheet's lower left quarter adds three quarters of itself.
    SceneObject* other = AddSquare("Other", {0, 0, 0.1f}, 1, Color::Hex(0x30A030));
    const Visibility both = probe->Measure(*world, {sheet, other}, "both");
    EXPECT_TRUE(both.found);
    EXPECT_EQ(both.pixels, 10000 + 7500) << VisibilityProbe::Explain(both);
    EXPECT_FALSE(probe->Measure(*world, {}, "none").found);

    // Two pictures compared directly: the shown and hidden frames differ where the sheet is.
    const Visibility direct = VisibilityProbe::Compare(whole.shown, whole.hidden, kWidth, kHeight, "direct");
    EXPECT_EQ(direct.mask, whole.mask);
    EXPECT_EQ(VisibilityProbe::Compare(whole.shown, whole.shown, kWidth, kHeight, "same").pixels, 0);
}

TEST_F(VisibilityProbeTest, OnlyColoursPastAJustNoticeableDifferenceCount) {
    AddCamera();
    struct Case {
        const char* name;
        Color color;
        bool counts;
    };
    // A code or three off the background stays under the threshold (ΔE 0.5 to 1.5); a pale
    // tint 4 ΔE off counts.
    const Case cases[] = {
        {"one code off in blue", Color::Hex(0xF6E7D9), false},
        {"two codes off in green", Color::Hex(0xF6E9D8), false},
        {"four codes off in red", Color::Hex(0xF2E7D8), false},
        {"a pale tint", Color::Hex(0xEBE7D8), true},
        {"red", Color::Hex(0xD03030), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = AddSquare("Sheet", {0, 0, 0}, 1, c.color);
        const float difference = ColourDifference(c.color, kBackground);
        EXPECT_EQ(difference > VisibilityProbe::kJustNoticeable, c.counts) << difference;
        const Visibility v = Measure("Sheet");
        EXPECT_EQ(v.pixels, c.counts ? 10000 : 0) << VisibilityProbe::Explain(v);
        world->DestroyImmediate(o);
    }
}

TEST_F(VisibilityProbeTest, WhatThePlayerCannotSeeGivesZeroAndTheSceneIsLeftAlone) {
    AddCamera(false);
    SceneObject* light = world->CreateObject("Light");
    light->GetTransform().SetRotation(LookRotation(Vec3(0.2f, -0.5f, 1).Normalized()));  // along the view
    light->AddComponent<Light>();
    AddBox("Floor", {0, -0.25f, 0}, {6, 0.5f, 6}, Color::Hex(0xC0C0C0));
    AddBox("Wall", {0, 1, -1}, {3, 2, 0.2f}, Color::Hex(0x4060D0));
    AddBox("Behind", {0, 0.4f, 0.5f}, {0.6f, 0.8f, 0.6f}, Color::Hex(0xD03030));
    SceneObject* off = AddBox("Off", {0.4f, 0.15f, -2}, {0.3f, 0.3f, 0.3f}, Color::Hex(0x30A030));
    off->SetActive(false);
    SceneObject* unseen = AddBox("Unseen", {-0.4f, 0.15f, -2}, {0.3f, 0.3f, 0.3f}, Color::Hex(0x30A030));
    unseen->GetComponent<MeshRenderer>()->visible = false;

    const char* zero[] = {"Behind", "Off", "Unseen"};
    for (const char* path : zero) {
        const Visibility v = Measure(path);
        EXPECT_TRUE(v.found) << path;
        EXPECT_EQ(v.pixels, 0) << VisibilityProbe::Explain(v);
    }
    EXPECT_FALSE(Measure("Nowhere").found);
    EXPECT_FALSE(Measure("Wall/Behind").found);
    // The wall itself is seen, and measuring did not touch the scene: it is still active and
    // the back buffer holds the normal frame.
    const Visibility wall = Measure("Wall");
    EXPECT_GT(wall.share, 0.05) << VisibilityProbe::Explain(wall);
    SceneObject* wallObject = FindObjectByPath(*world, "Wall");
    ASSERT_NE(wallObject, nullptr);
    EXPECT_TRUE(wallObject->ActiveInHierarchy());
    EXPECT_TRUE(wallObject->GetComponent<MeshRenderer>()->IsDrawn());
    std::vector<uint8_t> after;
    ASSERT_TRUE(frontEnd->ReadPixels(after));
    EXPECT_EQ(after, wall.shown);

    // Each of the three is in view once it is drawn and nothing stands in front of it.
    off->SetActive(true);
    unseen->GetComponent<MeshRenderer>()->visible = true;
    wallObject->SetActive(false);
    for (const char* path : zero) {
        const Visibility v = Measure(path);
        EXPECT_GT(v.share, 0.005) << VisibilityProbe::Explain(v);
    }
}

TEST_F(VisibilityProbeTest, AnObjectsShadowCountsAndTheOtherShadowsStayPut) {
    AddCamera(false);
    SceneObject* light = world->CreateObject("Light");
    light->GetTransform().SetRotation(LookRotation(Vec3(0.6f, -1, 0.3f).Normalized()));
    light->AddComponent<Light>();
    // The floor casts nothing, so the shadow map's box is fitted to the two boxes alone.
    AddBox("Floor", {0, -0.25f, 0}, {6, 0.5f, 6}, Color::Hex(0xC0C0C0))->GetComponent<MeshRenderer>()->castShadows = false;
    AddBox("Left", {-0.55f, 0.25f, 0}, {0.3f, 0.5f, 0.3f}, Color::Hex(0xD03030));
    AddBox("Right", {0.55f, 0.25f, 0}, {0.3f, 0.5f, 0.3f}, Color::Hex(0x3050D0));
    const Visibility left = Measure("Left");
    ASSERT_GT(left.pixels, 0) << VisibilityProbe::Explain(left);
    // Its shadow falls to its right, beyond its own silhouette...
    int beyond = 0, rightHalf = 0;
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x) {
            if (!left.mask[static_cast<size_t>(y * left.width + x)]) continue;
            const uint8_t* p = &left.shown[static_cast<size_t>(y * left.width + x) * 4];
            beyond += p[0] < p[1] + 40;  // not the red box: the shadow on the grey floor
            rightHalf += x > left.width / 2;
        }
    EXPECT_GT(beyond, 100) << VisibilityProbe::Explain(left);
    // ...but the other box and its shadow, on the right half, do not change.
    EXPECT_EQ(rightHalf, 0) << VisibilityProbe::Explain(left);
}

TEST_F(VisibilityProbeTest, ParticlesAndInterfaceImagesCount) {
    AddCamera();
    SceneObject* holder = world->CreateObject("Flour");
    holder->GetTransform().SetPosition({0, -1, 0});
    SceneObject* dust = world->CreateObject("Dust", &holder->GetTransform());
    dust->GetTransform().SetLocalPosition({0, 0, 0});
    auto* fx = dust->AddComponent<ParticleEffect>();
    fx->playOnEnable = false;
    fx->startColor = ColorSource(Color::Hex(0x3A4A9F));
    fx->startSpeed = ParticleRange(0.0f);
    fx->startSize = ParticleRange(0.6f);
    fx->startLifetime = ParticleRange(10.0f);
    fx->shapeRadius = 0.001f;
    fx->Emit(20);

    SceneObject* canvas = world->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* badge = world->CreateObject("Badge", &canvas->GetTransform());
    auto* rt = badge->AddComponent<RectTransform>();
    rt->sizeDelta = {540, 270};
    rt->SetAnchoredPosition({0, 480});
    Image* image = badge->AddComponent<Image>();
    image->color = Color::Hex(0x5CC15C);

    // Round puffs 60 pixels across, soft at the rim: most of the disc and no more than its square.
    const Visibility puff = Measure("Flour");
    const double disc = 3.14159 * 30 * 30;
    EXPECT_GT(puff.pixels, disc * 0.6) << VisibilityProbe::Explain(puff);
    EXPECT_LE(puff.pixels, 60 * 60) << VisibilityProbe::Explain(puff);
    EXPECT_EQ(puff.PixelsWithin(Measure("Flour/Dust")), puff.pixels);

    const Visibility ui = Measure("Canvas/Badge");
    const UiRect r = image->ScreenRect();
    EXPECT_NEAR(static_cast<double>(ui.pixels), r.width * r.height, 2.0 * (r.width + r.height))
        << VisibilityProbe::Explain(ui);
    EXPECT_EQ(ui.PixelsWithin(puff), 0);
}

TEST_F(VisibilityProbeTest, AFailureSavesBothPicturesAndTheMaskWhereTheMessageSays) {
    test::TempDir dir("knead-probe-test");
    test::ScopedEnv env("KNEAD_PROBE_DIR", dir.Path().c_str());
    AddCamera();
    AddSquare("Sheet", {0.5f, 0.5f, 0}, 1, Color::Hex(0xD03030));
    const Visibility v = Measure("Sheet");
    const std::string message = VisibilityProbe::Explain(v, "sheet");
    EXPECT_NE(message.find(dir.Path()), std::string::npos) << message;
    EXPECT_NE(message.find("10000 pixels"), std::string::npos) << message;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"sheet-hidden.png", "sheet-mask.png", "sheet-shown.png"}));
    for (const std::string& name : dir.Entries()) EXPECT_GT(std::filesystem::file_size(dir.File(name)), 100u) << name;
    // Without a name, the path and frame name the files.
    VisibilityProbe::SavePictures(v);
    EXPECT_TRUE(std::filesystem::exists(dir.File("Sheet-frame1-mask.png")));
}

}  // namespace
}  // namespace knead

// What the player sees of the level's key moments, measured with the visibility probe on the
// real generated game (perfect bot, seed 5, 1080 x 1920): the water stream and the jug's water,
// the filling in the bowl and on the slices, the dough and the fire in the oven, the sawing
// knife with the default and a bought knife. It prints the figures and keeps the pictures; it
// checks only that every object it names is there, since several figures are known faults
// today that their own issues turn into tests. Runs when KNEAD_PROBE_FIGURES is set:
//   KNEAD_PROBE_FIGURES=1 KNEAD_PROBE_DIR=/tmp/figures ./tests/test_game_level --gtest_filter='PerceptionFigures*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/SceneObject.h"
#include "engine/testing/VisibilityProbe.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/props/FillingAdhesive.h"
#include "game/props/SlicedBreadController.h"
#include "game/ui/UI_MainManager.h"
#include "tests/support/LevelAtStage.h"

namespace knead {
namespace {

using test::LevelAtStage;

class PerceptionFigures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KNEAD_PROBE_FIGURES")) GTEST_SKIP() << "set KNEAD_PROBE_FIGURES to measure";
        frontEnd = std::make_unique<SdlFrontEnd>();
        std::string why;
        if (!VisibilityProbe::OpenOffscreen(*frontEnd, 1080, 1920, why)) {
            frontEnd.reset();
            GTEST_SKIP() << why;
        }
        probe = std::make_unique<VisibilityProbe>(*frontEnd);
    }
    void TearDown() override {
        probe.reset();
        if (frontEnd) frontEnd->Close();
    }

    // Prints one figure and keeps its pictures under `name`.
    void Report(const std::string& name, const Visibility& v, const std::string& extra = "") {
        EXPECT_TRUE(v.found) << v.path;
        std::printf("FIGURE %-34s frame %5lld  %8lld px  %6.3f %%  x %d..%d y %d..%d  %s  [%s]\n", name.c_str(),
                    static_cast<long long>(v.frame), static_cast<long long>(v.pixels), v.share * 100.0, v.minX,
                    v.maxX, v.minY, v.maxY, extra.c_str(), VisibilityProbe::SavePictures(v, name).c_str());
    }

    static std::vector<const SceneObject*> Objects(const std::vector<Ref<FillingAdhesive>>& parts) {
        std::vector<const SceneObject*> out;
        for (const auto& p : parts)
            if (p) out.push_back(&p->GetSceneObject());
        return out;
    }

    // The pixels of the oven door's glass on screen: its slot's box in the door's space,
    // projected, as a convex outline; one byte per pixel, top row first.
    std::vector<uint8_t> OvenWindowMask(World& world) {
        std::vector<uint8_t> mask(static_cast<size_t>(frontEnd->Width()) * frontEnd->Height(), 0);
        SceneObject* door = FindObjectByPath(world, "Stove/StoveDoor");
        Camera* camera = Camera::Main();
        auto* r = door ? door->GetComponent<MeshRenderer>() : nullptr;
        if (!r || !r->mesh || !camera) return mask;
        const Mesh& m = *r->mesh;
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (size_t s = 0; s < m.subMeshes.size() && s < m.materialNames.size(); ++s) {
            if (m.materialNames[s] != "StoveGlass") continue;
            for (uint32_t i : m.subMeshes[s]) {
                lo = Min(lo, m.positions[i]);
                hi = Max(hi, m.positions[i]);
            }
        }
        const Vec2 size{static_cast<float>(frontEnd->Width()), static_cast<float>(frontEnd->Height())};
        std::vector<Vec2> points;
        for (int c = 0; c < 8; ++c) {
            Vec3 p{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
            Vec3 s = camera->WorldToScreenPoint(door->GetTransform().TransformPoint(p), size);
            points.push_back({s.x, size.y - s.y});  // rows from the top
        }
        // Convex hull (monotone chain).
        std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
        std::vector<Vec2> hull;
        for (int pass = 0; pass < 2; ++pass) {
            const size_t start = hull.size();
            for (const Vec2& p : points) {
                while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
                hull.push_back(p);
            }
            hull.pop_back();
            std::reverse(points.begin(), points.end());
        }
        for (int y = 0; y < frontEnd->Height(); ++y)
            for (int x = 0; x < frontEnd->Width(); ++x) {
                const Vec2 p{x + 0.5f, y + 0.5f};
                bool inside = hull.size() >= 3;
                for (size_t i = 0; i < hull.size() && inside; ++i)
                    inside = cross(hull[i], hull[(i + 1) % hull.size()], p) >= 0;
                if (inside) mask[static_cast<size_t>(y) * frontEnd->Width() + x] = 1;
            }
        return mask;
    }

    std::unique_ptr<SdlFrontEnd> frontEnd;
    std::unique_ptr<VisibilityProbe> probe;
};

std::string Hex(Color c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f));
    return text;
}

// A stage control of the interface manager; null before MAIN is loaded.
template <class T>
T* Control(Ref<T> UI_MainManager::*field) {
    UI_MainManager* ui = UI_MainManager::Instance();
    return ui ? (ui->*field).Get() : nullptr;
}

TEST_F(PerceptionFigures, WaterStreamAndTheJugsWater) {
    LevelAtStage level;
    // Before the bot's first touch (it lets a stage settle for half a second).
    ASSERT_TRUE(level.PlayTo(botstage::kWater, 0.4)) << level.Stage();
    auto jug = [&](const std::string& name) {
        const Visibility whole = probe->Measure(level.GetWorld(), "Jug");
        const Visibility water = probe->Measure(level.GetWorld(), "Jug/JugWater");
        char text[160];
        std::snprintf(text, sizeof text, "%.1f %% of the jug's %lld px, mean %s",
                      whole.pixels ? 100.0 * water.PixelsWithin(whole) / whole.pixels : 0.0,
                      static_cast<long long>(whole.pixels), Hex(water.MeanShownColor()).c_str());
        Report(name, water, text);
        return water;
    };
    const Visibility before = jug("jug-water-before-pouring");
    ASSERT_TRUE(level.PlayUntil([](World&) {
        UI_AddingWaterJoystick* w = Control(&UI_MainManager::addWaterJoystick);
        return w && w->isTouch && w->full_time > 0.3f;
    }));
    SceneObject* stream = FindObjectByPath(level.GetWorld(), "Jug/WaterStream");
    ASSERT_NE(stream, nullptr);
    Report("water-stream-while-flowing", probe->Measure(level.GetWorld(), "Jug/WaterStream"),
           std::string("active ") + (stream->ActiveInHierarchy() ? "yes" : "no"));
    jug("jug-water-while-flowing");
    Report("bowl-water-while-flowing", probe->Measure(level.GetWorld(), "Bowl/Water"));
    ASSERT_TRUE(level.PlayTo(botstage::kFillingChoice, 0.5)) << level.Stage();
    const Visibility after = jug("jug-water-after-pouring");
    std::printf("FIGURE jug water after vs before pouring: mean colour dE %.2f\n",
                ColourDifference(after.MeanShownColor(), before.MeanShownColor()));
}

TEST_F(PerceptionFigures, FillingInTheMixedDough) {
    LevelAtStage level;
    ASSERT_TRUE(level.PlayTo(botstage::kMixing, 0.5)) << level.Stage();
    LevelManager* lm = LevelManager::Instance();
    ASSERT_NE(lm, nullptr);
    const Visibility pieces = probe->Measure(level.GetWorld(), Objects(lm->fillingParts), "filling");
    Report("filling-mixing-start", pieces, std::to_string(lm->fillingParts.size()) + " pieces, mean " + Hex(pieces.MeanShownColor()));
    ASSERT_TRUE(level.PlayUntil([](World&) { return LevelManager::Instance()->IsMixingReady(); }));
    Report("filling-mixing-ready", probe->Measure(level.GetWorld(), Objects(lm->fillingParts), "filling"));
    const Visibility mixed = probe->Measure(level.GetWorld(), "Bowl/DoughMixing");
    Report("mixed-dough-mixing-ready", mixed, "mean " + Hex(mixed.MeanShownColor()));
    ASSERT_TRUE(level.PlayTo(botstage::kModeling, 1.0)) << level.Stage();
    Report("filling-modeling", probe->Measure(level.GetWorld(), Objects(lm->fillingParts), "filling"));
}

TEST_F(PerceptionFigures, DoughAndFireInTheOven) {
    LevelAtStage level;
    auto bake = [] { return Control(&UI_MainManager::bakingJoystick); };
    ASSERT_TRUE(level.PlayUntil([&](World&) { return bake() && bake()->isClick && bake()->percent > 0; }))
        << level.Stage();
    LevelManager* lm = LevelManager::Instance();
    ASSERT_TRUE(lm && lm->doughBaking);
    const std::vector<uint8_t> window = OvenWindowMask(level.GetWorld());
    Visibility windowArea;
    windowArea.mask = window;
    int64_t windowPixels = 0;
    for (uint8_t b : window) windowPixels += b;
    auto dough = [&](const std::string& name) {
        const Visibility v = probe->Measure(level.GetWorld(), lm->doughBaking->GetSceneObject());
        const int64_t inWindow = v.PixelsWithin(windowArea);
        char text[200];
        std::snprintf(text, sizeof text, "bake %.2f, in the window %lld of %lld px (%.2f %%), mean %s", bake()->percent,
                      static_cast<long long>(inWindow), static_cast<long long>(windowPixels),
                      windowPixels ? 100.0 * inWindow / windowPixels : 0.0, Hex(v.MeanShownColor()).c_str());
        Report(name, v, text);
        return v;
    };
    {
        // Where the dough's origin lands on screen, and whether that is inside the window.
        const Vec3 p = lm->doughBaking->GetTransform().Position();
        const Vec3 sp = Camera::Main()->WorldToScreenPoint(p, {1080, 1920});
        const int x = static_cast<int>(sp.x), y = 1919 - static_cast<int>(sp.y);
        const bool inside = x >= 0 && x < 1080 && y >= 0 && y < 1920 && window[static_cast<size_t>(y) * 1080 + x];
        std::printf("FIGURE dough in the oven: origin on screen at (%d, %d from the top), %.2f m from the camera, "
                    "%s the window\n", x, y, sp.z, inside ? "inside" : "outside");
    }
    const Visibility start = dough("dough-bake-start");
    ASSERT_TRUE(level.PlayUntil([&](World&) { return bake()->percent >= 0.5f; }));
    dough("dough-bake-half");
    {
        SceneObject* fire = FindObjectByPath(level.GetWorld(), "StoveFire");
        int particles = 0;
        if (fire)
            for (ParticleEffect* fx : level.GetWorld().FindComponents<ParticleEffect>())
                if (fx->GetTransform().IsChildOf(&fire->GetTransform())) particles += fx->ParticleCount();
        Report("stove-fire-bake-half", probe->Measure(level.GetWorld(), "StoveFire"),
               std::string("active ") + (fire && fire->ActiveInHierarchy() ? "yes" : "no") + ", " +
                   std::to_string(particles) + " particles");
    }
    Report("stove-steam-bake-half", probe->Measure(level.GetWorld(), "StoveSteam"));
    ASSERT_TRUE(level.PlayUntil([&](World&) { return bake()->percent >= 0.98f || bake()->isReady; }));
    const Visibility end = dough("dough-bake-end");
    const Visibility change = VisibilityProbe::Compare(end.shown, start.shown, end.width, end.height, "bake");
    std::printf("FIGURE dough colour start->end: dE %.2f of the mean; pixels of the window changed %lld\n",
                ColourDifference(end.MeanShownColor(), start.MeanShownColor()),
                static_cast<long long>(change.PixelsWithin(windowArea)));
}

TEST_F(PerceptionFigures, SawingKnifeAndFillingOnTheSlices) {
    std::vector<uint8_t> frames[2];
    int64_t frameNumbers[2] = {0, 0};
    Visibility knives[2];
    for (int run = 0; run < 2; ++run) {
        LevelAtStage::Config config;
        // Past the first level in both, so the only difference is the knife.
        config.playerData = LevelAtStage::PlayerDataWith(run == 0 ? 0 : 3);
        LevelAtStage level(config);
        ASSERT_TRUE(level.PlayUntil([](World&) {
            UI_SlicingJoystick* s = Control(&UI_MainManager::slicingJoystick);
            return s && s->isSlicing && s->indexCurrentPart >= 2;
        })) << level.Stage();
        const std::string knife = run == 0 ? "default-knife" : "bought-knife-3";
        knives[run] = probe->Measure(level.GetWorld(), "SliceStage/KnifeRig/KnifeInUse");
        Report("sawing-" + knife, knives[run]);
        Report("board-knife-" + knife, probe->Measure(level.GetWorld(), "Board/Knife"));
        frames[run] = knives[run].shown;
        frameNumbers[run] = knives[run].frame;
        if (run == 0) {
            LevelManager* lm = LevelManager::Instance();
            ASSERT_TRUE(lm && lm->sliceBread);
            std::vector<const SceneObject*> points;
            for (const auto& p : lm->sliceBread->fillingPoints)
                if (p) points.push_back(&p->GetSceneObject());
            int pieces = 0;
            for (const SceneObject* p : points) pieces += p->GetTransform().ChildCount();
            Report("filling-on-slices-while-slicing", probe->Measure(level.GetWorld(), points, "filling points"),
                   std::to_string(points.size()) + " points holding " + std::to_string(pieces) + " pieces");
            ASSERT_TRUE(level.PlayTo(botstage::kResult, 0.2)) << level.Stage();
            Report("filling-on-slices-result", probe->Measure(level.GetWorld(), points, "filling points"));
        }
    }
    const Visibility diff = VisibilityProbe::Compare(frames[1], frames[0], 1080, 1920, "knife runs");
    Report("frame-diff-bought-vs-default-knife", diff,
           "frames " + std::to_string(frameNumbers[0]) + "/" + std::to_string(frameNumbers[1]) +
               ", within the sawing knife " + std::to_string(diff.PixelsWithin(knives[1])) + " of " +
               std::to_string(knives[1].pixels));
}

}  // namespace
}  // namespace knead

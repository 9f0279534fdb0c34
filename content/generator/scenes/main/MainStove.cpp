// Stage 5: the stove's part of "MAIN": the rig that carries the shaped dough from the board into
// the oven and back (animator_BakingStage, whose landing fires OnBreadFall), the fire inside the
// oven and the steam that rises from it.
#include <string>

#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "steps/BakingStageAnimations.h"

namespace knead::content {

namespace {

Vec3 PositionOf(SceneWriter& s, int id) {
    const Json& p = s.Object(id)["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

Json Flames() {
    return Json{{"duration", 1.0},
                {"looping", true},
                {"playOnEnable", false},
                {"startLifetime", Json::array({0.35, 0.6})},
                {"startSpeed", Json::array({0.25, 0.5})},
                {"startSize", Json::array({0.07, 0.12})},
                {"startColor", Json{{"mode", "TwoColors"}, {"colorMin", "#FFB347"}, {"colorMax", "#F0642E"}}},
                // Fewer sparks live at once: the bed's quads, most of each a star's clear
                // corners, piled up behind the oven's window.
                {"emissionRate", 50},
                {"shape", "Cone"},
                {"shapeAngle", 12},
                {"shapeRadius", 0.22},
                {"endSize", 0.3},
                {"endAlpha", 0},
                {"maxParticles", 64},
                {"material", "materials/Particle_Sparkle.mat.json"}};
}

Json Steam() {
    return Json{{"duration", 2.0},
                {"looping", true},
                {"playOnEnable", true},
                {"startLifetime", Json::array({1.2, 1.8})},
                {"startSpeed", Json::array({0.12, 0.22})},
                {"startSize", Json::array({0.08, 0.14})},
                {"startColor", Json::array({1, 1, 1, 0.45})},
                {"emissionRate", 8},
                {"shape", "Cone"},
                {"shapeAngle", 18},
                {"shapeRadius", 0.18},
                // Grown to 1.7 times its size as it fades, a puff fewer a second: the puffs in
                // front of the oven's window overlap less (a larger end size mostly adds faint
                // fragments drawn many times).
                {"endSize", 1.7},
                {"endAlpha", 0},
                {"maxParticles", 40},
                {"material", "materials/Particle_Smoke.mat.json"}};
}

// The loaf's rack above the oven's floor, level with the lower part of the door's window.
constexpr float kRackHeight = 0.26f;

}  // namespace

void BuildStove(MainScene& main) {
    SceneWriter& s = main.scene;
    const MeshInfo& stoveMesh = MeshRegistry::Get("stove_0");
    const Vec3 stove = main.Id("Stove") ? PositionOf(s, main.Id("Stove")) : Vec3{2.66f, 0, 2.38f};
    const Vec3 ovenCentre = stove + stoveMesh.Point("oven_centre");
    Vec3 board = KitchenBuilder::BoardPosition();
    board.y += MeshRegistry::Get("board").Point("top").y;

    // The carrier starts where the shaped dough lies, so the dough keeps its place when it is
    // put under it; in the oven it sits on the middle rack, behind the door's window. The rig
    // lies below the stove (unturned, so its space is the world's moved to the stove), whose
    // animator carries the dough and swings the door open and shut.
    const int stoveId = main.Id("Stove");
    const Vec3 origin = stoveId ? stove : Vec3{};
    const int animated = stoveId ? stoveId : s.AddObject("BakingStageRoot", 0);
    int rig = s.AddObject("BakingStage", animated);
    bakinganim::Pose onBoard{board - origin, Euler(0, 8.0f, 0)};
    bakinganim::Pose inOven{ovenCentre - origin + Vec3{0, kRackHeight, 0.05f}, Euler(0, 0, 0)};
    int carrier = s.AddObject("DoughCarrier", rig, onBoard.position, {0, 8.0f, 0});
    std::string controller = bakinganim::WriteBakingStage(main.ctx, "BakingStage/DoughCarrier",
                                                          stoveId ? "StoveDoor" : "", onBoard, inOven);
    main.ids["LevelManager.animator_BakingStage"] = s.AddComponent(animated, "Animator", Json{{"controller", controller}});
    s.AddComponent(animated, "StagesAnimationEventsManager");
    main.ids["LevelManager.doughParent_BakingStage"] = carrier;
    main.ids["BakingStage"] = rig;

    // The fire: a bed of flames on the oven's floor under the loaf, shown only while baking.
    // Cones face along their forward axis, so the effects are turned to face up.
    int fire = s.AddObject("StoveFire", 0, ovenCentre + Vec3{0, 0.02f, 0.05f}, {-90, 0, 0}, Vec3::One(), 0, false);
    main.ids["StoveFire"] = fire;
    main.ids["StoveFirePS"] = s.AddComponent(fire, "ParticleEffect", Flames());
    // The steam rises from the top of the oven's opening and keeps rising once baking is over.
    // Hidden until the baking control shows it: that control's own first frame comes late.
    int steam = s.AddObject("StoveSteam", 0, ovenCentre + Vec3{0, 0.38f, -0.62f}, {-90, 0, 0}, Vec3::One(), 0, false);
    main.ids["SteamPS"] = s.AddComponent(steam, "ParticleEffect", Steam());
}

}  // namespace knead::content

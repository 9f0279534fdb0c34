// The showroom scene: the kitchen with something of every kind moving (an animated prop, a
// cycling blend shape, a particle effect and a texture being painted), and the clips and
// controllers that drive it.
#include <string>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/KitchenBuilder.h"

namespace knead::content {

namespace {

// The mixing surface (0.4 across) fits the bowl's inside at this height above the bowl's base.
constexpr float kPaintHeight = 0.095f;

Json Key(float t, Json v) {
    return Json{{"t", Tidy(t)}, {"v", std::move(v)}};
}

// A controller with one looping state playing `clip`.
Json LoopController(const std::string& name, const std::string& clip) {
    return Json{{"name", name},
                {"defaultState", "Show"},
                {"states", Json::array({Json{{"name", "Show"}, {"clip", clip}, {"loop", true}}})}};
}

// Writes anim/NAME.clip.json and anim/NAME.controller.json; returns the controller's path.
std::string WriteLoop(ContentContext& ctx, const std::string& name, Json clip) {
    std::string clipPath = "anim/" + name + ".clip.json";
    std::string controllerPath = "anim/" + name + ".controller.json";
    clip["name"] = name;
    clip["loop"] = true;
    ctx.WriteJson(clipPath, clip);
    ctx.WriteJson(controllerPath, LoopController(name, clipPath));
    return controllerPath;
}

// The mixer lifts off the counter and settles again while both beaters spin, opposite ways.
std::string MixerClip(ContentContext& ctx, Vec3 rest) {
    const float length = 1.6f;
    Vec3 up = rest + Vec3{0, 0.06f, 0};
    Json curves = Json::array();
    curves.push_back(
        Json{{"path", ""},
             {"property", "localPosition"},
             {"interpolation", "smooth"},
             {"keys", Json::array({Key(0, ToJson(rest)), Key(length * 0.5f, ToJson(up)),
                                   Key(length, ToJson(rest))})}});
    const char* beaters[2] = {"BeaterLeft", "BeaterRight"};
    for (int i = 0; i < 2; ++i) {
        float turn = i == 0 ? 720.0f : -720.0f;  // about the beater's own z
        curves.push_back(Json{{"path", beaters[i]},
                              {"property", "localRotation"},
                              {"keys", Json::array({Key(0, ToJson(Vec3{90, 0, 0})),
                                                    Key(length, ToJson(Vec3{90, 0, turn}))})}});
    }
    return WriteLoop(ctx, "showroom_mixer", Json{{"length", length}, {"curves", curves}});
}

// The flour box's flaps swing open one after the other and close again.
std::string FlourBoxClip(ContentContext& ctx) {
    const float length = 3.0f;
    Json curves = Json::array();
    curves.push_back(Json{{"path", ""},
                          {"property", "blendShape.Close 1"},
                          {"interpolation", "smooth"},
                          {"keys", Json::array({Key(0, 100), Key(0.8f, 0), Key(1.9f, 0),
                                                Key(2.6f, 100), Key(length, 100)})}});
    curves.push_back(Json{{"path", ""},
                          {"property", "blendShape.Close 2"},
                          {"interpolation", "smooth"},
                          {"keys", Json::array({Key(0, 100), Key(0.3f, 100), Key(1.1f, 0),
                                                Key(2.1f, 0), Key(2.8f, 100), Key(length, 100)})}});
    return WriteLoop(ctx, "showroom_flour_box", Json{{"length", length}, {"curves", curves}});
}

// The brush rig turns once round per loop, carrying the brush in a circle.
std::string BrushClip(ContentContext& ctx) {
    const float length = 2.5f;
    Json curves = Json::array();
    curves.push_back(Json{{"path", ""},
                          {"property", "localRotation"},
                          {"keys", Json::array({Key(0, ToJson(Vec3{0, 0, 0})),
                                                Key(length, ToJson(Vec3{0, 360, 0}))})}});
    // The brush drifts in and out so the trail becomes a ring of loops, not one circle.
    curves.push_back(Json{{"path", "Brush"},
                          {"property", "localPosition"},
                          {"interpolation", "smooth"},
                          {"keys", Json::array({Key(0, ToJson(Vec3{0.17f, 0.05f, 0})),
                                                Key(length * 0.5f, ToJson(Vec3{0.12f, 0.05f, 0})),
                                                Key(length, ToJson(Vec3{0.17f, 0.05f, 0}))})}});
    return WriteLoop(ctx, "showroom_brush", Json{{"length", length}, {"curves", curves}});
}

void WriteShowroom(ContentContext& ctx) {
    SceneWriter s("showroom");
    KitchenBuilder::Ids k = KitchenBuilder::Build(s);

    // Motion on a prop: the mixer bobbing with its beaters spinning.
    Json& mixer = s.Object(k.mixer);
    Vec3 rest{mixer["position"][0].get<float>(), mixer["position"][1].get<float>(),
              mixer["position"][2].get<float>()};
    s.AddComponent(k.mixer, "Animator", Json{{"controller", MixerClip(ctx, rest)}});

    // A blend shape cycling: the wheat box's flaps.
    s.AddComponent(k.flourBoxes[0], "Animator", Json{{"controller", FlourBoxClip(ctx)}});

    // Flour dust rising softly out of the bowl.
    const MeshInfo& bowl = MeshRegistry::Get("bowl_ceramic");
    int dust = s.AddObject("FlourDust", k.bowl, bowl.Point("rim") - Vec3{0, 0.06f, 0}, {-90, 0, 0});
    s.AddComponent(dust, "ParticleEffect",
                   Json{{"duration", 4},
                        {"looping", true},
                        {"startLifetime", Json::array({1.6, 2.6})},
                        {"startSpeed", Json::array({0.05, 0.16})},
                        {"startSize", Json::array({0.04, 0.08})},
                        {"startColor", Json{{"mode", "TwoColors"},
                                            {"colorMin", Json::array({1, 0.98, 0.93, 0.9})},
                                            {"colorMax", Json::array({0.96, 0.9, 0.78, 0.7})}}},
                        {"gravity", -0.004},
                        {"emissionRate", 14},
                        {"shape", "Cone"},
                        {"shapeAngle", 30},
                        {"shapeRadius", 0.12},
                        {"maxParticles", 80},
                        {"endSize", 2.2},
                        {"endAlpha", 0},
                        {"material", "materials/Particle_Flour.mat.json"}});

    // A texture being painted: the mixing surface in the bowl (as in the mixing stage, over the
    // dough; the heap would show through it), and a brush (a blueberry) circling above it that
    // stamps its colour into the surface below and smears the paint as it goes.
    s.Object(k.flourHeap)["active"] = false;
    const MeshInfo& surface = MeshRegistry::Get("mix_surface");
    Vec3 paintAt{0, kPaintHeight, 0};
    int paint = s.AddObject("PaintSurface", k.bowl, paintAt);
    s.AddComponent(paint, "MeshRenderer",
                   Json{{"mesh", surface.path}, {"materials", surface.MaterialPaths()}});
    s.AddComponent(paint, "MeshCollider", Json{{"mesh", surface.path}});
    s.AddComponent(paint, "TextureMorphing", Json{{"FillWithMaterialTexture", true}});
    int rig = s.AddObject("BrushRig", k.bowl, paintAt);
    s.AddComponent(rig, "Animator", Json{{"controller", BrushClip(ctx)}});
    // Turned (90, 0, 0) the brush's forward axis points down at the surface for the smearing.
    int brush = s.AddObject("Brush", rig, {0.17f, 0.05f, 0}, {90, 0, 0});
    const MeshInfo& berry = MeshRegistry::Get("filling_blueberry");
    s.AddComponent(brush, "MeshRenderer",
                   Json{{"mesh", berry.path}, {"materials", berry.MaterialPaths()}});
    const Color paintColour = palette::Fillings()[4].color;  // blueberry
    s.AddComponent(
        brush, "TextureAddPixels",
        Json{{"PixelColor", ToJson(paintColour)}, {"Layers", 1}, {"rad", 9}, {"pow", 6}});
    s.AddComponent(brush, "TextureMixer", Json{{"Layers", 1}, {"rad", 5}, {"pow", 0.5}});

    s.Write(ctx, "scenes/showroom.scene.json");
}

}  // namespace

KNEAD_CONTENT_STEP("showroom scene", 910, WriteShowroom);

}  // namespace knead::content

// Clips and controllers of the baking and slicing stages' animators (see BakingStageAnimations.h).
#include <string>
#include <utility>

#include "lib/ContentContext.h"
#include "lib/JsonUtil.h"
#include "steps/BakingStageAnimations.h"
#include "steps/StageAnimations.h"

namespace knead::content::bakinganim {

namespace {

using stageanim::WriteClip;
using stageanim::WriteController;

// Writes the animation clips and controllers for the carried dough, the slicing knife and its
// sawing blade. Poses become timed keys, keys become curves on an object path, and WriteClip turns
// the curves into a clip. The string it returns goes into a controller's state, so clips are
// written before their controller. Each public function returns what WriteController gives back.
Json Key(float t, Json v) { return Json{{"t", Tidy(t)}, {"v", std::move(v)}}; }

Json Curve(const std::string& path, const char* property, Json keys, const char* interpolation = "cubic") {
    return Json{{"path", path}, {"property", property}, {"interpolation", interpolation}, {"keys", std::move(keys)}};
}

// `trigger` must match a parameter name and `from` and `to` must match state names of the same
// controller; nothing here checks them.
Json OnTrigger(const char* from, const char* to, const char* trigger) {
    return Json{{"from", from}, {"to", to}, {"conditions", Json::array({Json{{"parameter", trigger}}})}};
}

// Eased keys through the given poses at the given times; the landing squashes a little.
Json Path(const std::string& path, std::initializer_list<std::pair<float, Pose>> keys) {
    Json positions = Json::array(), rotations = Json::array();
    for (const auto& [t, pose] : keys) {
        positions.push_back(Key(t, ToJson(pose.position)));
        rotations.push_back(Key(t, ToJson(pose.rotation)));
    }
    // Holds position and rotation only; WriteBakingStage appends the landing's scale curve itself.
    Json curves = Json::array();
    curves.push_back(Curve(path, "localPosition", std::move(positions)));
    curves.push_back(Curve(path, "localRotation", std::move(rotations), "linear"));
    return curves;
}

Pose Above(const Pose& p, float lift) { return {p.position + Vec3{0, lift, 0}, p.rotation}; }

// The door's swing: closed (as authored) or turned about its hinge until it lies nearly flat,
// its top toward the front (-z).
Json DoorSwing(const std::string& door, std::initializer_list<std::pair<float, bool>> keys) {
    const Quat open = Euler(-84, 0, 0);
    Json rotations = Json::array();
    for (const auto& [t, isOpen] : keys) rotations.push_back(Key(t, ToJson(isOpen ? open : Quat::Identity())));
    return Curve(door, "localRotation", std::move(rotations));
}

}  // namespace

std::string WriteBakingStage(ContentContext& ctx, const std::string& carrier, const std::string& door, const Pose& board,
                             const Pose& oven) {
    // Up off the board, across in front of the oven as its door swings open, then in, and the
    // door shut behind it: 3.9 s, inside the 4 s the level waits before the baking control shows.
    const Pose front{oven.position + Vec3{0, 0.05f, -0.75f}, oven.rotation};
    Json in = Path(carrier, {{0.0f, board}, {0.5f, Above(board, 0.25f)}, {2.2f, front}, {3.4f, oven}});
    if (!door.empty()) in.push_back(DoorSwing(door, {{0.0f, false}, {0.9f, false}, {1.6f, true}, {3.45f, true}, {3.9f, false}}));
    std::string toStove = WriteClip(ctx, "baking_to_stove", 3.9f, std::move(in));
    // Out again and down onto the board in the 2 s of the camera's move; the landing thuds. (The
    // carrier goes out empty: the level hides the baked dough as the loaf on the board takes
    // its place, so the door stays shut.)
    Json out = Path(carrier, {{0.0f, oven}, {0.6f, front}, {1.5f, Above(board, 0.2f)}, {1.8f, board}});
    Json squash = Json::array({Key(0, ToJson(Vec3::One())), Key(1.8f, ToJson(Vec3::One())),
                               Key(1.9f, ToJson(Vec3{1.06f, 0.9f, 1.06f})), Key(2.1f, ToJson(Vec3::One()))});
    out.push_back(Curve(carrier, "localScale", std::move(squash)));
    std::string toTable = WriteClip(ctx, "baking_to_slicing_table", 2.1f, std::move(out),
                                    Json::array({Json{{"time", 1.8}, {"handler", "OnBreadFall"}}}));
    return WriteController(
        ctx, "baking_stage",
        Json{{"parameters", Json::array({Json{{"name", "MoveToSlicingTable"}, {"type", "trigger"}}})},
             {"defaultState", "ToStove"},
             {"states", Json::array({Json{{"name", "ToStove"}, {"clip", toStove}},
                                     Json{{"name", "ToSlicingTable"}, {"clip", toTable}}})},
             {"transitions", Json::array({OnTrigger("ToStove", "ToSlicingTable", "MoveToSlicingTable")})}});
}

std::string WriteSliceStage(ContentContext& ctx, const std::string& rig, const Pose& rest, const Pose& over) {
    // A single key is enough to hold a still pose.
    std::string restClip = WriteClip(ctx, "slice_knife_rest", 0.1f, Path(rig, {{0.0f, rest}}));
    std::string approach = WriteClip(ctx, "slice_knife_approach", 1.6f,
                                     Path(rig, {{0.0f, rest}, {0.6f, Above(rest, 0.2f)}, {1.6f, over}}));
    // Same pose as the last key of the approach, so entering Final from there does not make the
    // knife jump.
    std::string finalClip = WriteClip(ctx, "slice_knife_final", 0.1f, Path(rig, {{0.0f, over}}));
    // Final can be reached from Rest as well, so the last view works even when the approach never
    // played.
    return WriteController(
        ctx, "slice_stage",
        Json{{"parameters", Json::array({Json{{"name", "KnifeMoveToBread"}, {"type", "trigger"}},
                                         Json{{"name", "Final"}, {"type", "trigger"}}})},
             {"defaultState", "Rest"},
             {"states", Json::array({Json{{"name", "Rest"}, {"clip", restClip}},
                                     Json{{"name", "Approach"}, {"clip", approach}},
                                     Json{{"name", "Final"}, {"clip", finalClip}}})},
             {"transitions", Json::array({OnTrigger("Rest", "Approach", "KnifeMoveToBread"),
                                          OnTrigger("Approach", "Final", "Final"),
                                          OnTrigger("Rest", "Final", "Final")})}});
}

// The keys are absolute local positions starting at zero, not offsets, so the blade is expected to
// rest at its parent's origin.
std::string WriteKnifeSaw(ContentContext& ctx, const std::string& blade) {
    // Strokes along the blade (its local x), 3 cm each way, four a second.
    Json keys = Json::array({Key(0, ToJson(Vec3{0, 0, 0})), Key(0.125f, ToJson(Vec3{0.03f, 0, 0})),
                             Key(0.25f, ToJson(Vec3{0, 0, 0}))});
    // First and last keys are equal, so the loop closes without a jump.
    std::string saw = WriteClip(ctx, "knife_saw", 0.25f, Json::array({Curve(blade, "localPosition", std::move(keys), "smooth")}),
                                Json::array(), true);
    return WriteController(ctx, "knife_saw",
                           Json{{"states", Json::array({Json{{"name", "Saw"}, {"clip", saw}, {"loop", true}}})}});
}

}  // namespace knead::content::bakinganim

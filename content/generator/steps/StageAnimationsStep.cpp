// The clips and controllers of the stage animators (bowl, jug, mixer, camera rig) and the
// interface's looping hint motions.
#include <cmath>
#include <string>
#include <utility>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/JsonUtil.h"
#include "steps/StageAnimations.h"

namespace knead::content::stageanim {

namespace {

// Only the time goes through Tidy. The value is stored as handed in, so the caller fixes its
// shape: ToJson of a vector for positions and scales, of a quaternion for rotations.
Json Key(float t, Json v) { return Json{{"t", Tidy(t)}, {"v", std::move(v)}}; }

// An empty `path` addresses the animator's own object, as Flight and Hold use it; a non-empty one
// names an object below it. The keys are stored in the order given, so callers list them by rising
// time.
Json Curve(const std::string& path, const std::string& property, Json keys, const char* interpolation = "smooth") {
    return Json{{"path", path}, {"property", property}, {"interpolation", interpolation}, {"keys", std::move(keys)}};
}

// The handler is stored as plain text, so nothing here ties it to a function. Renaming one means
// changing the string and its receiver together.
Json Event(float time, const char* handler) { return Json{{"time", Tidy(time)}, {"handler", handler}}; }

std::string ClipPath(const std::string& name) { return "anim/" + name + ".clip.json"; }

Json Trigger(const char* name) { return Json{{"name", name}, {"type", "trigger"}}; }
// The condition names the parameter without a comparison, which is all a trigger needs. A duration
// of 0 leaves the key out altogether: the jug's Pour to FlyBack gets "duration" 0.35, while its
// FlyToBowl to FlyBack has no such key.
Json On(const char* from, const char* to, const char* trigger, float duration = 0) {
    Json t{{"from", from}, {"to", to}, {"conditions", Json::array({Json{{"parameter", trigger}}})}};
    if (duration > 0) t["duration"] = Tidy(duration);
    return t;
}
// No conditions are written, so nothing but the exit time gates this transition and no trigger has
// to be set for it.
Json AtEnd(const char* from, const char* to) {
    return Json{{"from", from}, {"to", to}, {"exitTime", 1}};
}

// A flight between two poses of the animator's own object, on a short arc: up by `lift` at the
// middle. Rotations as quaternions, so the turn takes the short way.
Json Flight(const Pose& from, const Pose& to, float length, float lift) {
    // The lift is added to the midpoint, not to the higher end. From y 0 to y 0.4 with lift 0.12
    // the middle key is at 0.2 + 0.12 = 0.32, still below the goal, so the path rises above both
    // ends only if the lift exceeds half the height difference. A lift of 0 leaves the three keys
    // on a straight line.
    Vec3 mid = (from.position + to.position) * 0.5f + Vec3{0, lift, 0};
    Json curves = Json::array();
    // The last key sits exactly at `length`, so the caller must give WriteClip the same length, or
    // the clip would end before or after the arrival.
    curves.push_back(Curve("", "localPosition",
                           Json::array({Key(0, ToJson(from.position)), Key(length * 0.5f, ToJson(mid)),
                                        Key(length, ToJson(to.position))})));
    // Two keys are enough here because the lift bends the path but not the turn, which runs evenly
    // from one end pose to the other.
    curves.push_back(Curve("", "localRotation",
                           Json::array({Key(0, ToJson(from.rotation)), Key(length, ToJson(to.rotation))})));
    return curves;
}

// One constant key at time 0 pins each property, so the clip's length does not affect the pose.
// The callers give such clips a token 0.1 s.
Json Hold(const Pose& pose) {
    Json curves = Json::array();
    curves.push_back(Curve("", "localPosition", Json::array({Key(0, ToJson(pose.position))}), "constant"));
    curves.push_back(Curve("", "localRotation", Json::array({Key(0, ToJson(pose.rotation))}), "constant"));
    return curves;
}

}  // namespace

// The length is taken as given and not derived from the keys or events, so the three have to agree
// at the call. The name decides the file, so two clips with one name would go to the same path.
// The returned path is what the controllers store as a state's "clip".
std::string WriteClip(ContentContext& ctx, const std::string& name, float length, Json curves,
                      Json events, bool loop) {
    std::string path = ClipPath(name);
    ctx.WriteJson(path, Json{{"name", name},
                             {"length", Tidy(length)},
                             {"loop", loop},
                             {"curves", std::move(curves)},
                             {"events", std::move(events)}});
    return path;
}

// `body` is taken by value because the name is set on it here; a "name" already in it is replaced.
// The states inside refer to clips by path, which is why the callers below write their clips first
// and the controller last.
std::string WriteController(ContentContext& ctx, const std::string& name, Json body) {
    std::string path = "anim/" + name + ".controller.json";
    body["name"] = name;
    ctx.WriteJson(path, body);
    return path;
}

Pose RigLooking(Vec3 eye, Vec3 look, const Quat& cameraLocal) {
    // The camera's world rotation is the rig's times `cameraLocal`, so the rig's is the wanted
    // world rotation times the inverse of `cameraLocal`. If the camera is pitched 20 degrees
    // inside the rig, the rig is turned back by those 20 degrees and the view still meets `look`.
    // `eye` and `look` must differ, since their difference gives the direction. The eye becomes
    // the rig's own position, so the camera is taken to sit at the rig's origin.
    Quat world = LookRotation((look - eye).Normalized());
    return {eye, (world * cameraLocal.Inverse()).Normalized()};
}

std::string WriteBowlStage(ContentContext& ctx, const std::string& heap, const std::string& water,
                           const std::string& dough, Vec3 doughRest, Vec3 doughOnBoard) {
    // Before the flour: the heap and the water lie flat out of sight on the bowl's floor.
    const Vec3 flat{1, 0.02f, 1};
    Json empty = Json::array();
    empty.push_back(Curve(heap, "localScale", Json::array({Key(0, ToJson(flat))}), "constant"));
    // The forming dough waits inside the heap (its bones shrunk to a web between their points)
    // and grows with it from a point, so the web never shows through the flour or on the floor.
    const Vec3 point = Vec3::One() * 0.001f;
    empty.push_back(Curve(dough, "localScale", Json::array({Key(0, ToJson(point))}), "constant"));
    if (!water.empty()) empty.push_back(Curve(water, "localScale", Json::array({Key(0, ToJson(flat))}), "constant"));
    std::string emptyClip = WriteClip(ctx, "bowl_empty", 0.1f, empty);

    // The flour piles up while it pours: 2.4 s of holding the flour control.
    const float flourSeconds = 2.4f;
    Json flour = Json::array();
    for (const std::string& inHeap : {heap, dough})
        flour.push_back(Curve(inHeap, "localScale",
                              Json::array({Key(0, ToJson(inHeap == heap ? flat : point)),
                                           Key(flourSeconds * 0.35f, ToJson(Vec3{0.8f, 0.45f, 0.8f})),
                                           Key(flourSeconds, ToJson(Vec3::One()))})));
    std::string flourClip = WriteClip(ctx, "bowl_flour_rise", flourSeconds, flour,
                                      Json::array({Event(flourSeconds, "OnRiseFlourReady")}));

    // The water rises around the heap: 2 s of pouring.
    const float waterSeconds = 2.0f;
    Json rise = Json::array();
    if (!water.empty())
        rise.push_back(Curve(water, "localScale",
                             Json::array({Key(0, ToJson(flat)), Key(waterSeconds, ToJson(Vec3::One()))})));
    std::string waterClip = WriteClip(ctx, "bowl_water_rise", waterSeconds, rise,
                                      Json::array({Event(waterSeconds, "OnRiseWaterReady")}));

    // The mixed dough hops out of the bowl on an arc and lands on the board with a small
    // squash; the landing is heard.
    const float fall = 1.4f, land = 1.0f;
    Vec3 top = (doughRest + doughOnBoard) * 0.5f + Vec3{0, 0.45f, 0};
    Json drop = Json::array();
    drop.push_back(Curve(dough, "localPosition",
                         Json::array({Key(0, ToJson(doughRest)), Key(land * 0.45f, ToJson(top)),
                                      Key(land, ToJson(doughOnBoard)), Key(fall, ToJson(doughOnBoard))})));
    drop.push_back(Curve(dough, "localScale",
                         Json::array({Key(0, ToJson(Vec3::One())), Key(land, ToJson(Vec3::One())),
                                      Key(land + 0.12f, ToJson(Vec3{1.12f, 0.82f, 1.12f})),
                                      Key(fall, ToJson(Vec3::One()))})));
    std::string fallClip = WriteClip(ctx, "bowl_dough_fall", fall, drop, Json::array({Event(land, "OnDoughFall")}));

    return WriteController(
        ctx, "stage_bowl",
        Json{{"parameters", Json::array({Trigger("RiseFlour"), Trigger("RiseWater"), Trigger("DoughFall")})},
             {"defaultState", "Empty"},
             {"states", Json::array({Json{{"name", "Empty"}, {"clip", emptyClip}},
                                     Json{{"name", "RiseFlour"}, {"clip", flourClip}},
                                     Json{{"name", "RiseWater"}, {"clip", waterClip}},
                                     Json{{"name", "DoughFall"}, {"clip", fallClip}}})},
             {"transitions", Json::array({On("Empty", "RiseFlour", "RiseFlour"), On("RiseFlour", "RiseWater", "RiseWater"),
                                          On("RiseWater", "DoughFall", "DoughFall"),
                                          On("RiseFlour", "DoughFall", "DoughFall")})}});
}

std::string WriteJug(ContentContext& ctx, const Pose& rest, const Pose& overBowl) {
    std::string restClip = WriteClip(ctx, "jug_rest", 0.1f, Hold(rest));
    std::string flyClip =
        WriteClip(ctx, "jug_fly_to_bowl", 1.2f, Flight(rest, overBowl, 1.2f, 0.12f),
                  Json::array({Event(1.2f, "OnEndFlyJugToBowl")}));
    // The pour tips the spout (the jug's -x) down over the bowl, about the jug's own z.
    const float pour = 0.8f;
    Pose tipped{overBowl.position + Vec3{0.02f, 0.03f, 0}, (overBowl.rotation * Euler(0, 0, 62)).Normalized()};
    std::string pourClip = WriteClip(ctx, "jug_pour", pour, Flight(overBowl, tipped, pour, 0),
                                     Json::array({Event(0, "ForcePauseAnimation_Begin"),
                                                  Event(pour, "ForcePauseAnimation_End")}));
    // "Back" leaves the pour before it has rolled back to its start, where the pour clip would
    // have emptied the jug: the flight home does it instead, once the water control has let go.
    std::string backClip = WriteClip(ctx, "jug_fly_back", 1.2f, Flight(overBowl, rest, 1.2f, 0.12f),
                                     Json::array({Event(0, "ForcePauseAnimation_Begin")}));
    return WriteController(
        ctx, "stage_jug",
        Json{{"parameters", Json::array({Trigger("AddWater"), Trigger("Pour"), Trigger("Back"),
                                         Json{{"name", "SpeedMultiplier"}, {"type", "float"}, {"default", 0}}})},
             {"defaultState", "Rest"},
             {"states", Json::array({Json{{"name", "Rest"}, {"clip", restClip}},
                                     Json{{"name", "FlyToBowl"}, {"clip", flyClip}},
                                     Json{{"name", "Pour"}, {"clip", pourClip}, {"speedParameter", "SpeedMultiplier"}},
                                     Json{{"name", "FlyBack"}, {"clip", backClip}}})},
             {"transitions", Json::array({On("Rest", "FlyToBowl", "AddWater"), On("FlyToBowl", "Pour", "Pour"),
                                          On("Pour", "FlyBack", "Back", 0.35f), On("FlyToBowl", "FlyBack", "Back"),
                                          AtEnd("FlyBack", "Rest")})}});
}

// FlyIn is the default state, so the flight in needs no trigger. The Mixing state has no clip,
// which leaves the mixer's transform to other code. Steering may have moved it away from
// `overBowl`, where the flight home begins, so the Return transitions take 0.25 s instead of
// jumping. Return is also accepted during FlyIn, so an early one is not lost.
std::string WriteMixer(ContentContext& ctx, const Pose& rest, const Pose& overBowl) {
    std::string inClip = WriteClip(ctx, "mixer_fly_to_bowl", 1.1f, Flight(rest, overBowl, 1.1f, 0.15f),
                                   Json::array({Event(1.1f, "OnMixerEndFlyToBowl")}));
    // The same handler name serves both flights, so the receiver cannot tell from the name which
    // of them has ended.
    std::string outClip = WriteClip(ctx, "mixer_fly_back", 1.1f, Flight(overBowl, rest, 1.1f, 0.15f),
                                    Json::array({Event(1.1f, "OnMixerEndFlyToBowl")}));
    // While the player steers, no clip holds the mixer.
    return WriteController(
        ctx, "stage_mixer",
        Json{{"parameters", Json::array({Trigger("Return")})},
             {"defaultState", "FlyIn"},
             {"states", Json::array({Json{{"name", "FlyIn"}, {"clip", inClip}}, Json{{"name", "Mixing"}},
                                     Json{{"name", "FlyBack"}, {"clip", outClip}}})},
             {"transitions", Json::array({AtEnd("FlyIn", "Mixing"), On("Mixing", "FlyBack", "Return", 0.25f),
                                          On("FlyIn", "FlyBack", "Return", 0.25f)})}});
}

// The move clips form a chain: each starts at the view where the one before it ends, so stages
// played in order join without a jump. A changed view therefore alters two neighbouring clips.
// None of the clips carries an event, so nothing here reports that a move has ended.
std::string WriteCameraRig(ContentContext& ctx, const CameraViews& v) {
    const float move = 1.6f;
    std::string bowl = WriteClip(ctx, "camera_bowl", 0.1f, Hold(v.bowl));
    std::string modeling = WriteClip(ctx, "camera_to_modeling", move, Flight(v.bowl, v.modeling, move, 0.1f));
    std::string begin = WriteClip(ctx, "camera_begin_to_stove", move, Flight(v.modeling, v.beginBaking, move, 0.1f));
    // A lift of 0 makes this a straight move, unlike its neighbours, which rise by 0.1 and 0.2 at
    // the middle.
    std::string stove = WriteClip(ctx, "camera_to_stove", move, Flight(v.beginBaking, v.stove, move, 0));
    std::string slicing = WriteClip(ctx, "camera_to_slicing", move, Flight(v.stove, v.slicing, move, 0.2f));
    std::string final = WriteClip(ctx, "camera_final", move, Flight(v.slicing, v.final, move, 0));
    // The two arrays are read with one index, so their order must match. The transitions below
    // refer to the same state names by text.
    const char* names[] = {"Bowl", "Modeling", "BeginBaking", "Stove", "Slicing", "Final"};
    const std::string clips[] = {bowl, modeling, begin, stove, slicing, final};
    Json states = Json::array();
    // The count is written out, so a new view needs an entry in both arrays and a larger bound
    // here.
    for (int i = 0; i < 6; ++i) states.push_back(Json{{"name", names[i]}, {"clip", clips[i]}});
    // From any view, so a view left out (a skipped stage) never strands the camera.
    Json transitions = Json::array({On("Any State", "Modeling", "ShowModeling"),
                                    On("Any State", "BeginBaking", "BeginMoveToStove"),
                                    On("Any State", "Stove", "MoveToStove"),
                                    On("Any State", "Slicing", "MoveToSlicingTable"),
                                    On("Any State", "Final", "Final")});
    return WriteController(ctx, "camera_rig",
                           Json{{"parameters", Json::array({Trigger("ShowModeling"), Trigger("BeginMoveToStove"),
                                                            Trigger("MoveToStove"), Trigger("MoveToSlicingTable"),
                                                            Trigger("Final")})},
                                {"defaultState", "Bowl"},
                                {"states", states},
                                {"transitions", transitions}});
}

namespace {

// The hint breathes: 6 % bigger and back, 1.2 s a breath.
void WriteHintPulse(ContentContext& ctx) {
    // The first and last keys are equal, so the loop has no visible seam. Depth stays at 1 because
    // the hint is flat.
    Json curves = Json::array({Curve("", "localScale",
                                     Json::array({Key(0, ToJson(Vec3::One())), Key(0.6f, ToJson(Vec3{1.06f, 1.06f, 1})),
                                                  Key(1.2f, ToJson(Vec3::One()))}))});
    std::string clip = WriteClip(ctx, "stage_hint_pulse", 1.2f, curves, Json::array(), true);
    // The controller's name has to give the path in kHintPulseController. It has one state and
    // neither parameters nor a default state, so nothing steers it once it runs.
    WriteController(ctx, "stage_hint_pulse",
                    Json{{"states", Json::array({Json{{"name", "Pulse"}, {"clip", clip}, {"loop", true}}})}});
}

// The first-level hand for mixing draws circles of 120 reference units round its place.
void WriteHandCircle(ContentContext& ctx) {
    Json keys = Json::array();
    const float length = 1.6f;
    // Nine keys make eight steps of 45 degrees and 0.2 s; the ninth repeats the first place, which
    // closes the circle for the loop.
    for (int i = 0; i <= 8; ++i) {
        // For i = 2 the angle is a quarter turn and the time 0.4 s, which puts the hand at (0,
        // 120, 0).
        float a = static_cast<float>(i) / 8.0f * 6.2831853f;
        keys.push_back(Key(length * static_cast<float>(i) / 8.0f, ToJson(Vec3{120 * std::cos(a), 120 * std::sin(a), 0})));
    }
    // The curve moves a child called "Hand", not the animator's own object. The circle is centred
    // on the child's local origin, so the parent decides where it appears.
    std::string clip = WriteClip(ctx, "stage_hand_circle", length, Json::array({Curve("Hand", "localPosition", keys)}),
                                 Json::array(), true);
    WriteController(ctx, "stage_hand_circle",
                    Json{{"states", Json::array({Json{{"name", "Circle"}, {"clip", clip}, {"loop", true}}})}});
}

// The first-level hand for pouring presses down and holds: it sinks a little, stays, lifts.
void WriteHandPress(ContentContext& ctx) {
    // The two equal keys at 0.3 s and 1.3 s hold the hand down for one second between the 0.3 s
    // press and the 0.3 s lift.
    Json curves = Json::array({Curve("Hand", "localScale",
                                     Json::array({Key(0, ToJson(Vec3::One())), Key(0.3f, ToJson(Vec3{0.86f, 0.86f, 1})),
                                                  Key(1.3f, ToJson(Vec3{0.86f, 0.86f, 1})),
                                                  Key(1.6f, ToJson(Vec3::One()))}))});
    std::string clip = WriteClip(ctx, "stage_hand_press", 1.6f, curves, Json::array(), true);
    WriteController(ctx, "stage_hand_press",
                    Json{{"states", Json::array({Json{{"name", "Press"}, {"clip", clip}, {"loop", true}}})}});
}

// The first-level hand for kneading: from the middle out 170 reference units in 0.45 s, back at
// once, then out the next way (right, left, up, down), as the strokes that shape the dough go.
void WriteHandPush(ContentContext& ctx) {
    const Vec3 ways[] = {{170, 0, 0}, {-170, 0, 0}, {0, 130, 0}, {0, -130, 0}};
    Json keys = Json::array();
    float t = 0;
    for (const Vec3& way : ways) {
        keys.push_back(Key(t, ToJson(Vec3{})));
        keys.push_back(Key(t + 0.45f, ToJson(way)));
        t += 0.6f;
    }
    keys.push_back(Key(t, ToJson(Vec3{})));
    std::string clip = WriteClip(ctx, "stage_hand_push", t, Json::array({Curve("Hand", "localPosition", keys, "linear")}),
                                 Json::array(), true);
    WriteController(ctx, "stage_hand_push",
                    Json{{"states", Json::array({Json{{"name", "Push"}, {"clip", clip}, {"loop", true}}})}});
}

void WriteInterfaceMotions(ContentContext& ctx) {
    WriteHintPulse(ctx);
    WriteHandCircle(ctx);
    WriteHandPress(ctx);
    WriteHandPush(ctx);
}

}  // namespace

// This step covers the interface motions alone. The bowl, jug, mixer and camera writers need poses
// and object paths, so they are ordinary functions for the code that has those.
KNEAD_CONTENT_STEP("stage hint motions", 660, WriteInterfaceMotions);

}  // namespace knead::content::stageanim

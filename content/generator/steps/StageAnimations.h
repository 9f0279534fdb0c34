// The stage animators of the bowl, the jug, the mixer and the camera rig: their clips and
// controllers, written for the poses the kitchen gives those objects.
#pragma once

#include <string>

#include "engine/base/Json.h"
#include "engine/base/Math.h"

namespace knead::content {

class ContentContext;

namespace stageanim {

// Writes anim/NAME.clip.json (curves and events as the clip format has them); returns its path.
std::string WriteClip(ContentContext& ctx, const std::string& name, float length, Json curves,
                      Json events = Json::array(), bool loop = false);
// Writes anim/NAME.controller.json with `body` (parameters, states, transitions) under that
// name; returns its path.
std::string WriteController(ContentContext& ctx, const std::string& name, Json body);

// A pose in the parent's space.
struct Pose {
    Vec3 position;
    Quat rotation = Quat::Identity();
};

// The bowl's stage animator (on the bowl): the empty bowl, the flour rise ("RiseFlour", ends
// with OnRiseFlourReady), the water rise ("RiseWater", ends with OnRiseWaterReady) and the
// mixed dough's fall onto the board ("DoughFall", OnDoughFall on landing). `heap`, `water` and
// `dough` are paths below the bowl; `doughRest` and `doughOnBoard` the dough's local positions.
std::string WriteBowlStage(ContentContext& ctx, const std::string& heap, const std::string& water,
                           const std::string& dough, Vec3 doughRest, Vec3 doughOnBoard);

// The jug's animator (on the jug, root object): the flight to the bowl ("AddWater", ends with
// OnEndFlyJugToBowl), the pour ("Pour", played at "SpeedMultiplier", paused at both ends by
// ForcePauseAnimation_Begin / _End) and the flight back ("Back").
std::string WriteJug(ContentContext& ctx, const Pose& rest, const Pose& overBowl);

// The mixer stage's animator (on the mixer rig): the flight in when enabled (ends with
// OnMixerEndFlyToBowl), then nothing while the player steers, and the flight home on "Return"
// (ending with the same event, which the level ignores once mixing is done).
std::string WriteMixer(ContentContext& ctx, const Pose& rest, const Pose& overBowl);

// The camera rig's views as world poses of the rig, and its animator: "Bowl" by default, then
// "ShowModeling", "BeginMoveToStove", "MoveToStove", "MoveToSlicingTable" and "Final".
struct CameraViews {
    Pose bowl, modeling, beginBaking, stove, slicing, final;
};
std::string WriteCameraRig(ContentContext& ctx, const CameraViews& views);

// The rig pose that points a camera (held below the rig at local rotation `cameraLocal`) from
// `eye` at `look`.
Pose RigLooking(Vec3 eye, Vec3 look, const Quat& cameraLocal);

// The interface's looping motions: a hint gently pulsing, and the first-level hand circling.
inline const char* kHintPulseController = "anim/stage_hint_pulse.controller.json";
inline const char* kHandCircleController = "anim/stage_hand_circle.controller.json";
inline const char* kHandPressController = "anim/stage_hand_press.controller.json";
// The first-level hand for kneading pushes out from the middle of the dough, one way after another.
inline const char* kHandPushController = "anim/stage_hand_push.controller.json";

}  // namespace stageanim
}  // namespace knead::content

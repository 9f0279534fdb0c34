// The flour-box animator: each box's flight from its slot to the pouring pose over the bowl
// ("AddFlour_" + key, ending with OnEndFlyFlourBoxToBowl) and back ("Back").
#include <algorithm>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/JsonUtil.h"
#include "steps/FlourBoxSlots.h"

namespace knead::content {

namespace {

// Each value sets its clip's length, its last keys and the time of its end event together, since
// Flight derives all of them from the seconds it is given.
constexpr float kFlySeconds = 1.2f;
constexpr float kBackSeconds = 1.0f;
// How far the arc rises above the higher end of the flight.
constexpr float kArcHeight = 0.3f;

// Both the clip file and the controller state that refers to it take their path from here, so the
// two can't drift apart.
std::string FlyClip(int i) { return "anim/flour_box_fly_" + flourboxes::SlotKey(i) + ".clip.json"; }
std::string BackClip(int i) { return "anim/flour_box_back_" + flourboxes::SlotKey(i) + ".clip.json"; }

// An eased arc from one pose to another: up, over and down, turning on the way.
Json Flight(const std::string& name, const std::string& path, Vec3 fromPos, Vec3 fromEuler, Vec3 toPos,
            Vec3 toEuler, float seconds, const std::string& endEvent) {
    Vec3 mid = (fromPos + toPos) * 0.5f;
    // Only the height is replaced; x and z stay halfway between the ends. A flight from y 1.9 to y
    // 2.2 peaks at 2.2 + 0.3 = 2.5, and the way back peaks at the same height because max ignores
    // direction.
    mid.y = std::max(fromPos.y, toPos.y) + kArcHeight;
    // The peak key sits at 45% of the time: 0.54 s into the 1.2 s flight out, 0.45 s into the 1.0
    // s flight back.
    Json position{{"path", path},
                  {"property", "localPosition"},
                  {"interpolation", "smooth"},
                  {"keys", Json::array({Json{{"t", 0}, {"v", ToJson(fromPos)}},
                                        Json{{"t", Tidy(seconds * 0.45f)}, {"v", ToJson(mid)}},
                                        Json{{"t", Tidy(seconds)}, {"v", ToJson(toPos)}}})}};
    // The turn starts a little after take-off and is done just before arrival.
    Json rotation{{"path", path},
                  {"property", "localRotation"},
                  {"interpolation", "smooth"},
                  {"keys", Json::array({Json{{"t", 0}, {"v", ToJson(fromEuler)}},
                                        Json{{"t", Tidy(seconds * 0.15f)}, {"v", ToJson(fromEuler)}},
                                        Json{{"t", Tidy(seconds * 0.9f)}, {"v", ToJson(toEuler)}},
                                        Json{{"t", Tidy(seconds)}, {"v", ToJson(toEuler)}}})}};
    // The event falls on the last key, so its handler is called for a box that has reached its end
    // pose.
    return Json{{"name", name},
                {"length", Tidy(seconds)},
                {"loop", false},
                {"curves", Json::array({position, rotation})},
                {"events", Json::array({Json{{"time", Tidy(seconds)}, {"handler", endEvent}}})}};
}

// Builds two mirrored clips per slot and one controller in which each box runs Idle, fly, back,
// Idle. As fly states are entered only from Idle, one box is out at a time.
void WriteFlourBoxAnimator(ContentContext& ctx) {
    Json parameters = Json::array({Json{{"name", "Back"}, {"type", "trigger"}}});
    Json states = Json::array({Json{{"name", "Idle"}}});
    Json transitions = Json::array();
    for (int i = 0; i < flourboxes::kSlots; ++i) {
        std::string key = flourboxes::SlotKey(i);
        // The curves address the object as "Box_1", while triggers, states and files use the key
        // "BOX_1"; the case differs, so the two are not interchangeable.
        std::string path = flourboxes::SlotName(i);
        Vec3 slot = flourboxes::SlotPosition(i);
        Vec3 slotTurn = flourboxes::SlotEuler(i);
        ctx.WriteJson(FlyClip(i), Flight("flour_box_fly_" + key, path, slot, slotTurn, flourboxes::PourPosition(),
                                         flourboxes::PourEuler(), kFlySeconds, "OnEndFlyFlourBoxToBowl"));
        // Start and end are the outward flight's swapped, so the box leaves from exactly the pose
        // it poured in and lands back in its slot.
        ctx.WriteJson(BackClip(i), Flight("flour_box_back_" + key, path, flourboxes::PourPosition(),
                                          flourboxes::PourEuler(), slot, slotTurn, kBackSeconds,
                                          "OnEndFlyFlourBoxToBack"));
        std::string fly = "AddFlour_" + key;
        std::string back = "Back_" + key;
        parameters.push_back(Json{{"name", fly}, {"type", "trigger"}});
        states.push_back(Json{{"name", fly}, {"clip", FlyClip(i)}});
        states.push_back(Json{{"name", back}, {"clip", BackClip(i)}});
        transitions.push_back(Json{{"from", "Idle"}, {"to", fly}, {"conditions", Json::array({Json{{"parameter", fly}}})}});
        // One "Back" trigger serves all the slots: the current fly state decides which box
        // returns.
        transitions.push_back(Json{{"from", fly}, {"to", back}, {"conditions", Json::array({Json{{"parameter", "Back"}}})}});
        // No trigger here: the return to Idle waits for the back clip to play through.
        transitions.push_back(Json{{"from", back}, {"to", "Idle"}, {"exitTime", 1}});
    }
    ctx.WriteJson("anim/dynamicFlourBoxes.controller.json", Json{{"name", "dynamicFlourBoxes"},
                                                                  {"parameters", parameters},
                                                                  {"defaultState", "Idle"},
                                                                  {"states", states},
                                                                  {"transitions", transitions}});
}

}  // namespace

// SlotPosition reads the bounds of the flour_box_wheat mesh, so this step has to come after the
// one that builds the ingredient meshes, numbered 530.
KNEAD_CONTENT_STEP("flour box animator", 660, WriteFlourBoxAnimator);

}  // namespace knead::content

// The flour-box animator: each box's flight from its slot to the pouring pose over the bowl
// ("AddFlour_" + key, ending with OnEndFlyFlourBoxToBowl) and back ("Back").
#include <algorithm>
#include <vector>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/JsonUtil.h"
#include "steps/FlourBoxSlots.h"

namespace knead::content {

namespace {

constexpr float kFlySeconds = 1.2f;
constexpr float kBackSeconds = 1.0f;
// How far the arc rises above the higher end of the flight, and the straight rise off the slot
// (above the neighbouring boxes).
constexpr float kArcHeight = 0.15f;
constexpr float kLift = 0.4f;

// Both the clip file and the controller state that refers to it take their path from here, so the
// two can't drift apart.
std::string FlyClip(int i) { return "anim/flour_box_fly_" + flourboxes::SlotKey(i) + ".clip.json"; }
std::string BackClip(int i) { return "anim/flour_box_back_" + flourboxes::SlotKey(i) + ".clip.json"; }

// An eased flight between the slot and the pouring pose: straight up from the slot first, clear
// of the boxes beside it, then over on an arc, turning on the way. `toSlot` flies it home.
Json Flight(const std::string& name, const std::string& path, Vec3 slotPos, const Quat& slotTurn, Vec3 pourPos,
            const Quat& pourTurn, bool toSlot, float seconds, const std::string& endEvent) {
    const Vec3 lifted = slotPos + Vec3{0, kLift, 0};
    Vec3 mid = (lifted + pourPos) * 0.5f;
    mid.y = std::max(lifted.y, pourPos.y) + kArcHeight;
    struct Key {
        float t;
        Vec3 at;
        Quat turn;
    };
    std::vector<Key> keys = {{0, slotPos, slotTurn},
                             {0.25f, lifted, slotTurn},
                             {0.6f, mid, Slerp(slotTurn, pourTurn, 0.5f)},
                             {1, pourPos, pourTurn}};
    if (toSlot) {
        std::reverse(keys.begin(), keys.end());
        for (Key& k : keys) k.t = 1 - k.t;
    }
    Json positions = Json::array(), rotations = Json::array();
    for (const Key& k : keys) {
        positions.push_back(Json{{"t", Tidy(seconds * k.t)}, {"v", ToJson(k.at)}});
        rotations.push_back(Json{{"t", Tidy(seconds * k.t)}, {"v", ToJson(k.turn)}});
    }
    Json position{{"path", path}, {"property", "localPosition"}, {"interpolation", "smooth"}, {"keys", positions}};
    Json rotation{{"path", path}, {"property", "localRotation"}, {"interpolation", "smooth"}, {"keys", rotations}};
    return Json{{"name", name},
                {"length", Tidy(seconds)},
                {"loop", false},
                {"curves", Json::array({position, rotation})},
                {"events", Json::array({Json{{"time", Tidy(seconds)}, {"handler", endEvent}}})}};
}

void WriteFlourBoxAnimator(ContentContext& ctx) {
    Json parameters = Json::array({Json{{"name", "Back"}, {"type", "trigger"}}});
    Json states = Json::array({Json{{"name", "Idle"}}});
    Json transitions = Json::array();
    for (int i = 0; i < flourboxes::kSlots; ++i) {
        std::string key = flourboxes::SlotKey(i);
        std::string path = flourboxes::SlotName(i);
        const Vec3 slot = flourboxes::SlotPosition(i);
        const Quat slotTurn = Euler(flourboxes::SlotEuler(i));
        const Vec3 pour = flourboxes::PourPosition();
        const Quat pourTurn = flourboxes::PourRotation();
        ctx.WriteJson(FlyClip(i), Flight("flour_box_fly_" + key, path, slot, slotTurn, pour, pourTurn, false,
                                         kFlySeconds, "OnEndFlyFlourBoxToBowl"));
        Json backClip = Flight("flour_box_back_" + key, path, slot, slotTurn, pour, pourTurn, true, kBackSeconds,
                           "OnEndFlyFlourBoxToBack");
        // The used box shuts its flaps on the way home, one after the other, before it rises
        // off the bowl: it stands back in its slot closed, as it came (straight keys: a smooth curve
        // would swing a flap past shut).
        const std::string model = flourboxes::BoxModelPath(i);
        for (int flap = 0; flap < 2; ++flap) {
            const float from = 0.12f * static_cast<float>(flap);
            backClip["curves"].push_back(Json{{"path", model},
                                          {"property", "blendShape.Close " + std::to_string(flap + 1)},
                                          {"interpolation", "linear"},
                                          {"keys", Json::array({Json{{"t", 0}, {"v", 0}},
                                                                Json{{"t", Tidy(from)}, {"v", 0}},
                                                                Json{{"t", Tidy(from + 0.2f)}, {"v", 100}},
                                                                Json{{"t", Tidy(kBackSeconds)}, {"v", 100}}})}});
        }
        ctx.WriteJson(BackClip(i), backClip);
        std::string fly = "AddFlour_" + key;
        std::string back = "Back_" + key;
        parameters.push_back(Json{{"name", fly}, {"type", "trigger"}});
        states.push_back(Json{{"name", fly}, {"clip", FlyClip(i)}});
        states.push_back(Json{{"name", back}, {"clip", BackClip(i)}});
        transitions.push_back(Json{{"from", "Idle"}, {"to", fly}, {"conditions", Json::array({Json{{"parameter", fly}}})}});
        transitions.push_back(Json{{"from", fly}, {"to", back}, {"conditions", Json::array({Json{{"parameter", "Back"}}})}});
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

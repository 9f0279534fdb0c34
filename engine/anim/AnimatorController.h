// An animator controller asset (anim/NAME.controller.json): parameters, states with their clips,
// transitions and parameter bindings. The file format is described in docs/animation.md.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/Asset.h"
#include "engine/base/Json.h"
#include "engine/base/Math.h"

namespace knead {

enum class ParameterType : uint8_t { Float, Int, Bool, Trigger };
// "float", "int", "bool" or "trigger", as controller files and messages spell them.
const char* ParameterTypeName(ParameterType t);

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode : uint8_t {
    If,         // trigger set, or bool true
    IfNot,      // bool false
    Greater,    // float or int above the threshold
    Less,       // float or int below the threshold
    Equals,     // int
    NotEquals,  // int
};

struct TransitionCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<TransitionCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time of the source state
    float duration = 0;                // crossfade in seconds; 0 cuts
    bool canTransitionToSelf = false;  // Any State transitions only
};

struct AnimatorState {
    std::string name;
    std::string clipPath;
    std::shared_ptr<AnimationClip> clip;  // null: an empty state
    float speed = 1;
    int speedParameter = -1;       // float parameter multiplying the speed, or -1
    int loop = -1;                 // -1: as the clip says; 0 or 1: overridden
    std::vector<int> transitions;  // indexes into the controller's transitions, in file order

    bool Loops() const { return loop >= 0 ? loop == 1 : (clip && clip->loop); }
    float Length() const { return clip ? clip->length : 0.0f; }
};

enum class BindingTarget : uint8_t { BlendShape, MaterialFloat, MaterialColor };

// A float parameter written to a target every frame: weight = value × scale + offset for blend
// shapes and material floats; a colour from `from` (0) to `to` (1) for material colours.
struct ParameterBinding {
    int parameter = -1;
    BindingTarget target = BindingTarget::BlendShape;
    std::string path;
    std::string property;  // blend shape or material property name
    int materialSlot = 0;
    float scale = 1;
    float offset = 0;
    Color from = Color::Black();
    Color to = Color::White();
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  // indexes into transitions, in file order
    std::vector<ParameterBinding> bindings;
    int defaultState = 0;

    int ParameterIndex(std::string_view name) const;
    int StateIndex(std::string_view name) const;

    // Reads a controller document; clips load through the asset store. On a fault returns null
    // and sets *error to "where: what". `source` names the file in warnings.
    static std::shared_ptr<AnimatorController> FromJson(const Json& doc, const std::string& source,
                                                        std::string* error);
};

template <>
struct AssetTraits<AnimatorController> {
    static std::shared_ptr<AnimatorController> Load(const std::string& fullPath,
                                                    const std::string& path);
};

}  // namespace knead

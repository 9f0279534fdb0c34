// An animation clip asset (anim/NAME.clip.json): curves on objects below the animator and
// animation events. The file format is described in docs/animation.md.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/assets/Asset.h"
#include "engine/scene/Fields.h"
#include "engine/base/Json.h"

namespace knead {

enum class ClipProperty : uint8_t {
    LocalPosition,     // 3 numbers
    LocalRotation,     // quaternion keys (x, y, z, w), blended the short way and normalised
    LocalEulerAngles,  // Euler degree keys, blended as numbers (so 0 to 360 is a whole turn)
    LocalScale,        // 3 numbers
    BlendShape,        // weight 0..100 of the named blend shape of a SkinnedMesh
    Active,            // the object's active flag: on at 0.5 and above; always stepped
    MaterialFloat,     // a float of the renderer's own material instance
    MaterialColor,     // a colour of the renderer's own material instance
};

struct ClipCurve {
    std::string path;  // below the animator's object, "a/b/c"; empty for the object itself
    ClipProperty property = ClipProperty::LocalPosition;
    std::string name;  // blend shape or material property
    int materialSlot = 0;
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0;
    std::string handler;
    EventArgs args;
};

class AnimationClip : public Asset {
public:
    float length = 0;
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<AnimationEvent> events;  // by time

    // Reads a clip document; on a fault returns null and sets *error to "where: what".
    static std::shared_ptr<AnimationClip> FromJson(const Json& doc, std::string* error);
};

template <>
struct AssetTraits<AnimationClip> {
    static std::shared_ptr<AnimationClip> Load(const std::string& fullPath,
                                               const std::string& path);
};

}  // namespace knead

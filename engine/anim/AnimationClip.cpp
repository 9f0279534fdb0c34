// Reading clip files: curves, keys, tangents and events, with one clear error for a bad file.
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimJsonReader.h"
#include "engine/base/Log.h"

namespace knead {

namespace {
using R = AnimJsonReader;

// Used at two levels: ReadCurve passes Linear as the fallback for the curve, then passes the
// curve's mode as the fallback for each key. "smooth" gives the same mode as "cubic".
Interpolation ReadInterpolation(const Json& obj, Interpolation fallback, const std::string& where) {
    if (!R::Has(obj, "interpolation")) return fallback;
    std::string s = R::String(obj, "interpolation", "", where);
    if (s == "constant") return Interpolation::Constant;
    if (s == "linear") return Interpolation::Linear;
    if (s == "cubic" || s == "smooth") return Interpolation::Cubic;
    R::Fail(R::Key(where, "interpolation"),
            "expected \"constant\", \"linear\", \"cubic\" or \"smooth\"");
}

// Property name → kind, the name after the dot, and how many numbers a key holds (0: decided
// by the first key, for rotations).
void ReadProperty(const std::string& text, ClipCurve& c, int& dims, const std::string& where) {
    // On a match this also stores the rest of the text, so "blendShape.Smile" sets c.name to
    // "Smile". The dot is part of the prefix, which keeps "materialColor.X" from matching
    // "material.". A prefix with nothing after it is an error, not a mismatch.
    auto suffix = [&](const char* prefix) -> bool {
        size_t n = std::char_traits<char>::length(prefix);
        if (text.compare(0, n, prefix) != 0) return false;
        c.name = text.substr(n);
        if (c.name.empty()) R::Fail(where, "\"" + text + "\" names no property after the dot");
        return true;
    };
    if (text == "localPosition") {
        c.property = ClipProperty::LocalPosition;
        dims = 3;
    } else if (text == "localRotation") {
        c.property = ClipProperty::LocalRotation;
        dims = 0;
    } else if (text == "localScale") {
        c.property = ClipProperty::LocalScale;
        dims = 3;
    } else if (text == "active") {
        c.property = ClipProperty::Active;
        dims = 1;
    } else if (suffix("blendShape.")) {
        c.property = ClipProperty::BlendShape;
        dims = 1;
    } else if (suffix("materialColor.")) {
        c.property = ClipProperty::MaterialColor;
        dims = 4;
    } else if (suffix("material.")) {
        c.property = ClipProperty::MaterialFloat;
        dims = 1;
    } else {
        R::Fail(where, "unknown property \"" + text +
                           "\" (localPosition, localRotation, localScale, active, blendShape.NAME, "
                           "material.NAME, materialColor.NAME)");
    }
}

// A key value or tangent: colours take the colour forms, the rest numbers.
int ReadValue(const Json& v, const ClipCurve& c, int dims, float* out, const std::string& where) {
    if (c.property == ClipProperty::MaterialColor) {
        // Only text goes through ColorValue; arrays are read as plain numbers below.
        if (v.is_string()) {
            Color col = R::ColorValue(v, where);
            out[0] = col.r, out[1] = col.g, out[2] = col.b, out[3] = col.a;
            return 4;
        }
        // With three numbers the result stays 3 although four values are set. ReadCurve uses the
        // count only while dims is 0, and for colours dims is 4 from the start.
        int n = R::Floats(v, out, 4, where);
        if (n == 3)
            out[3] = 1;  // an opaque colour
        else if (n != 4)
            R::Fail(where, "expected a colour of 3 or 4 numbers");
        return n;
    }
    // While dims is 0 up to four numbers are let through and the count is checked afterwards.
    // Otherwise Floats rejects too many numbers and the comparison below catches too few, such as
    // a lone number for a position.
    int n = R::Floats(v, out, dims == 0 ? 4 : dims, where);
    if (dims == 0) {
        if (n != 3 && n != 4)
            R::Fail(where, "expected 3 Euler degrees or a quaternion of 4 numbers");
    } else if (n != dims) {
        R::Fail(where, "expected " + std::to_string(dims) + (dims == 1 ? " number" : " numbers"));
    }
    return n;
}

// dims must be settled before this is called, so ReadCurve reads the key's value first. Colour
// tangents have no text form, and a missing alpha gets slope 0, where a missing alpha value gets
// 1.
void ReadTangent(const Json& v, const ClipCurve& c, int dims, float* out,
                 const std::string& where) {
    if (c.property == ClipProperty::MaterialColor) {
        int n = R::Floats(v, out, 4, where);
        if (n == 3)
            out[3] = 0;
        else if (n != 4)
            R::Fail(where, "expected 3 or 4 numbers");
        return;
    }
    int n = R::Floats(v, out, dims, where);
    if (n != dims)
        R::Fail(where, "expected " + std::to_string(dims) + (dims == 1 ? " number" : " numbers"));
}

// Works in passes over one curve: read its settings, read the keys in order, normalise
// quaternions, then fill in the tangents the file left out. The order matters, because the last
// pass computes from the finished key values.
ClipCurve ReadCurve(const Json& j, const std::string& where) {
    R::RequireObject(j, where);
    R::AllowKeys(j, {"path", "property", "slot", "interpolation", "keys"}, where);
    ClipCurve c;
    // Trailing slashes are dropped, so "Hips/Spine/" and "Hips/Spine" give the same path and "/"
    // becomes an empty one.
    c.path = R::String(j, "path", "", where);
    while (!c.path.empty() && c.path.back() == '/') c.path.pop_back();
    int dims = 0;
    ReadProperty(R::RequiredString(j, "property", where), c, dims, R::Key(where, "property"));
    c.materialSlot = R::Integer(j, "slot", 0, where);
    if (c.materialSlot < 0) R::Fail(R::Key(where, "slot"), "must not be negative");
    Interpolation mode = ReadInterpolation(j, Interpolation::Linear, where);
    // On and off have nothing in between, so these curves step whatever mode the file gives; the
    // keys below are forced the same way.
    if (c.property == ClipProperty::Active) mode = Interpolation::Constant;

    const Json& keys = R::Array(j, "keys", where);
    if (keys.empty()) R::Fail(R::Key(where, "keys"), "a curve needs at least one key");
    std::vector<uint8_t> autoIn, autoOut;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string kw = R::Index(R::Key(where, "keys"), i);
        const Json& kj = keys[i];
        R::RequireObject(kj, kw);
        R::AllowKeys(kj, {"t", "v", "in", "out", "interpolation"}, kw);
        Keyframe k;
        k.time = R::RequiredNumber(kj, "t", kw);
        // Equal times are allowed: 0, 0.5, 0.5 passes, but 0.4 after 0.5 is rejected.
        if (!c.curve.keys.empty() && k.time < c.curve.keys.back().time)
            R::Fail(R::Key(kw, "t"), "keys must be in time order");
        if (!R::Has(kj, "v")) R::Fail(R::Key(kw, "v"), "missing");
        // Indexing a const object needs the key to exist, so the check above has to come first.
        int n = ReadValue(kj["v"], c, dims, k.value, R::Key(kw, "v"));
        // This must happen before the tangents are read, as ReadTangent needs the real count.
        // Later keys must then match: after a first key of [0, 90, 0], dims is 3 and a key of four
        // numbers is an error.
        if (dims == 0) {  // the first rotation key decides Euler or quaternion
            dims = n;
            c.property = n == 3 ? ClipProperty::LocalEulerAngles : ClipProperty::LocalRotation;
        }
        k.interpolation = c.property == ClipProperty::Active ? Interpolation::Constant
                                                             : ReadInterpolation(kj, mode, kw);
        // Remembers which tangents the file omitted. They can't be computed yet because the
        // following keys have not been read.
        autoIn.push_back(!R::Has(kj, "in"));
        autoOut.push_back(!R::Has(kj, "out"));
        if (R::Has(kj, "in")) ReadTangent(kj["in"], c, dims, k.inTangent, R::Key(kw, "in"));
        if (R::Has(kj, "out")) ReadTangent(kj["out"], c, dims, k.outTangent, R::Key(kw, "out"));
        c.curve.keys.push_back(k);
    }
    c.curve.dimensions = dims;

    if (c.property == ClipProperty::LocalRotation) {
        // Unit quaternions, each on the same side as the one before so blends take the short way.
        Keyframe* prev = nullptr;
        for (Keyframe& k : c.curve.keys) {
            float len = std::sqrt(k.value[0] * k.value[0] + k.value[1] * k.value[1] +
                                  k.value[2] * k.value[2] + k.value[3] * k.value[3]);
            // Checked before the division, which would otherwise give infinite or NaN components.
            if (len < 1e-6f) R::Fail(R::Key(where, "keys"), "a quaternion key has zero length");
            for (int d = 0; d < 4; ++d) k.value[d] /= len;
            if (prev) {
                float dot = 0;
                for (int d = 0; d < 4; ++d) dot += prev->value[d] * k.value[d];
                // q and -q are the same rotation, so flipping the sign changes only the way a
                // blend goes. After (0,0,0,1), a key of (0,0,0,-2) is normalised to (0,0,0,-1),
                // the dot product is -1, and it is stored as (0,0,0,1). The next key is compared
                // with this flipped value.
                if (dot < 0)
                    for (int d = 0; d < 4; ++d) k.value[d] = -k.value[d];
            }
            prev = &k;
        }
    }
    // Runs only when the keys, the dimensions and the normalised values are all in place, since
    // AutoTangent works on the curve itself. The two sides are independent: a key that gives just
    // "in" keeps it and gets a computed "out".
    for (size_t i = 0; i < c.curve.keys.size(); ++i) {
        Keyframe& k = c.curve.keys[i];
        float t[4];
        c.curve.AutoTangent(static_cast<int>(i), t);
        for (int d = 0; d < dims; ++d) {
            if (autoIn[i]) k.inTangent[d] = t[d];
            if (autoOut[i]) k.outTangent[d] = t[d];
        }
    }
    return c;
}

// The time is only checked to be a finite number here. Its range depends on the clip length, which
// FromJson knows only after all curves and events are read. Omitted arguments become 0, 0 and an
// empty text.
AnimationEvent ReadEvent(const Json& j, const std::string& where) {
    R::RequireObject(j, where);
    R::AllowKeys(j, {"time", "handler", "float", "int", "string"}, where);
    AnimationEvent e;
    e.time = R::RequiredNumber(j, "time", where);
    e.handler = R::RequiredString(j, "handler", where);
    e.args.floatValue = R::Number(j, "float", 0, where);
    e.args.intValue = R::Integer(j, "int", 0, where);
    e.args.text = R::String(j, "string", "", where);
    return e;
}
}  // namespace

// Reads curves and events first, then settles the length, checks event times against it and sorts
// the events. The first reader error ends the whole load: the partly built clip is released, the
// result is null and the message goes to error if the caller passed one. On success error is left
// untouched.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& doc, std::string* error) {
    try {
        R::RequireObject(doc, "");
        R::AllowKeys(doc, {"name", "length", "loop", "curves", "events"}, "");
        auto clip = std::make_shared<AnimationClip>();
        clip->loop = R::Bool(doc, "loop", false, "");
        const Json& curves = R::Array(doc, "curves", "");
        for (size_t i = 0; i < curves.size(); ++i)
            clip->curves.push_back(ReadCurve(curves[i], R::Index("curves", i)));
        const Json& events = R::Array(doc, "events", "");
        for (size_t i = 0; i < events.size(); ++i)
            clip->events.push_back(ReadEvent(events[i], R::Index("events", i)));

        // The default length is the latest curve end or event time, and 0 for an empty clip. With
        // curves ending at 1.2 and an event at 1.5 it is 1.5; a "length" of 1 in the file replaces
        // that, and the event is then rejected below.
        float end = 0;
        for (const ClipCurve& c : clip->curves) end = std::max(end, c.curve.EndTime());
        for (const AnimationEvent& e : clip->events) end = std::max(end, e.time);
        clip->length = R::Number(doc, "length", end, "");
        if (clip->length < 0) R::Fail("length", "must not be negative");
        // Done before sorting, while i still matches the event's position in the file, so the
        // error names the right entry.
        for (size_t i = 0; i < clip->events.size(); ++i)
            if (clip->events[i].time < 0 || clip->events[i].time > clip->length)
                R::Fail(R::Key(R::Index("events", i), "time"),
                        "outside the clip (0 to its length)");
        // Stable, so events at the same time keep their order from the file.
        std::stable_sort(
            clip->events.begin(), clip->events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        return clip;
    } catch (const AnimJsonReader::Error& e) {
        if (error) *error = e.Text();
        return nullptr;
    }
}

// Opens fullPath but names the shorter path in its own message. The result is null both when the
// file can't be read and when its content is rejected.
std::shared_ptr<AnimationClip> AssetTraits<AnimationClip>::Load(const std::string& fullPath,
                                                                const std::string& path) {
    Json doc;
    if (!ReadJsonFile(fullPath, doc)) return nullptr;  // the reader has named the file
    std::string error;
    auto clip = AnimationClip::FromJson(doc, &error);
    if (!clip) Log::Error("Animation clip " + path + ": " + error);
    return clip;
}

}  // namespace knead

// Non-template parts of the reflection codecs.
#include "engine/scene/Fields.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"

namespace knead {

// Converts JSON values to floats and colours and back, and supplies the component lookup and error
// text the codecs in Fields.h call. A reader returns false for input it refuses; the codec passes
// that up to Fields, which names the field through ReportFieldError. Vectors and array colours go
// through ReadFloats, so the range test of FloatFromJson covers their elements too.
bool ReadFloats(const Json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number() || !FloatFromJson(j[i].get<double>(), out[i])) return false;
    }
    return true;
}

bool ReadColor(const Json& j, Color& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
        char* end = nullptr;
        unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
        // Parsing must end at the terminator, so "#12G456" is refused at the G. With eight digits
        // the low byte is alpha: "#FF800080" gives colour 0xFF8000 and alpha 128/255, about 0.5.
        if (*end != '\0') return false;
        if (s.size() == 7) c = Color::Hex(static_cast<uint32_t>(v));
        else c = Color::Hex(static_cast<uint32_t>(v >> 8), (v & 0xFF) / 255.0f);
        return true;
    }
    if (j.is_array() && j.size() == 3) {
        float f[3];
        if (!ReadFloats(j, f, 3)) return false;
        c = Color(f[0], f[1], f[2], 1.0f);
        return true;
    }
    return ReadFloats(j, &c.r, 4);
}

bool FloatFromJson(double d, float& out) {
    // NaN passes through as NaN; only a finite or infinite value past the largest float fails.
    if (d != d) {
        out = static_cast<float>(d);
        return true;
    }
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

double FloatForJson(float v) {
    char buf[32];
    // Nine significant digits bring back any float, so only NaN, which equals nothing, leaves the
    // loop. 0.1f returns at six digits; 16777216 needs eight, as six give 16777200.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        double d = std::strtod(buf, nullptr);
        if (static_cast<float>(d) == v) return d;
    }
    return static_cast<double>(v);
}

bool IsSceneObject(Object* o) { return dynamic_cast<SceneObject*>(o) != nullptr; }

Object* FindComponentMatching(Object* sceneObject, bool (*matches)(Object*)) {
    auto* so = dynamic_cast<SceneObject*>(sceneObject);
    if (!so) return nullptr;
    for (const auto& c : so->Components())
        if (matches(c.get())) return c.get();
    return nullptr;
}

void ReportFieldError(const FieldContext& ctx, const char* field, const std::string& message) {
    ++ctx.fieldErrors;
    Log::Error((ctx.source.empty() ? std::string("record") : ctx.source) + ": field \"" + field + "\" " + message);
}

}  // namespace knead

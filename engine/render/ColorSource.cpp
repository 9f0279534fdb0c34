// Particle start-colour sources and how files spell them.
#include "engine/render/ColorSource.h"

#include <cstring>

namespace knead {

namespace {
// Picks a particle's start colour by mode, and converts the mode and its colours to and from JSON.
// The names stand in the order of the enum, because writing looks a name up by the mode's value
// and reading casts the index back; a new mode has to extend this table and the bounds that go
// with it.
const char* const kModeNames[] = {"Constant", "TwoColors", "Gradient", "TwoGradients"};
}

const char* ColorSourceModeName(ColorSourceMode mode) {
    int i = static_cast<int>(mode);
    return i >= 0 && i < 4 ? kModeNames[i] : "Constant";
}

Color ColorSource::Evaluate(float cycleTime, float random) const {
    switch (mode) {
        case ColorSourceMode::TwoColors:
            return Lerp(colorMin, colorMax, random);
        case ColorSourceMode::Gradient:
            return gradient.Evaluate(cycleTime);
        case ColorSourceMode::TwoGradients:
            // Both gradients are sampled at the same time, then mixed by the particle's number:
            // 0.25 lies a quarter of the way from min to max.
            return Lerp(gradientMin.Evaluate(cycleTime), gradientMax.Evaluate(cycleTime), random);
        case ColorSourceMode::Constant:
        default:
            return color;
    }
}

void ColorSource::Reflect(Fields& f) {
    f("mode", mode)("color", color)("colorMin", colorMin)("colorMax", colorMax)(
        "gradient", gradient)("gradientMin", gradientMin)("gradientMax", gradientMax);
}

bool FieldCodec<ColorSourceMode>::Read(const Json& j, ColorSourceMode& v, FieldContext&) {
    if (j.is_number_integer()) {
        int64_t i = j.get<int64_t>();
        // Checked before the cast, so a number outside the enum leaves v as it was.
        if (i < 0 || i > 3) return false;
        v = static_cast<ColorSourceMode>(i);
        return true;
    }
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    for (int i = 0; i < 4; ++i)
        if (s == kModeNames[i]) {
            v = static_cast<ColorSourceMode>(i);
            return true;
        }
    return false;
}

void FieldCodec<ColorSource>::Write(Json& j, const ColorSource& v, FieldContext& ctx) {
    j = Json::object();
    Fields f = Fields::Writer(j, ctx);
    // Reflect serves reading and writing alike and so is not const, hence the cast.
    const_cast<ColorSource&>(v).Reflect(f);
}

bool FieldCodec<ColorSource>::Read(const Json& j, ColorSource& v, FieldContext& ctx) {
    if (j.is_array() || j.is_string()) {
        Color c;
        if (!ReadColor(j, c)) return false;
        // Replaces the whole source, so a mode or gradient that v held before is reset too.
        v = ColorSource(c);
        return true;
    }
    if (!j.is_object()) return false;
    Fields f = Fields::Reader(j, ctx);
    v.Reflect(f);
    return true;
}

}  // namespace knead

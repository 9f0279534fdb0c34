// Where a particle's start colour comes from: a constant, a random mix of two colours, a
// gradient over the effect's cycle, or a random mix of two gradients.
#pragma once

#include "engine/scene/Fields.h"
#include "engine/base/Math.h"
#include "engine/render/Gradient.h"

namespace knead {

enum class ColorSourceMode { Constant, TwoColors, Gradient, TwoGradients };

const char* ColorSourceModeName(ColorSourceMode mode);

struct ColorSource {
    ColorSourceMode mode = ColorSourceMode::Constant;
    Color color = Color::White();     // Constant
    Color colorMin = Color::White();  // TwoColors
    Color colorMax = Color::White();
    knead::Gradient gradient;                  // Gradient
    knead::Gradient gradientMin, gradientMax;  // TwoGradients

    ColorSource() = default;
    ColorSource(Color c) : color(c) {}  // NOLINT: a plain colour is a constant source
    ColorSource(Color a, Color b) : mode(ColorSourceMode::TwoColors), colorMin(a), colorMax(b) {}
    ColorSource(const knead::Gradient& g)
        : mode(ColorSourceMode::Gradient), gradient(g) {}  // NOLINT
    ColorSource(const knead::Gradient& a, const knead::Gradient& b)
        : mode(ColorSourceMode::TwoGradients), gradientMin(a), gradientMax(b) {}

    // `cycleTime` is the effect's time through its duration (0..1), `random` a number in 0..1
    // drawn once per particle.
    Color Evaluate(float cycleTime, float random) const;

    void Reflect(Fields& f);
};

// Scene and data files name the mode ("Constant", "TwoColors", "Gradient", "TwoGradients") or
// give its number.
template <>
struct FieldCodec<ColorSourceMode> {
    static void Write(Json& j, const ColorSourceMode& v, FieldContext&) {
        j = ColorSourceModeName(v);
    }
    static bool Read(const Json& j, ColorSourceMode& v, FieldContext&);
};

// A plain colour ([r,g,b(,a)] or "#RRGGBB") reads as a constant source; an object reads by
// field name.
template <>
struct FieldCodec<ColorSource> {
    static void Write(Json& j, const ColorSource& v, FieldContext& ctx);
    static bool Read(const Json& j, ColorSource& v, FieldContext& ctx);
};

}  // namespace knead

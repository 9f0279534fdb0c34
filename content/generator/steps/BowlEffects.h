// Particle settings of the bowl stages (flour dust and stream, splashes, mixing swirls), shared
// by the flour-box templates and the bowl stage.
#pragma once

#include "engine/base/Json.h"
#include "engine/base/Math.h"
#include "lib/JsonUtil.h"

namespace knead::content::bowlfx {

// Describes the bowl stages' particle effects as JSON settings: pouring flour, its puff and dust,
// water splashes and mixer spray. Each effect function is pure and builds a fresh block from the
// small helpers for ranges and colours, so callers can adjust the result without touching other
// effects. Steady effects loop with an emission rate, while one-shot effects have rate 0 and a
// single burst at time 0. In each, the particle cap must cover what can be alive at once.
inline Json Pair(double a, double b) { return Json::array({a, b}); }

inline Json TwoColors(Color a, Color b) {
    return Json{{"mode", "TwoColors"}, {"colorMin", ToJson(a)}, {"colorMax", ToJson(b)}};
}

// Replaces the alpha instead of scaling it, so the alpha of the colour passed in has no effect.
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// The flour pouring out of a tipped box: a narrow stream that falls into the bowl.
inline Json FlourStream(Color flour) {
    // At 90 particles a second living up to 0.6 s, about 54 are alive at once, well under the cap
    // of 90. It does not play on enable, so something has to start it.
    return Json{{"duration", 1},       {"looping", true},
                {"playOnEnable", false}, {"startLifetime", Pair(0.45, 0.6)},
                {"startSpeed", Pair(0.15, 0.3)}, {"startSize", Pair(0.02, 0.04)},
                {"startColor", TwoColors(WithAlpha(flour, 1), WithAlpha(flour * 0.92f, 0.9f))},
                {"gravity", 0.5},      {"emissionRate", 90},
                {"shape", "Cone"},     {"shapeAngle", 6},
                {"shapeRadius", 0.015}, {"maxParticles", 90},
                {"endSize", 1.6},      {"endAlpha", 0.6},
                {"material", "materials/Particle_Flour.mat.json"}};
}

// The puff where the first flour lands.
inline Json FlourPoof(Color flour) {
    // All 26 particles come from the burst, within the cap of 40. The slightly negative gravity
    // lets the puff drift up rather than fall.
    return Json{{"duration", 1},
                {"looping", false},
                {"playOnEnable", false},
                {"startLifetime", Pair(0.6, 1.1)},
                {"startSpeed", Pair(0.1, 0.35)},
                {"startSize", Pair(0.05, 0.1)},
                {"startColor", TwoColors(WithAlpha(flour, 0.9f), Color{1, 0.98f, 0.94f, 0.8f})},
                {"gravity", -0.01},
                {"emissionRate", 0},
                {"bursts", Json::array({Json{{"time", 0}, {"count", 26}}})},
                {"shape", "Sphere"},
                {"shapeRadius", 0.05},
                {"maxParticles", 40},
                {"endSize", 2.4},
                {"endAlpha", 0},
                {"material", "materials/Particle_Flour.mat.json"}};
}

// The soft dust that hangs over the bowl while flour pours.
inline Json FlourDust(Color flour, bool playOnEnable) {
    // The long life makes the dust hang: 14 a second for up to 2.4 s gives about 34 particles at
    // once, under the cap of 80. The caller decides whether it starts by itself.
    return Json{{"duration", 4},
                {"looping", true},
                {"playOnEnable", playOnEnable},
                {"startLifetime", Pair(1.4, 2.4)},
                {"startSpeed", Pair(0.04, 0.14)},
                {"startSize", Pair(0.04, 0.08)},
                {"startColor", TwoColors(WithAlpha(flour, 0.8f), Color{1, 0.98f, 0.93f, 0.7f})},
                {"gravity", -0.004},
                {"emissionRate", 14},
                {"shape", "Cone"},
                {"shapeAngle", 30},
                {"shapeRadius", 0.12},
                {"maxParticles", 80},
                {"endSize", 2.2},
                {"endAlpha", 0},
                {"material", "materials/Particle_Flour.mat.json"}};
}

// A splash of water drops thrown up where something falls in.
inline Json Splash(int count) {
    // `count` sets both the burst and the cap, so the whole splash fits however large it is. No
    // playOnEnable is given, which leaves the start to the particle component's default.
    return Json{{"duration", 1},
                {"looping", false},
                {"startLifetime", Pair(0.35, 0.7)},
                {"startSpeed", Pair(0.5, 1.1)},
                {"startSize", Pair(0.012, 0.028)},
                {"startColor", TwoColors(Color{0.75f, 0.9f, 1, 0.95f}, Color{1, 1, 1, 0.8f})},
                {"gravity", 0.5},
                {"emissionRate", 0},
                {"bursts", Json::array({Json{{"time", 0}, {"count", count}}})},
                {"shape", "Cone"},
                {"shapeAngle", 35},
                {"shapeRadius", 0.03},
                {"maxParticles", count},
                {"endSize", 0.6},
                {"endAlpha", 0},
                {"material", "materials/Particle_Water.mat.json"}};
}

// Droplets and flour flicked off the beaters while the mixer stirs.
inline Json MixingSpray(Color tint, const char* material) {
    // The caller picks tint and material, so the same motion can serve different mixtures. About
    // 18 particles are alive at once (30 a second for up to 0.6 s), under the cap of 40.
    return Json{{"duration", 1},
                {"looping", true},
                {"startLifetime", Pair(0.3, 0.6)},
                {"startSpeed", Pair(0.3, 0.7)},
                {"startSize", Pair(0.01, 0.025)},
                {"startColor", TwoColors(WithAlpha(tint, 0.95f), Color{1, 1, 1, 0.7f})},
                {"gravity", 0.4},
                {"emissionRate", 30},
                {"shape", "Sphere"},
                {"shapeRadius", 0.04},
                {"maxParticles", 40},
                {"endSize", 0.5},
                {"endAlpha", 0},
                {"material", material}};
}

}  // namespace knead::content::bowlfx

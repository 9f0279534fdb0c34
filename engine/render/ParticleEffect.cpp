// Particle emission and simulation.
#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/render/Material.h"
#include "engine/render/RenderWorld.h"

namespace knead {

// Emits particles from a cone or a sphere and moves them step by step, in a pool whose first
// count_ slots are the live ones. Prepare seeds the effect's own random stream once and sizes the
// pool, and it runs before particles are emitted. Simulate first ages and moves the living
// particles and then emits the step's new ones, so a new particle does not move until the next
// call. When an effect that does not loop runs out, emission ends first, and playing_ falls only
// when no live particle is left.
KNEAD_REGISTER_COMPONENT(ParticleEffect);

namespace {
constexpr int kMaxPool = 100000;
constexpr float kGravity = 9.81f;
}  // namespace

void ParticleEffect::OnEnable() {
    GetSceneObject().GetWorld().System<RenderWorld>().Add(this);
    if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() {
    // An effect switched off ends at once, as its object vanishes from view.
    Stop(true);
    if (auto* rw = GetSceneObject().GetWorld().FindSystem<RenderWorld>()) rw->Remove(this);
}

void ParticleEffect::Reflect(Fields& f) {
    f("duration", duration)("looping", looping)("playOnEnable", playOnEnable)(
        "startLifetime", startLifetime)("startSpeed", startSpeed)("startSize", startSize)(
        "startColor", startColor)("gravity", gravity)("emissionRate", emissionRate)(
        "bursts", bursts)("shape", shape)("shapeAngle", shapeAngle)("shapeRadius", shapeRadius)(
        "worldSpace", worldSpace)("maxParticles", maxParticles)("endSize", endSize)(
        "endAlpha", endAlpha)("randomSeed", randomSeed)("material", material);
}

void ParticleEffect::Prepare() {
    if (!seeded_) {
        seeded_ = true;
        // Shared-nothing: the effect draws from its own stream, so particles never disturb the
        // game's random sequence, and a run repeats for a given seed.
        uint64_t seed = randomSeed != 0
                            ? randomSeed
                            : Random::CurrentSeed() * 0x9E3779B97F4A7C15ull + InstanceId();
        rng_.SetSeed(seed);
    }
    // Clamped before the cast, so a negative maxParticles gives an empty pool and not a huge size.
    // A changed limit takes hold at the next Prepare, and a smaller one drops the live particles
    // beyond the new end.
    const size_t want = static_cast<size_t>(std::clamp(maxParticles, 0, kMaxPool));
    if (pool_.size() != want) {
        pool_.resize(want);
        count_ = std::min(count_, static_cast<int>(want));
    }
}

void ParticleEffect::Play() {
    Prepare();
    // A second Play during emission does not restart the cycle. Once emission has ended it does,
    // and particles still alive are kept.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
}

void ParticleEffect::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    // Without clear the live particles stay, and each Simulate call goes on ageing them.
    if (clear) count_ = 0;
}

Mat4 ParticleEffect::SimulationToWorld() const {
    return worldSpace ? Mat4::Identity() : GetTransform().LocalToWorld();
}

// Works whether or not the effect is playing. Colours are taken at the current point of the cycle,
// and the floor on the duration avoids a division by zero.
void ParticleEffect::Emit(int count) {
    Prepare();
    const Mat4& toWorld = GetTransform().LocalToWorld();
    const Quat rotation = GetTransform().Rotation();
    const float d = std::max(duration, 1e-3f);
    for (int i = 0; i < count; ++i) EmitOne(time_ / d, toWorld, rotation);
}

void ParticleEffect::EmitOne(float cycleTime, const Mat4& toWorld, const Quat& rotation) {
    // A full pool drops the new particle rather than replacing a live one.
    if (count_ >= static_cast<int>(pool_.size())) return;
    Vec3 pos, dir;
    if (shape == ParticleShape::Sphere) {
        // An even z with an even angle around it spreads directions evenly over the sphere. The
        // cube root below does the same for the volume: half the radius holds an eighth of it, and
        // 0.125 maps to 0.5.
        float z = 2.0f * rng_.Value() - 1.0f;
        float phi = 2.0f * kPi * rng_.Value();
        float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {s * std::cos(phi), s * std::sin(phi), z};
        pos = dir * (shapeRadius * std::cbrt(rng_.Value()));
    } else {
        float u = std::sqrt(rng_.Value());  // uniform over the disc
        float theta = 2.0f * kPi * rng_.Value();
        Vec3 radial{std::cos(theta), std::sin(theta), 0.0f};
        pos = radial * (shapeRadius * u);
        // With a shapeAngle of 30, a particle from the rim leaves at 30 degrees, one halfway out
        // at 15 and one from the centre straight along z.
        float spread = shapeAngle * kDeg2Rad * u;  // outer edge of the disc spreads the most
        dir = Vec3{radial.x * std::sin(spread), radial.y * std::sin(spread), std::cos(spread)};
    }
    Particle& p = pool_[static_cast<size_t>(count_++)];
    const float speed = startSpeed.Pick(rng_);
    // The floor keeps Simulate from dividing by a zero lifetime.
    p.lifetime = std::max(startLifetime.Pick(rng_), 1e-3f);
    p.startSize = startSize.Pick(rng_);
    p.startColor = startColor.Evaluate(cycleTime, rng_.Value());
    // The matrix places the particle with the object's scale, but the velocity is only rotated, so
    // scale does not change its speed.
    if (worldSpace) {
        p.position = toWorld.MultiplyPoint3x4(pos);
        p.velocity = rotation * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.age = 0;
    p.size = p.startSize;
    p.color = p.startColor;
}

void ParticleEffect::Simulate(float dt) {
    if (dt <= 0) return;
    Prepare();
    const Transform& tr = GetTransform();
    Vec3 g{0, -kGravity * gravity, 0};
    // Local particles keep their velocity in the object's space, so world-down has to be turned
    // into that space first.
    if (!worldSpace) g = tr.InverseTransformDirection(g);

    // The index moves on only past a survivor, because after a removal the slot holds another
    // particle that has not been aged yet.
    for (int i = 0; i < count_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool_[static_cast<size_t>(--count_)];  // the last live particle takes the slot
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        // endSize is a factor on the start size: 2 with an endSize of 0.5 is 2 * 0.75 = 1.5 at
        // half the lifetime. endAlpha works the same way.
        p.size = p.startSize * LerpUnclamped(1.0f, endSize, t);
        p.color = p.startColor;
        p.color.a = p.startColor.a * LerpUnclamped(1.0f, endAlpha, t);
        ++i;
    }

    if (emitting_) {
        const Mat4& toWorld = tr.LocalToWorld();
        const Quat rotation = tr.Rotation();
        const float d = std::max(duration, 1e-3f);
        // time_ can lie beyond the end when the duration was shortened since the last step; the
        // cap keeps the span from going negative.
        float a = std::min(time_, d);
        float remaining = dt;
        // The frame's time is walked cycle by cycle so bursts fire once per cycle they fall in.
        // A float residue left after whole cycles is not a new cycle.
        for (int guard = 0; remaining > 1e-6f && guard < 1000; ++guard) {
            // Reaching the cycle's end lands exactly on it, so the wrap never leaves a sliver.
            const bool wraps = remaining >= d - a;
            // With a duration of 1, a = 0.9 and a step of 0.3, the first pass covers 0.9 to 1 and
            // wraps, and the second covers 0 to 0.2.
            const float span = wraps ? d - a : remaining;
            const float b = wraps ? d : a + span;
            // The window includes its start but not its end, so a burst on the border of two steps
            // fires only in the later one.
            for (const ParticleBurst& burst : bursts)
                if (burst.time >= a && burst.time < b)
                    for (int k = 0; k < burst.count; ++k)
                        EmitOne(burst.time / d, toWorld, rotation);
            // Fractions of a particle carry over: a rate of 10 over 0.0625 seconds adds 0.625,
            // which emits none at first, then reaches 1.25, emits one and leaves 0.25.
            emitDebt_ += emissionRate * span;
            const int n = static_cast<int>(std::floor(emitDebt_));
            emitDebt_ -= static_cast<float>(n);
            for (int k = 0; k < n; ++k) EmitOne(b / d, toWorld, rotation);
            remaining = wraps ? remaining - span : 0.0f;
            a = b;
            if (wraps) {
                if (!looping) {
                    emitting_ = false;
                    break;
                }
                a = 0;
            }
        }
        time_ = a;
    }
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

void FieldCodec<ParticleRange>::Write(Json& j, const ParticleRange& v, FieldContext&) {
    // Equal ends are written as one number, a form Read accepts as well.
    if (v.min == v.max)
        j = FloatForJson(v.min);
    else
        j = Json::array({FloatForJson(v.min), FloatForJson(v.max)});
}

bool FieldCodec<ParticleRange>::Read(const Json& j, ParticleRange& v, FieldContext&) {
    if (j.is_number()) {
        float f = 0;
        if (!FloatFromJson(j.get<double>(), f)) return false;
        v = ParticleRange(f);
        return true;
    }
    if (j.is_array()) {
        float f[2];
        if (!ReadFloats(j, f, 2)) return false;
        v = ParticleRange(f[0], f[1]);
        return true;
    }
    if (j.is_object()) {
        // Starts from the present value so a missing end keeps its own, and works on a copy so a
        // bad number leaves v untouched.
        ParticleRange r = v;
        if (auto it = j.find("min"); it != j.end()) {
            if (!it->is_number() || !FloatFromJson(it->get<double>(), r.min)) return false;
        }
        if (auto it = j.find("max"); it != j.end()) {
            if (!it->is_number() || !FloatFromJson(it->get<double>(), r.max)) return false;
        }
        v = r;
        return true;
    }
    return false;
}

bool FieldCodec<ParticleShape>::Read(const Json& j, ParticleShape& v, FieldContext&) {
    if (j.is_number_integer()) {
        int64_t i = j.get<int64_t>();
        if (i < 0 || i > 1) return false;
        v = static_cast<ParticleShape>(i);
        return true;
    }
    if (!j.is_string()) return false;
    // Names must match exactly, case included; otherwise v keeps its value.
    if (j.get<std::string>() == "Cone")
        v = ParticleShape::Cone;
    else if (j.get<std::string>() == "Sphere")
        v = ParticleShape::Sphere;
    else
        return false;
    return true;
}

}  // namespace knead

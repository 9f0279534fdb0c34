// A particle effect: emission settings, and particles simulated on the CPU (a fixed pool, no
// allocation per frame) for the renderer to draw as camera-facing quads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/render/ColorSource.h"

namespace knead {

class Material;

struct Particle {
    Vec3 position;  // in simulation space (world, or the effect's local space)
    Vec3 velocity;
    Color startColor;
    Color color;  // current colour (start colour with the alpha fade applied)
    float startSize = 0;
    float size = 0;  // current size (start size with the size change applied)
    float age = 0;
    float lifetime = 1;
};

// A number picked uniformly between min and max for each particle.
struct ParticleRange {
    float min = 1, max = 1;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a plain number is a constant
    ParticleRange(float a, float b) : min(a), max(b) {}
    float Pick(RandomStream& rng) const { return min == max ? min : rng.Range(min, max); }
};

// `count` particles at once when the cycle time passes `time` (every cycle when looping).
struct ParticleBurst {
    float time = 0;
    int count = 10;
    void Reflect(Fields& f) { f("time", time)("count", count); }
};

enum class ParticleShape { Cone, Sphere };

class ParticleEffect : public Component {
  public:
    bool IsPassive() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(Fields& f) override;

    // ---- settings ----
    float duration = 5.0f;  // seconds of one cycle
    bool looping = true;
    bool playOnEnable = true;
    ParticleRange startLifetime{1.0f};
    ParticleRange startSpeed{1.0f};
    ParticleRange startSize{0.1f};
    ColorSource startColor;
    float gravity = 0.0f;        // multiples of 9.81 downward (world y)
    float emissionRate = 10.0f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    // Cone: from a disc of shapeRadius around the forward (z) axis, spreading up to shapeAngle
    // degrees outward. Sphere: from inside a ball of shapeRadius, straight outward.
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;
    float shapeRadius = 0.1f;
    bool worldSpace = true;  // particles stay where emitted when the effect moves
    int maxParticles = 200;
    float endSize = 1.0f;     // size at the end of a particle's life, as a multiple of its start
    float endAlpha = 1.0f;    // alpha at the end of life, as a multiple of its start
    uint32_t randomSeed = 0;  // 0: derived from the run's seed and this component
    std::shared_ptr<Material> material;

    // ---- playback ----
    // Starts a cycle from time 0 (no effect while already playing and emitting).
    void Play();
    // Ends emission; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { count_ = 0; }
    // Playing from Play() until Stop(), or until a non-looping cycle has ended and its last
    // particle died.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    bool IsAlive() const { return playing_ || count_ > 0; }
    // Emits this many particles now (as far as the pool allows).
    void Emit(int count);
    // Advances the particles and emission by dt seconds; the render system calls it once a frame.
    void Simulate(float dt);

    float Time() const { return time_; }  // seconds into the current cycle
    int ParticleCount() const { return count_; }
    const Particle* Particles() const { return pool_.data(); }
    // Simulation space to world: identity in world space, else the effect's transform.
    Mat4 SimulationToWorld() const;

  private:
    void Prepare();
    void EmitOne(float cycleTime, const Mat4& toWorld, const Quat& rotation);

    std::vector<Particle> pool_;
    int count_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool seeded_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    RandomStream rng_;
};

// A number, [min, max] or {"min": a, "max": b}.
template <>
struct FieldCodec<ParticleRange> {
    static void Write(Json& j, const ParticleRange& v, FieldContext&);
    static bool Read(const Json& j, ParticleRange& v, FieldContext&);
};

// "Cone" or "Sphere" (or the number).
template <>
struct FieldCodec<ParticleShape> {
    static void Write(Json& j, const ParticleShape& v, FieldContext&) {
        j = v == ParticleShape::Sphere ? "Sphere" : "Cone";
    }
    static bool Read(const Json& j, ParticleShape& v, FieldContext&);
};

}  // namespace knead

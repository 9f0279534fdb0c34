// xoshiro256** seeded through splitmix64; the mappings to ranges are our own so results do not
// depend on the standard library's distributions.
#include "engine/base/Random.h"

namespace knead {

namespace {
// Produces repeatable random bits and maps them to integers and floats. A seed is spread by
// SplitMix into four state words, which Next then advances on each draw. The static Random
// functions share one stream, so each draw shifts what later callers see, and repeating a run
// needs the same seed and the same order of calls.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must be 1..63, since a shift by 64 is undefined.
inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

RandomStream g_shared(20261223);
// Kept separately because the stream cannot give its seed back. It starts equal to the stream's
// seed.
uint64_t g_seed = 20261223;
}  // namespace

void RandomStream::SetSeed(uint64_t seed) {
    uint64_t x = seed;
    // SplitMix advances x, so the words differ and cannot all be zero, a state that xoshiro would
    // never leave.
    for (auto& s : s_) s = SplitMix(x);
}

uint64_t RandomStream::Next() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int RandomStream::Below(int n) {
    if (n <= 0) return 0;
    // Lemire's multiply-shift with rejection: unbiased.
    uint64_t bound = static_cast<uint64_t>(n);
    // For n = 3 the threshold is 1, which rejects r = 0 alone and leaves a count divisible by 3. A
    // rejection costs an extra draw.
    uint64_t threshold = (0x100000000ull - bound) % bound;
    for (;;) {
        uint64_t r = Next() >> 32;
        uint64_t m = r * bound;
        if ((m & 0xFFFFFFFFull) >= threshold) return static_cast<int>(m >> 32);
    }
}

float RandomStream::Value() {
    // 24 random bits over [0, 1].
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

void Random::Seed(uint64_t seed) {
    g_seed = seed;
    g_shared.SetSeed(seed);
}
uint64_t Random::CurrentSeed() { return g_seed; }
int Random::Below(int n) { return g_shared.Below(n); }
// Range(5, 8) gives 5, 6 or 7. An empty range draws nothing.
int Random::Range(int lo, int hi) { return hi <= lo ? lo : lo + g_shared.Below(hi - lo); }
float Random::Range(float lo, float hi) { return lo + (hi - lo) * g_shared.Value(); }
float Random::Value() { return g_shared.Value(); }
uint64_t Random::NextBits() { return g_shared.Next(); }

}  // namespace knead

// Smooth tileable value noise.
#include "lib/NoiseField.h"

#include "engine/base/Random.h"

namespace knead::content {

// Fills a lattice of random values once and then answers queries by blending the four values
// around a point. Lattice wraps its indices, which makes the field repeat, and Fbm layers At at
// doubling frequencies.
NoiseField::NoiseField(uint64_t seed, int periodX, int periodY)
    : px_(periodX < 1 ? 1 : periodX), py_(periodY < 1 ? 1 : periodY) {
    RandomStream random(seed);
    values_.resize(static_cast<size_t>(px_ * py_));
    for (float& v : values_) v = random.Value();
}

float NoiseField::Lattice(int x, int y) const {
    x %= px_;
    y %= py_;
    // The remainder keeps the sign of x, so with a period of 4, x = -1 gives -1 and is moved up to
    // 3.
    if (x < 0) x += px_;
    if (y < 0) y += py_;
    return values_[static_cast<size_t>(y * px_ + x)];
}

float NoiseField::At(float x, float y) const {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Eases the fraction so the slope is zero at cell edges and no creases show: 0.25 becomes
    // 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = Lattice(ix, iy), b = Lattice(ix + 1, iy), c = Lattice(ix, iy + 1),
          d = Lattice(ix + 1, iy + 1);
    return LerpUnclamped(LerpUnclamped(a, b, tx), LerpUnclamped(c, d, tx), ty);
}

float NoiseField::Fbm(float x, float y, int octaves) const {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Octaves scale by 2, so the field still repeats on the base period.
        sum += At(x, y) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        weight *= 0.5f;
    }
    // Dividing by the weights used keeps the range: three octaves total 0.875.
    return sum / total;
}

}  // namespace knead::content

// Stamp and smear cost per pixel touched, against two references measured in the same run: a
// read-modify-write of the same circle rows of the same texture (the memory limit of the work:
// every brush pixel read and written once, a smear's source read too), and a memcpy of the
// brush's contiguous square (the old, looser reference, kept for comparison). The brush and the
// read-modify-write are timed in alternating blocks and compared by their medians, so a busy
// machine slows both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/painting/TextureMorphing.h"

using namespace knead;

namespace {

constexpr int kSize = 512;

std::shared_ptr<Texture> MakeTexture(int size) {
    auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA32, false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel32(x, y, Color32(uint8_t(x), uint8_t(y), 128, 255));
    return t;
}

using Clock = std::chrono::steady_clock;

// Nanoseconds per call of memcpy over `bytes`, measured now.
double MemcpyNanos(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    const int reps = 20000;
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        a[i % bytes] ^= 1;
    }
    auto t1 = Clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}

// The brush circle's chords, as the painting code visits them: row j's pixels [from, to].
struct Chord {
    int j, from, to;
};
std::vector<Chord> CircleRows(float x, float y, float r, int w, int h) {
    std::vector<Chord> rows;
    int i0 = std::max(0, static_cast<int>(std::floor(x - r))), i1 = std::min(w - 1, static_cast<int>(std::floor(x + r)));
    int j0 = std::max(0, static_cast<int>(std::floor(y - r))), j1 = std::min(h - 1, static_cast<int>(std::floor(y + r)));
    for (int j = j0; j <= j1; ++j) {
        float dy = static_cast<float>(j) - y;
        float half2 = r * r - dy * dy;
        if (half2 <= 0) continue;
        float half = std::sqrt(half2);
        int from = std::max(i0, static_cast<int>(std::floor(x - half)));
        int to = std::min(i1, static_cast<int>(std::ceil(x + half)));
        if (from <= to) rows.push_back({j, from, to});
    }
    return rows;
}

// One pass of the least work over those rows: each destination byte read, changed and written
// back, reading a source byte (dx, dy) away when shifting (the shift flips sign every pass, as
// the smear's stroke does).
void RmwPass(Texture& t, const std::vector<Chord>& rows, int dx, int dy, int pass) {
    uint8_t* data = t.Data();
    const size_t stride = static_cast<size_t>(t.Width()) * 4;
    const int sx = (pass & 1) ? -dx : dx, sy = (pass & 1) ? -dy : dy;
    for (const Chord& c : rows) {
        uint8_t* dst = data + static_cast<size_t>(c.j + sy) * stride + static_cast<size_t>(c.from + sx) * 4;
        const uint8_t* src = data + static_cast<size_t>(c.j) * stride + static_cast<size_t>(c.from) * 4;
        const size_t n = static_cast<size_t>(c.to - c.from + 1) * 4;
        if (sx == 0 && sy == 0) {
            for (size_t k = 0; k < n; ++k) dst[k] = static_cast<uint8_t>(dst[k] + 1);
        } else {
            for (size_t k = 0; k < n; ++k) dst[k] = static_cast<uint8_t>(dst[k] + (src[k] >> 4));
        }
    }
    benchmark::ClobberMemory();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Nanoseconds per call of `brush` and per pass of the read-modify-write, on the same texture,
// timed in alternating blocks: the medians of the blocks.
template <class Brush>
void Interleaved(Texture& t, const std::vector<Chord>& rows, int dx, int dy, Brush brush, double& brushNs,
                 double& rmwNs) {
    const int blocks = 101, calls = 200;
    std::vector<double> a, b;
    int pass = 0;
    for (int k = 0; k < blocks; ++k) {
        auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) {
            brush();
            benchmark::ClobberMemory();
        }
        auto t1 = Clock::now();
        for (int i = 0; i < calls; ++i) RmwPass(t, rows, dx, dy, pass++);
        auto t2 = Clock::now();
        a.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / calls);
        b.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / calls);
    }
    brushNs = Median(a);
    rmwNs = Median(b);
}

template <class Brush>
void Report(benchmark::State& state, Texture& t, int radius, int dx, int dy, Brush brush) {
    const std::vector<Chord> rows = CircleRows(kSize * 0.5f, kSize * 0.5f, static_cast<float>(radius), kSize, kSize);
    double circle = 0;
    for (const Chord& c : rows) circle += c.to - c.from + 1;
    double brushNs = 0, rmwNs = 0;
    Interleaved(t, rows, dx, dy, brush, brushNs, rmwNs);
    int side = 2 * radius + 1;
    double square = static_cast<double>(side) * side;
    double memcpyNs = MemcpyNanos(static_cast<size_t>(square) * 4);
    state.counters["pixels"] = circle;
    state.counters["ns/pixel"] = brushNs / circle;
    state.counters["rmw_ns/pixel"] = rmwNs / circle;
    state.counters["ratio_vs_rmw"] = brushNs / rmwNs;
    state.counters["ratio_vs_memcpy"] = brushNs / memcpyNs;
}

void BM_TextureStamp(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    TextureMorphing surface;
    surface.Txture = MakeTexture(kSize);
    surface.w = surface.h = kSize;
    float power = 0.3f;
    auto stamp = [&] {
        surface.InsertPixels({0.5f, 0.5f}, static_cast<float>(radius), Color(0.9f, 0.2f, 0.1f, 1), power);
    };
    for (auto _ : state) {
        stamp();
        benchmark::ClobberMemory();
    }
    Report(state, *surface.Txture, radius, 0, 0, stamp);
}
BENCHMARK(BM_TextureStamp)->Arg(4)->Arg(16)->Arg(64);

void BM_TextureSmear(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    TextureMorphing surface;
    surface.Txture = MakeTexture(kSize);
    surface.w = surface.h = kSize;
    float sign = 1;
    auto smear = [&] {
        surface.Morph({kSize * 0.5f, kSize * 0.5f}, {3 * sign, 2 * sign}, 0.4f, static_cast<float>(radius));
        sign = -sign;
    };
    for (auto _ : state) {
        smear();
        benchmark::ClobberMemory();
    }
    Report(state, *surface.Txture, radius, 3, 2, smear);
}
BENCHMARK(BM_TextureSmear)->Arg(4)->Arg(16)->Arg(64);

}  // namespace

// Stamp and smear cost per pixel touched, against a memcpy of the same bytes in the same run
// (the least any code that touches those pixels can cost).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "game/painting/TextureMorphing.h"

using namespace knead;

namespace {

std::shared_ptr<Texture> MakeTexture(int size) {
    auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA32, false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel32(x, y, Color32(uint8_t(x), uint8_t(y), 128, 255));
    return t;
}

// Nanoseconds per call of memcpy over `bytes`, measured now.
double MemcpyNanos(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    const int reps = 20000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        a[i % bytes] ^= 1;
    }
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}

void Report(benchmark::State& state, double nanosPerCall, int radius) {
    int side = 2 * radius + 1;
    double pixels = static_cast<double>(side) * side;
    double memcpyNs = MemcpyNanos(static_cast<size_t>(pixels) * 4);
    state.counters["pixels"] = pixels;
    state.counters["ns/pixel"] = nanosPerCall / pixels;
    state.counters["memcpy_ns/pixel"] = memcpyNs / pixels;
    state.counters["ratio_vs_memcpy"] = nanosPerCall / memcpyNs;
}

void BM_TextureStamp(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    TextureMorphing surface;
    surface.Txture = MakeTexture(512);
    surface.w = surface.h = 512;
    float power = 0.3f;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        surface.InsertPixels({0.5f, 0.5f}, static_cast<float>(radius), Color(0.9f, 0.2f, 0.1f, 1), power);
        benchmark::ClobberMemory();
    }
    auto t1 = std::chrono::steady_clock::now();
    Report(state, std::chrono::duration<double, std::nano>(t1 - t0).count() / state.iterations(), radius);
}
BENCHMARK(BM_TextureStamp)->Arg(4)->Arg(16)->Arg(64);

void BM_TextureSmear(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    TextureMorphing surface;
    surface.Txture = MakeTexture(512);
    surface.w = surface.h = 512;
    float sign = 1;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        surface.Morph({256, 256}, {3 * sign, 2 * sign}, 0.4f, static_cast<float>(radius));
        sign = -sign;
        benchmark::ClobberMemory();
    }
    auto t1 = std::chrono::steady_clock::now();
    Report(state, std::chrono::duration<double, std::nano>(t1 - t0).count() / state.iterations(), radius);
}
BENCHMARK(BM_TextureSmear)->Arg(4)->Arg(16)->Arg(64);

}  // namespace

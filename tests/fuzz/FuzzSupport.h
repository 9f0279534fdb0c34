// Shared set-up of the fuzz targets: a quiet log, a scratch folder, inputs as text or files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"

namespace knead::fuzz {

// Logging every rejected input would drown the fuzzer's own output (and slow it down).
inline void Quiet() { Log::SetQuiet(true); }

// One folder per fuzzing process, made on first use and left for the system's temp cleaning.
inline const std::string& Scratch() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/knead-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Writes the input to `path` (replacing it) for loaders that only read files.
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace knead::fuzz

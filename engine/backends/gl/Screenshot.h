// Reading the drawn frame back from GL and writing it as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace knead {

class Screenshot {
public:
    // The default framebuffer's pixels (resolved first when it is multisampled), as RGBA rows
    // from the top of the picture down, alpha forced opaque. Call before swapping buffers.
    static bool ReadFramebuffer(int width, int height, std::vector<uint8_t>& rgbaTopDown);
    // Writes RGBA rows (top row first) as a PNG; false with a message on failure.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaTopDown,
                         std::string& error);
    // The two together.
    static bool Capture(const std::string& path, int width, int height, std::string& error);
};

}  // namespace knead

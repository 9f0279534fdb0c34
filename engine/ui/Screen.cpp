// The process-wide screen size.
#include "engine/ui/Screen.h"

#include <algorithm>

namespace knead {

namespace {
// Both dimensions are read through Screen and changed only by SetSize, which keeps each at one or
// more, so a 0 by 600 window reads as 1 by 600.
int g_width = 1080;
int g_height = 1920;
}  // namespace

int Screen::Width() {
    return g_width;
}
int Screen::Height() {
    return g_height;
}
Vec2 Screen::Size() {
    return {static_cast<float>(g_width), static_cast<float>(g_height)};
}

void Screen::SetSize(int width, int height) {
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}

void Screen::Reset() {
    SetSize(1080, 1920);
}

}  // namespace knead

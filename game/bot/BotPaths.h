// Scene paths of the interface elements the bot presses, as the content generator names them.
#pragma once

namespace knead::botpath {

inline constexpr const char* kStartButton = "Canvas/StartWindow/StartButton";

}  // namespace knead::botpath

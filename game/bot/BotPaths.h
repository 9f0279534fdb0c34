// Scene paths of the interface elements the bot presses, as the content generator names them.
#pragma once

namespace knead::botpath {

inline constexpr const char* kStartButton = "Canvas/StartWindow/StartButton";
inline constexpr const char* kFlourChoice = "Canvas/FlourChoice";
// Card_1 … Card_3 below it, in offer order.
inline constexpr const char* kFlourCardPrefix = "Canvas/FlourChoice/Sheet/Card_";
inline constexpr const char* kFillingChoice = "Canvas/FillingChoice";
inline constexpr const char* kFillingCardPrefix = "Canvas/FillingChoice/Sheet/Card_";

}  // namespace knead::botpath

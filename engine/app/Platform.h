// Which kind of device the runtime was built for, as compile-time answers.
#pragma once

namespace knead {

// True only in builds for Android phones, where the Java bridge reaches the platform services.
constexpr bool IsAndroidPlatform() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

}  // namespace knead

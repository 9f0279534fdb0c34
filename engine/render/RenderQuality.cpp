// The quality levels and the devices' defaults.
#include "engine/render/RenderQuality.h"

namespace knead {

QualitySettings QualityFor(QualityLevel level) {
    QualitySettings q;
    switch (level) {
    case QualityLevel::Low:
        q.renderScale = 0.75f;
        q.msaaSamples = 0;
        q.shadowMapSize = 1024;
        break;
    case QualityLevel::Medium:
        q.renderScale = 1.0f;
        q.msaaSamples = 0;
        q.shadowMapSize = 1024;
        break;
    case QualityLevel::High:
        q.renderScale = 1.0f;
        q.msaaSamples = 4;
        q.shadowMapSize = 2048;
        break;
    }
    q.shadowRefreshOnChange = true;
    return q;
}

const char* QualityName(QualityLevel level) {
    switch (level) {
    case QualityLevel::Low: return "low";
    case QualityLevel::Medium: return "medium";
    case QualityLevel::High: return "high";
    }
    return "medium";
}

bool ParseQuality(const std::string& name, QualityLevel& out) {
    for (QualityLevel l : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        if (name == QualityName(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

DeviceKind ThisDevice() {
#if defined(__ANDROID__)
    return DeviceKind::Phone;
#elif defined(__EMSCRIPTEN__)
    return DeviceKind::Browser;
#else
    return DeviceKind::Desktop;
#endif
}

QualityLevel DefaultQuality(DeviceKind device) {
    // A phone's and a browser's renderer has the frame budget of a desktop's at a part of the
    // pixels: fewer pixels and a smaller shadow map there.
    return device == DeviceKind::Desktop ? QualityLevel::Medium : QualityLevel::Low;
}

}  // namespace knead

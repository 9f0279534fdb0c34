// Rendering quality: the three levels, what each sets, and each kind of device's default.
#pragma once

#include <string>

namespace knead {

enum class QualityLevel { Low, Medium, High };

// What a level sets in the renderer.
struct QualitySettings {
    float renderScale = 1.0f;  // the 3D scene's resolution as a part of the drawable's (UI stays sharp)
    int msaaSamples = 0;       // 0: no multisampling
    int shadowMapSize = 2048;  // texels a side
    // Redraw the shadow map only when a caster, the light or the camera moved; otherwise
    // every frame.
    bool shadowRefreshOnChange = true;
    bool shadows = true;  // the shadow pass at all (adaptive quality's last step turns it off)
};

QualitySettings QualityFor(QualityLevel level);
// "low", "medium", "high".
const char* QualityName(QualityLevel level);
// True with `out` set for one of the names above.
bool ParseQuality(const std::string& name, QualityLevel& out);

enum class DeviceKind { Desktop, Phone, Browser };
// The kind of device this build runs on.
DeviceKind ThisDevice();
// The level a device starts with: desktop medium, phone and browser low.
QualityLevel DefaultQuality(DeviceKind device);

}  // namespace knead

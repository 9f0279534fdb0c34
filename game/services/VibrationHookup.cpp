// Wires the haptics driver to the host app: the Java bridge from the native library's load hook,
// and the driver's one-time discovery once the app has loaded.
#include "engine/app/AppHooks.h"
#include "game/services/VibrationTool.h"

namespace knead {

namespace {
void OnJavaBridge(JavaBridge& bridge) {
    VibrationTool::SetBridge(&bridge);
    // Only a Java host loads the native library, and it is one with the Android services (a
    // desktop JVM playing that part in tests too).
    VibrationTool::SetAndroid(true);
}

void AfterAppLoaded() { VibrationTool::InitializeOnLoad(); }

const AppHookRegistration kVibrationHookup(&OnJavaBridge, &AfterAppLoaded);
}  // namespace

}  // namespace knead

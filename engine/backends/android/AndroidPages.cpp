// The Android page opener, installed as the platform's page opener once the app has loaded.
#include "engine/backends/android/AndroidPages.h"

#include "engine/app/AppHooks.h"
#include "engine/app/JavaBridge.h"
#include "engine/services/UrlOpener.h"

namespace knead {

bool OpenPageInActivity(JavaBridge& bridge, const std::string& rel, std::string& problem) {
    try {
        JavaLocalRef host(bridge, bridge.FindClass("com/knead/game/KneadActivity"));
        if (bridge.CallStaticBooleanMethod(host.Get(), "openBundledPage", "(Ljava/lang/String;)Z",
                                           {JavaArg::String(rel)}))
            return true;
        problem = "no activity to show the page from";
    } catch (const JavaException& e) {
        problem = e.ClassName() + ": " + e.Message();
    }
    return false;
}

#if defined(__ANDROID__)
namespace {
const AppHookRegistration kPageOpener(nullptr, [] {
    SetPlatformPageOpener([](const std::string& rel, std::string& problem) {
        JavaBridge* bridge = InstalledJavaBridge();
        if (!bridge) {
            problem = "the Java bridge is not installed";
            return false;
        }
        return OpenPageInActivity(*bridge, rel, problem);
    });
});
}  // namespace
#endif

}  // namespace knead

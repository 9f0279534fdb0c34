// The start-up hook registry.
#include "engine/app/AppHooks.h"

#include <vector>

namespace knead {

namespace {
// Keeps two lists of function pointers and the state that says whether each moment has come, in
// one function-local registry. A registration is stored first, then run at once if the bridge is
// set or loading is done. Installing a bridge again runs the bridge hooks again.
struct Registry {
    std::vector<JavaBridgeHook> bridgeHooks;
    std::vector<AfterLoadHook> afterLoadHooks;
    JavaBridge* bridge = nullptr;
    bool loaded = false;
};

// Made on first use, so registrations from any static initialiser find it.
Registry& Hooks() {
    static Registry registry;
    return registry;
}
}  // namespace

AppHookRegistration::AppHookRegistration(JavaBridgeHook onBridge, AfterLoadHook afterLoad) {
    Registry& r = Hooks();
    if (onBridge) {
        r.bridgeHooks.push_back(onBridge);
        if (r.bridge) onBridge(*r.bridge);
    }
    if (afterLoad) {
        r.afterLoadHooks.push_back(afterLoad);
        if (r.loaded) afterLoad();
    }
}

void InstallJavaBridge(JavaBridge* bridge) {
    Registry& r = Hooks();
    r.bridge = bridge;
    if (!bridge) return;
    for (JavaBridgeHook hook : r.bridgeHooks) hook(*bridge);
}

JavaBridge* InstalledJavaBridge() { return Hooks().bridge; }

bool RunAfterLoadHooks() {
    Registry& r = Hooks();
    if (r.loaded) return false;
    // Set before the loop, so a hook that calls back in here gets false instead of starting the
    // hooks again.
    r.loaded = true;
    for (AfterLoadHook hook : r.afterLoadHooks) hook();
    return true;
}

}  // namespace knead

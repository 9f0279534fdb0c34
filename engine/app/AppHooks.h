// Start-up hooks between the host platform's entry points and the code that needs them: the
// Java bridge, once the native library is loaded, and the after-load hooks, once the app is up.
#pragma once

namespace knead {

class JavaBridge;

using JavaBridgeHook = void (*)(JavaBridge& bridge);
using AfterLoadHook = void (*)();

// Registers a pair of hooks (either may be null), normally from a static initialiser. A hook
// registered after its moment has passed runs at once.
struct AppHookRegistration {
    AppHookRegistration(JavaBridgeHook onBridge, AfterLoadHook afterLoad);
};

// Called by the native library's load hook with the bridge it made (kept for the process's
// life); runs every bridge hook.
void InstallJavaBridge(JavaBridge* bridge);
JavaBridge* InstalledJavaBridge();

// Called by the host once the app has loaded; the first call runs the after-load hooks and
// returns true, later calls (a re-created activity) do nothing and return false.
bool RunAfterLoadHooks();

}  // namespace knead

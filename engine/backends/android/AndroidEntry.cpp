// The native library's entry points on Android: the load hook builds the process's JNI bridge,
// and the host activity reports when the app has loaded.
#if defined(KNEAD_HAVE_JNI) || defined(__ANDROID__)

#include <jni.h>

#include "engine/app/AppHooks.h"
#include "engine/backends/android/JniJavaBridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    // Lives as long as the library: the bridge hooks keep pointers to it. It looks up the
    // calling thread's env at each call, so it serves whichever Java thread runs the game.
    static knead::JniJavaBridge bridge(vm);
    knead::InstallJavaBridge(&bridge);
    return JNI_VERSION_1_6;
}

// com.knead.game.KneadActivity.nativeOnAppLoaded(), called from the activity's onCreate.
extern "C" JNIEXPORT void JNICALL Java_com_knead_game_KneadActivity_nativeOnAppLoaded(JNIEnv* /*env*/,
                                                                                     jclass /*cls*/) {
    knead::RunAfterLoadHooks();
}

#endif

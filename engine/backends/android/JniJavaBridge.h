// The Java bridge on JNI: the one used on Android, and by the JVM tests on a desktop JDK.
#pragma once

#include <jni.h>

#include "engine/app/JavaBridge.h"

namespace knead {

// Works on the calling thread's JNIEnv. Every local reference it makes for a call (argument
// arrays and strings, the receiver's class, a thrown exception) is deleted before the call
// returns or throws; references it hands out are counted until the caller releases them.
class JniJavaBridge : public JavaBridge {
public:
    // Uses this env; every call must then come from the env's thread.
    explicit JniJavaBridge(JNIEnv* env);
    // Looks up the calling thread's env at each call, attaching the thread when it is not yet.
    explicit JniJavaBridge(JavaVM* vm);

    JavaRef FindClass(const char* className) override;
    std::int32_t GetStaticIntField(JavaRef cls, const char* name) override;
    JavaRef GetStaticObjectField(JavaRef cls, const char* name, const char* signature) override;

    void CallVoidMethod(JavaRef object, const char* name, const char* signature,
                        JavaArgs args) override;
    bool CallBooleanMethod(JavaRef object, const char* name, const char* signature,
                           JavaArgs args) override;
    std::int32_t CallIntMethod(JavaRef object, const char* name, const char* signature,
                               JavaArgs args) override;
    JavaRef CallObjectMethod(JavaRef object, const char* name, const char* signature,
                             JavaArgs args) override;

    void CallStaticVoidMethod(JavaRef cls, const char* name, const char* signature,
                              JavaArgs args) override;
    bool CallStaticBooleanMethod(JavaRef cls, const char* name, const char* signature,
                                 JavaArgs args) override;
    std::int32_t CallStaticIntMethod(JavaRef cls, const char* name, const char* signature,
                                     JavaArgs args) override;
    JavaRef CallStaticObjectMethod(JavaRef cls, const char* name, const char* signature,
                                   JavaArgs args) override;

    JavaRef NewGlobalRef(JavaRef ref) override;
    void DeleteGlobalRef(JavaRef ref) override;
    void DeleteLocalRef(JavaRef ref) override;

    // References handed out and not yet released (tests check these return to zero).
    int LiveLocalRefs() const { return liveLocals_; }
    int LiveGlobalRefs() const { return liveGlobals_; }

    static JavaRef Wrap(jobject object) { return {reinterpret_cast<std::uintptr_t>(object)}; }
    static jobject Unwrap(JavaRef ref) { return reinterpret_cast<jobject>(ref.handle); }

private:
    JNIEnv* Env();
    JavaRef Handed(jobject local);

    JNIEnv* env_ = nullptr;
    JavaVM* vm_ = nullptr;
    int liveLocals_ = 0;
    int liveGlobals_ = 0;
};

}  // namespace knead

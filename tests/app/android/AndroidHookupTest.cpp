// The Android hook-up in a real JVM: the host activity loads the real libknead.so, whose load
// hook installs the JNI bridge; the activity's creation initialises the haptics driver once;
// a vibration request then reaches the stand-in vibrator. The JVM and the library are this
// process's own (one JVM per process), so this test has an executable of its own.
#include <gtest/gtest.h>

#if defined(KNEAD_HAVE_JNI) && defined(KNEAD_ANDROID_LIB)

#include <dlfcn.h>
#include <jni.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace {

JNIEnv* StartJvm(std::string& problem) {
    void* library = nullptr;
    for (const char* rel : {"/lib/server/libjvm.so", "/jre/lib/amd64/server/libjvm.so"}) {
        library = dlopen((std::string(KNEAD_JNI_TEST_JAVA_HOME) + rel).c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (library) break;
    }
    if (!library) {
        problem = std::string("no libjvm.so in ") + KNEAD_JNI_TEST_JAVA_HOME;
        return nullptr;
    }
    using CreateVm = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateVm>(dlsym(library, "JNI_CreateJavaVM"));
    if (!create) {
        problem = "libjvm.so has no JNI_CreateJavaVM";
        return nullptr;
    }
    std::string classPath = std::string("-Djava.class.path=") + KNEAD_JNI_TEST_CLASSES;
    std::string libraryPath = std::string("-Djava.library.path=") + KNEAD_ANDROID_LIB_DIR;
    std::string checks = "-Xcheck:jni";
    std::string noSignals = "-Xrs";
    JavaVMOption options[] = {{classPath.data(), nullptr}, {libraryPath.data(), nullptr},
                              {checks.data(), nullptr}, {noSignals.data(), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(std::size(options));
    args.options = options;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        problem = "JNI_CreateJavaVM failed";
        return nullptr;
    }
    return env;
}

class Java {
public:
    explicit Java(JNIEnv* env) : env_(env) {}

    void Static(const char* cls, const char* name, const char* sig, ...) {
        jclass c = env_->FindClass(cls);
        Check(name);
        va_list args;
        va_start(args, sig);
        env_->CallStaticVoidMethodV(c, env_->GetStaticMethodID(c, name, sig), args);
        va_end(args);
        Check(name);
        env_->DeleteLocalRef(c);
    }

    std::string TakeCalls() {
        jclass c = env_->FindClass("com/knead/standin/Recorder");
        auto text = static_cast<jstring>(
            env_->CallStaticObjectMethod(c, env_->GetStaticMethodID(c, "takeCalls", "()Ljava/lang/String;")));
        Check("takeCalls");
        const char* chars = env_->GetStringUTFChars(text, nullptr);
        std::string out(chars);
        env_->ReleaseStringUTFChars(text, chars);
        env_->DeleteLocalRef(text);
        env_->DeleteLocalRef(c);
        return out;
    }

private:
    void Check(const char* what) {
        if (env_->ExceptionCheck()) {
            env_->ExceptionDescribe();
            env_->ExceptionClear();
            ADD_FAILURE() << "Java exception in " << what;
        }
    }
    JNIEnv* env_;
};

}  // namespace

TEST(AndroidHookup, LoadedLibraryDrivesTheVibratorOfTheActivity) {
    std::string problem;
    JNIEnv* env = StartJvm(problem);
    if (!env) GTEST_SKIP() << problem;
    Java java(env);
    java.Static("com/knead/standin/Recorder", "configure", "(IZZZI)V", 29, JNI_TRUE, JNI_TRUE, JNI_TRUE, -1);

    // The first activity: its class loads libknead (JNI_OnLoad installs the bridge), and its
    // creation tells the library the app is up, so the driver learns the device at once.
    java.Static("com/knead/standin/Recorder", "startHost", "()V");
    EXPECT_EQ(java.TakeCalls(), "getSystemService(vibrator)");

    // A request from the library's own driver reaches the stand-in vibrator as Android calls.
    void* lib = dlopen(KNEAD_ANDROID_LIB, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << "the JVM did not load " << KNEAD_ANDROID_LIB;
    using Vibrate = void (*)(std::int64_t, int, bool);
    auto vibrate = reinterpret_cast<Vibrate>(dlsym(lib, "_ZN5knead13VibrationTool7VibrateElib"));
    ASSERT_NE(vibrate, nullptr) << "VibrationTool::Vibrate(int64_t, int, bool) is not in the library";
    vibrate(33, -1, false);
    EXPECT_EQ(java.TakeCalls(), "createOneShot(33, 255)\nvibrate(oneShot(33, 255))");

    // A re-created activity does not initialise the driver again.
    java.Static("com/knead/standin/Recorder", "stopHost", "()V");
    java.Static("com/knead/standin/Recorder", "startHost", "()V");
    EXPECT_EQ(java.TakeCalls(), "");
    dlclose(lib);
}

#else

TEST(AndroidHookup, NeedsAJdk) { GTEST_SKIP() << "no JDK (javac and jni.h) was found when the build was configured"; }

#endif

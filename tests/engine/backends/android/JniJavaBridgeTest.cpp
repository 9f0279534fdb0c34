// Runs the JNI bridge and the haptics driver in a real JVM against stand-in Android classes.
//
// The JVM comes from the JDK found at configure time, loaded with dlopen so nothing links
// against it; only one JVM can exist per process, so every case here shares it. The stand-ins
// (tests/engine/backends/android/java) record each call that reaches Java, and keep weak references to
// every object native code handed over or got back: after a forced collection those are gone
// unless a JNI reference still holds them, which is how the tests see leaked references.
#include <gtest/gtest.h>

#if defined(KNEAD_HAVE_JNI) && defined(KNEAD_JNI_TEST_CLASSES)

#include <dlfcn.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/backends/android/AndroidPages.h"
#include "engine/backends/android/JniJavaBridge.h"
#include "game/services/VibrationTool.h"

namespace knead {
namespace {

// Drives JniJavaBridge and, on top of it, VibrationTool through real JNI calls, and compares what
// Java recorded with what the native side asked for. Jvm starts the machine once, StandIns sets up
// the Java side and reads it back with its own JNI calls, and JvmTest gives each case a new bridge
// and a reset driver. A request runs from VibrationTool through the bridge to the Java classes,
// whose call log comes back as text. TearDown then checks for leaked references, pending
// exceptions and JVM warnings, so those checks apply to each case. This mutex guards the captured
// output, which the JVM may write from threads of its own.
std::mutex gOutputMutex;
// One entry per print call of the JVM, which need not be a whole line. Read and change it only
// with gOutputMutex held.
std::vector<std::string> gJvmOutput;

// The JVM's own console output (including -Xcheck:jni complaints) comes through here.
extern "C" jint JNICALL CaptureJvmOutput(FILE* stream, const char* format, va_list args) {
    // Longer messages are cut to fit; the return value is still the full length, as with vfprintf.
    char buffer[4096];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // The text is passed on to its stream, so it stays visible on the console as well as being
    // captured.
    std::fputs(buffer, stream ? stream : stderr);
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gJvmOutput.emplace_back(buffer);
    return n;
}

// Returns copies, so the lock is released before the caller compares or prints them.
std::vector<std::string> JvmWarnings() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    std::vector<std::string> out;
    for (const std::string& line : gJvmOutput)
        if (line.find("WARNING") != std::string::npos) out.push_back(line);
    return out;
}

// Run before each test, so that a warning counts only against the test that caused it.
void ClearJvmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gJvmOutput.clear();
}

// The process's one JVM, started on first use on the test thread and never destroyed.
class Jvm {
public:
    // The static local runs the constructor once, on the first call. A failed start is remembered
    // too: later tests get the same object with its problem text instead of trying again.
    static Jvm& Get() {
        static Jvm jvm;
        return jvm;
    }

    bool found = false;  // a JDK's libjvm was there to load
    // Valid only on the thread that created the JVM, as a JNIEnv belongs to one thread. It stays
    // null if the JVM did not start.
    JNIEnv* env = nullptr;
    std::string problem;

private:
    Jvm() {
        // The JDK chosen at configure time is tried first, then JAVA_HOME if it is set.
        std::vector<std::string> homes = {KNEAD_JNI_TEST_JAVA_HOME};
        if (const char* home = std::getenv("JAVA_HOME")) homes.emplace_back(home);
        void* library = nullptr;
        for (const std::string& home : homes) {
            // The first path is the layout of newer JDKs, the second that of a JDK 8 with its
            // inner jre directory on amd64.
            for (const char* rel : {"/lib/server/libjvm.so", "/jre/lib/amd64/server/libjvm.so"}) {
                library = dlopen((home + rel).c_str(), RTLD_NOW | RTLD_GLOBAL);
                if (library) break;
            }
            if (library) break;
        }
        if (!library) {
            problem = "no libjvm.so in the JDK at " + homes.front();
            return;
        }
        // Set before the JVM is created, so SetUp can tell a machine without a JDK, where it
        // skips, from a JDK whose JVM fails to start, where it fails.
        found = true;
        using CreateVm = jint (*)(JavaVM**, void**, void*);
        auto create = reinterpret_cast<CreateVm>(dlsym(library, "JNI_CreateJavaVM"));
        if (!create) {
            problem = "libjvm.so has no JNI_CreateJavaVM";
            return;
        }
        std::string classPath = std::string("-Djava.class.path=") + KNEAD_JNI_TEST_CLASSES;
        std::string checks = "-Xcheck:jni";
        // -Xrs reduces the JVM's use of operating system signals, leaving termination signals to
        // the test process.
        std::string noSignals = "-Xrs";
        std::string hook = "vfprintf";
        // JNI takes the option text as a non-const char*, so the strings are writable locals, and
        // they have to live until create returns. The vfprintf option carries its function in the
        // second field.
        JavaVMOption options[] = {
            {classPath.data(), nullptr},
            {checks.data(), nullptr},
            {noSignals.data(), nullptr},
            {hook.data(), reinterpret_cast<void*>(&CaptureJvmOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        // An option the JVM does not know makes creation fail, instead of leaving the tests
        // running without it.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        jint status = create(&vm, reinterpret_cast<void**>(&env), &args);
        if (status != JNI_OK) {
            // Null is what SetUp tests for, whatever create may have written there.
            env = nullptr;
            problem = "JNI_CreateJavaVM failed with " + std::to_string(status);
        }
    }
};

// Class names use slashes, the form FindClass expects. Recorder holds the simulated device and the
// call log; Echo has methods and fields for trying out the bridge.
constexpr const char* kRecorder = "com/knead/standin/Recorder";
constexpr const char* kEcho = "com/knead/standin/Echo";

// Raw JNI on the stand-ins, independent of the bridge under test; it releases what it makes.
class StandIns {
public:
    explicit StandIns(JNIEnv* env) : env_(env) {}

    // The argument order has to follow the signature (IZZZI): the call goes through C varargs,
    // where the compiler checks neither the types nor the count.
    void Configure(int sdk, bool service, bool vibrator, bool amplitude, int defaultAmplitude) {
        CallStatic(kRecorder, "configure", "(IZZZI)V", sdk, service ? JNI_TRUE : JNI_FALSE,
                   vibrator ? JNI_TRUE : JNI_FALSE, amplitude ? JNI_TRUE : JNI_FALSE,
                   defaultAmplitude);
    }

    // A text makes the next service lookups throw with that message; null stores a Java null in
    // the field and so ends the failure.
    void FailGetSystemService(const char* message) {
        jclass cls = Find(kRecorder);
        jfieldID field = env_->GetStaticFieldID(cls, "failGetSystemService", "Ljava/lang/String;");
        jstring text = message ? env_->NewStringUTF(message) : nullptr;
        env_->SetStaticObjectField(cls, field, text);
        if (text) env_->DeleteLocalRef(text);
        // The test thread does not return to Java, which would free local references by itself, so
        // each method here deletes the ones it made.
        env_->DeleteLocalRef(cls);
        Check("failGetSystemService");
    }

    std::string TakeCalls() {
        jclass cls = Find(kRecorder);
        jmethodID method = env_->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env_->CallStaticObjectMethod(cls, method));
        // Checked before the string is read, as most JNI functions may not be called while an
        // exception is pending.
        Check("takeCalls");
        std::string out = Text(text);
        env_->DeleteLocalRef(text);
        env_->DeleteLocalRef(cls);
        return out;
    }

    int LiveWatched() {
        jclass cls = Find(kRecorder);
        jint live =
            env_->CallStaticIntMethod(cls, env_->GetStaticMethodID(cls, "liveWatched", "()I"));
        Check("liveWatched");
        env_->DeleteLocalRef(cls);
        return live;
    }

    void ForgetWatched() { CallStatic(kRecorder, "forgetWatched", "()V"); }
    void StartHost() { CallStatic(kRecorder, "startHost", "()V"); }
    void StopHost() { CallStatic(kRecorder, "stopHost", "()V"); }

    // Looks up the class by the driver's own constant, so the test and the driver read the same
    // host class.
    bool HostHasActivity() {
        jclass cls = Find(VibrationTool::hostActivityClass);
        jfieldID field = env_->GetStaticFieldID(cls, "currentActivity", "Landroid/app/Activity;");
        jobject activity = env_->GetStaticObjectField(cls, field);
        Check("currentActivity");
        bool present = activity != nullptr;
        if (activity) env_->DeleteLocalRef(activity);
        env_->DeleteLocalRef(cls);
        return present;
    }

    int StaticInt(const char* className, const char* name) {
        jclass cls = Find(className);
        jint value = env_->GetStaticIntField(cls, env_->GetStaticFieldID(cls, name, "I"));
        Check(name);
        env_->DeleteLocalRef(cls);
        return value;
    }

    std::string Text(jstring text) {
        // Keeps a null reference apart from an empty string, which gives "".
        if (!text) return "<null>";
        const char* chars = env_->GetStringUTFChars(text, nullptr);
        // The characters belong to the JVM until they are released, so they are copied first.
        std::string out(chars);
        env_->ReleaseStringUTFChars(text, chars);
        return out;
    }

private:
    jclass Find(const char* name) {
        jclass cls = env_->FindClass(name);
        Check(name);
        return cls;
    }

    // Prints the Java stack trace, clears the exception so that later JNI calls are legal, and
    // records a failure without leaving the test.
    void Check(const char* what) {
        if (env_->ExceptionCheck()) {
            env_->ExceptionDescribe();
            env_->ExceptionClear();
            ADD_FAILURE() << "Java exception in the test's own call " << what;
        }
    }

    template <class... Args>
    void CallStatic(const char* className, const char* name, const char* sig, Args... args) {
        jclass cls = Find(className);
        jmethodID method = env_->GetStaticMethodID(cls, name, sig);
        // A wrong name or signature leaves a pending NoSuchMethodError, which has to be dealt with
        // before the call below.
        Check(name);
        env_->CallStaticVoidMethod(cls, method, args...);
        Check(name);
        env_->DeleteLocalRef(cls);
    }

    JNIEnv* env_;
};

// Sets up a device with API level 29, a vibrator and amplitude control, and a running host
// activity; a test that needs another device calls Configure again. The tests share the JVM, so
// Java static state lasts from one to the next unless SetUp resets it.
class JvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        Jvm& jvm = Jvm::Get();
        if (!jvm.found) GTEST_SKIP() << "no JVM: " << jvm.problem;
        // On failure this returns with env still null. GoogleTest runs TearDown even then, and its
        // first line relies on that null.
        ASSERT_NE(jvm.env, nullptr) << jvm.problem;
        env = jvm.env;
        java = std::make_unique<JniJavaBridge>(env);
        standIns = std::make_unique<StandIns>(env);
        standIns->Configure(29, true, true, true, -1);
        standIns->StartHost();
        // Comes after StartHost, so objects watched up to here do not count against the test.
        standIns->ForgetWatched();
        ClearJvmOutput();
        // Clears what an earlier test left in the driver before it gets this test's bridge.
        VibrationTool::Reset();
        VibrationTool::SetBridge(java.get());
        VibrationTool::SetAndroid(true);
    }

    void TearDown() override {
        if (!env) return;
        // The driver holds global references to the vibrator and the effect class; they have to go
        // before the counts below can be zero.
        VibrationTool::Reset();
        EXPECT_EQ(java->LiveLocalRefs(), 0);
        EXPECT_EQ(java->LiveGlobalRefs(), 0);
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(standIns->LiveWatched(), 0) << "a JNI reference still holds a Java object";
        EXPECT_EQ(JvmWarnings(), std::vector<std::string>{}) << "-Xcheck:jni complained";
        standIns->StopHost();
    }

    // Returns a new local reference, which the caller has to release; the tests put it in a
    // JavaLocalRef.
    JavaRef EchoClass() { return java->FindClass(kEcho); }

    JNIEnv* env = nullptr;
    std::unique_ptr<JniJavaBridge> java;
    std::unique_ptr<StandIns> standIns;
};

TEST_F(JvmTest, StaticCallCarriesEveryArgumentKind) {
    JavaLocalRef echo(*java, EchoClass());
    JavaLocalRef shared(
        *java, java->GetStaticObjectField(echo.Get(), "shared", "Lcom/knead/standin/Echo;"));
    const char* sig = "(JI[J[ILjava/lang/Object;Ljava/lang/String;)Ljava/lang/String;";
    // 5000000000 does not fit in 32 bits, so a long cut down to an int on the way would change the
    // text.
    const std::int64_t longs[] = {1, -2, 5000000000};
    const std::int32_t ints[] = {4, 5};
    {
        JavaLocalRef text(
            *java, java->CallStaticObjectMethod(
                       echo.Get(), "describe", sig,
                       {JavaArg::Long(5000000000), JavaArg::Int(-7), JavaArg::LongArray(longs),
                        JavaArg::IntArray(ints), JavaArg::Object(shared.Get()),
                        JavaArg::String("h\xc3\xa9llo")}));
        // Java joins its arguments with bars, so one string shows the value and the order of all
        // six. The two-byte UTF-8 character checks the string conversion both ways.
        EXPECT_EQ(standIns->Text(static_cast<jstring>(JniJavaBridge::Unwrap(text.Get()))),
                  "5000000000|-7|[1, -2, 5000000000]|[4, 5]|Echo shared|h\xc3\xa9llo");
    }
    {
        // Empty arrays arrive as arrays of length 0 and the empty string as a string; only the
        // empty object reference becomes a Java null.
        JavaLocalRef text(*java,
                          java->CallStaticObjectMethod(
                              echo.Get(), "describe", sig,
                              {JavaArg::Long(0), JavaArg::Int(0), JavaArg::LongArray({}),
                               JavaArg::IntArray({}), JavaArg::Object({}), JavaArg::String("")}));
        EXPECT_EQ(standIns->Text(static_cast<jstring>(JniJavaBridge::Unwrap(text.Get()))),
                  "0|0|[]|[]|null|");
    }
    // Only echo and shared are left: both text guards have ended, and the arrays and strings made
    // for the arguments were released by the bridge.
    EXPECT_EQ(java->LiveLocalRefs(), 2);
}

TEST_F(JvmTest, EveryReturnFamilyComesBack) {
    JavaLocalRef echo(*java, EchoClass());
    const std::int32_t ints[] = {4, 5, -1};
    // 4 + 5 - 1 = 8; the negative element also checks the sign.
    EXPECT_EQ(java->CallStaticIntMethod(echo.Get(), "sum", "([I)I", {JavaArg::IntArray(ints)}), 8);
    EXPECT_TRUE(java->CallStaticBooleanMethod(echo.Get(), "isNull", "(Ljava/lang/Object;)Z",
                                              {JavaArg::Object({})}));
    EXPECT_FALSE(java->CallStaticBooleanMethod(echo.Get(), "isNull", "(Ljava/lang/Object;)Z",
                                               {JavaArg::Object(echo.Get())}));
    // The counter is static in Java and lives as long as the JVM, so the test compares with its
    // earlier value and not with a fixed number.
    int before = java->GetStaticIntField(echo.Get(), "counter");
    java->CallStaticVoidMethod(echo.Get(), "bump", "(I)V", {JavaArg::Int(3)});
    EXPECT_EQ(java->GetStaticIntField(echo.Get(), "counter"), before + 3);
    // A Java null, from a method or a field, comes back as a false JavaRef and not as an error.
    EXPECT_FALSE(java->CallStaticObjectMethod(echo.Get(), "nothing", "()Ljava/lang/Object;", {}));
    EXPECT_FALSE(java->GetStaticObjectField(echo.Get(), "none", "Lcom/knead/standin/Echo;"));

    JavaLocalRef shared(
        *java, java->GetStaticObjectField(echo.Get(), "shared", "Lcom/knead/standin/Echo;"));
    EXPECT_EQ(java->CallIntMethod(shared.Get(), "length", "(Ljava/lang/String;)I",
                                  {JavaArg::String("four")}),
              4);
    EXPECT_TRUE(java->CallBooleanMethod(shared.Get(), "named", "(Ljava/lang/String;)Z",
                                        {JavaArg::String("shared")}));
    JavaLocalRef name(*java,
                      java->CallObjectMethod(shared.Get(), "name", "()Ljava/lang/String;", {}));
    EXPECT_EQ(standIns->Text(static_cast<jstring>(JniJavaBridge::Unwrap(name.Get()))), "shared");
    EXPECT_EQ(java->LiveLocalRefs(), 3) << "the class, the shared object and the name";
}

// One way for a bridge call to fail and the exception expected from it. The call gets the Echo
// class, which the test owns.
struct ThrowCase {
    const char* what;
    std::function<void(JniJavaBridge&, JavaRef echo)> call;
    const char* className;
    const char* message;  // the whole message, or for JVM-worded errors a part of it
};

TEST_F(JvmTest, JavaExceptionsBecomeJavaExceptionWithNothingPendingOrHeld) {
    const ThrowCase cases[] = {
        {"static call that throws",
         [](JniJavaBridge& j, JavaRef e) {
             j.CallStaticObjectMethod(e, "fail", "(Ljava/lang/String;)Ljava/lang/Object;",
                                      {JavaArg::String("boom")});
         },
         "java.lang.IllegalStateException", "boom"},
        {"throwable without a message",
         [](JniJavaBridge& j, JavaRef e) {
             j.CallStaticVoidMethod(e, "failWithoutMessage", "()V", {});
         },
         "java.lang.UnsupportedOperationException", ""},
        {"instance call that throws",
         [](JniJavaBridge& j, JavaRef e) {
             // The guard is unwound by the exception from rename, so the count of held references
             // checked below still comes to 1.
             JavaLocalRef shared(j,
                                 j.GetStaticObjectField(e, "shared", "Lcom/knead/standin/Echo;"));
             j.CallVoidMethod(shared.Get(), "rename", "(Ljava/lang/String;)V",
                              {JavaArg::String("other")});
         },
         "java.lang.IllegalArgumentException", "cannot rename shared to other"},
        {"wrong signature",
         [](JniJavaBridge& j, JavaRef e) {
             // The argument fits the signature, so the bridge's own check passes; the JVM then
             // refuses, because sum takes an int array and not a long array.
             j.CallStaticIntMethod(e, "sum", "([J)I", {JavaArg::LongArray({})});
         },
         "java.lang.NoSuchMethodError", "sum"},
        {"missing field", [](JniJavaBridge& j, JavaRef e) { j.GetStaticIntField(e, "missing"); },
         "java.lang.NoSuchFieldError", "missing"},
        {"missing class", [](JniJavaBridge& j, JavaRef) { j.FindClass("android/os/Missing"); },
         "java.lang.NoClassDefFoundError", "android/os/Missing"},
    };
    JavaLocalRef echo(*java, EchoClass());
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call(*java, echo.Get());
            ADD_FAILURE() << "no exception";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.ClassName(), c.className);
            // The JVM words this message itself, so only the method name is looked for; the other
            // messages are compared whole.
            if (c.className == std::string("java.lang.NoSuchMethodError")) {
                EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
            } else {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(java->LiveLocalRefs(), 1) << "only the test's own class reference";
    }
}

// std::invalid_argument, rather than JavaException, shows that the bridge refused before making
// the JNI call. The first call passes an int for an array; the second has matching arguments but a
// signature returning int on a void call.
TEST_F(JvmTest, MismatchedArgumentsNeverReachJava) {
    JavaLocalRef echo(*java, EchoClass());
    EXPECT_THROW(java->CallStaticIntMethod(echo.Get(), "sum", "([I)I", {JavaArg::Int(1)}),
                 std::invalid_argument);
    EXPECT_THROW(java->CallStaticVoidMethod(echo.Get(), "bump", "(I)I", {JavaArg::Int(1)}),
                 std::invalid_argument);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JvmTest, HeldLocalReferenceIsSeenByTheLeakCheck) {
    // The check the other cases rely on: an effect still referenced from native code stays.
    JavaRef effects = java->FindClass("android/os/VibrationEffect");
    JavaRef effect =
        java->CallStaticObjectMethod(effects, "createOneShot", "(JI)Landroid/os/VibrationEffect;",
                                     {JavaArg::Long(33), JavaArg::Int(255)});
    // Only the effect is watched: the class reference held beside it does not add to the count.
    EXPECT_EQ(standIns->LiveWatched(), 1);
    java->DeleteLocalRef(effect);
    java->DeleteLocalRef(effects);
    EXPECT_EQ(standIns->LiveWatched(), 0);
}

TEST_F(JvmTest, HostActivityPublishesItselfWhileItLives) {
    EXPECT_TRUE(standIns->HostHasActivity());
    standIns->StopHost();
    EXPECT_FALSE(standIns->HostHasActivity());

    LogCapture log;
    VibrationTool::LogLevel = VibrationTool::logLevel::Warning;
    VibrationTool::Vibrate(33, -1, false);
    // The driver asks the activity for the vibrator service, so without one the log stays empty
    // and the request ends in the warning below.
    EXPECT_EQ(standIns->TakeCalls(), "") << "no activity, so no service lookup";
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Vibrate (33, -1, False): Device doesn't have Vibrator"));
    // Balances the StopHost above, as TearDown stops the host again.
    standIns->StartHost();
}

// The info window's pages on Android: the host activity starts its page activity, which loads
// the page from the app's assets; without an activity nothing starts and the caller hears why.
TEST_F(JvmTest, BundledPagesOpenInThePageActivityFromTheAssets) {
    std::string problem;
    EXPECT_TRUE(OpenPageInActivity(*java, "legal/privacy.html", problem)) << problem;
    EXPECT_EQ(standIns->TakeCalls(),
              "startActivity(com.knead.game.PageActivity)\n"
              "loadUrl(file:///android_asset/content/legal/privacy.html)\n"
              "setContentView(WebView)");
    standIns->StopHost();
    EXPECT_FALSE(OpenPageInActivity(*java, "legal/terms.html", problem));
    EXPECT_NE(problem.find("no activity"), std::string::npos) << problem;
    EXPECT_EQ(standIns->TakeCalls(), "");
    standIns->StartHost();
}

TEST_F(JvmTest, DiscoveryReadsTheDevice) {
    standIns->Configure(29, true, true, true, -1);
    // Reads the API level, the default amplitude, the effect ids and the vibrator in one go; the
    // getters below then return what was found.
    VibrationTool::InitializeOnLoad();
    EXPECT_EQ(VibrationTool::GetApiLevel(), 29);
    EXPECT_EQ(VibrationTool::GetDefaultAmplitude(), 1) << "the platform's -1, clamped";
    EXPECT_EQ(VibrationTool::PredefinedEffect::EFFECT_CLICK, 0);
    EXPECT_EQ(VibrationTool::PredefinedEffect::EFFECT_DOUBLE_CLICK, 1);
    EXPECT_EQ(VibrationTool::PredefinedEffect::EFFECT_HEAVY_CLICK, 5);
    EXPECT_EQ(VibrationTool::PredefinedEffect::EFFECT_TICK, 2);
    EXPECT_TRUE(VibrationTool::HasVibrator());
    EXPECT_TRUE(VibrationTool::HasAmplitudeControl());
    EXPECT_EQ(java->LiveGlobalRefs(), 2) << "the vibrator and the effect class";
    EXPECT_EQ(java->LiveLocalRefs(), 0);
    // A single lookup serves the whole discovery, and none of the getters above caused another.
    EXPECT_EQ(standIns->TakeCalls(), "getSystemService(vibrator)");
    EXPECT_EQ(standIns->LiveWatched(), 1) << "only the vibrator, held globally";
}

// A simulated device, one request to the driver, and the Java calls it should lead to, one per
// line. An empty calls text means that nothing followed the service lookup.
struct DriverCase {
    const char* name;
    int sdk;
    bool service;
    bool vibrator;
    bool amplitude;
    int defaultAmplitude;
    std::function<void()> request;
    const char* calls;  // what reached Java, after the service lookup
};

// The rows fix the choices the driver makes. API 25 gets plain vibrate calls, 26 and up get effect
// objects, and predefined effects need 29. Amplitude -1 becomes 255 and 0 becomes the device
// default, 120 in that row; without amplitude control a one-shot of 100 also becomes 255, and a
// pattern loses its amplitudes. With no vibrator even the requested cancel is left out.
TEST_F(JvmTest, RequestsReachTheDeviceAsAndroidCalls) {
    using VT = VibrationTool;
    const DriverCase cases[] = {
        {"legacy one-shot", 25, true, true, true, -1, [] { VT::Vibrate(33, -1, false); },
         "vibrate(33)"},
        {"effect one-shot", 26, true, true, true, -1, [] { VT::Vibrate(33, -1, false); },
         "createOneShot(33, 255)\nvibrate(oneShot(33, 255))"},
        {"default amplitude after cancel", 26, true, true, true, 120,
         [] { VT::Vibrate(40, 0, true); },
         "cancel()\ncreateOneShot(40, 120)\nvibrate(oneShot(40, 120))"},
        {"no amplitude control", 28, true, true, false, -1, [] { VT::Vibrate(40, 100, false); },
         "createOneShot(40, 255)\nvibrate(oneShot(40, 255))"},
        {"pattern with amplitudes", 28, true, true, true, -1,
         [] {
             std::vector<int> amplitudes = {10, 300, 0};
             VT::Vibrate({0, 33, 33}, &amplitudes, -1, false);
             // The driver clamps to 1..255 in the caller's own vector: 300 becomes 255 and 0
             // becomes 1.
             EXPECT_EQ(amplitudes, (std::vector<int>{10, 255, 1}));
         },
         "createWaveform([0, 33, 33], [10, 255, 1], -1)\n"
         "vibrate(waveform([0, 33, 33], [10, 255, 1], -1))"},
        {"pattern without amplitude control", 29, true, true, false, -1,
         [] {
             std::vector<int> amplitudes = {10, 20, 30};
             VT::Vibrate({33, 33, 33}, &amplitudes, 1, false);
         },
         "createWaveform([33, 33, 33], 1)\nvibrate(waveform([33, 33, 33], 1))"},
        {"legacy pattern", 25, true, true, true, -1,
         [] {
             VT::Vibrate({33, 33, 33}, nullptr, -1, false);
         },
         "vibrate([33, 33, 33], -1)"},
        {"predefined", 29, true, true, true, -1,
         [] {
             // The effect id is read as an argument, before VibratePredefined runs, so discovery
             // has to have filled it in by then.
             VT::InitializeOnLoad();
             VT::VibratePredefined(VT::PredefinedEffect::EFFECT_HEAVY_CLICK, true);
         },
         "cancel()\ncreatePredefined(5)\nvibrate(predefined(5))"},
        {"predefined below 29", 28, true, true, true, -1, [] { VT::VibratePredefined(0, true); },
         ""},
        {"cancel", 29, true, true, true, -1,
         [] {
             VT::Vibrate(33, -1, false);
             VT::Cancel();
         },
         "createOneShot(33, 255)\nvibrate(oneShot(33, 255))\ncancel()"},
        {"no vibrator", 29, true, false, true, -1, [] { VT::Vibrate(33, -1, true); }, ""},
        {"no vibrator service", 29, false, true, true, -1, [] { VT::Vibrate(33, -1, true); }, ""},
    };
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver keeps what it discovered, so without a reset a row would run with the device
        // of the row before. The bridge and the Android flag are then set again.
        VibrationTool::Reset();
        VibrationTool::SetBridge(java.get());
        VibrationTool::SetAndroid(true);
        standIns->Configure(c.sdk, c.service, c.vibrator, c.amplitude, c.defaultAmplitude);
        c.request();
        // Each row begins with one lookup, even where the service is missing; the newline is added
        // only if further calls follow.
        std::string expected =
            std::string("getSystemService(vibrator)") + (*c.calls ? "\n" : "") + c.calls;
        EXPECT_EQ(standIns->TakeCalls(), expected);
        EXPECT_EQ(java->LiveLocalRefs(), 0);
        EXPECT_FALSE(env->ExceptionCheck());
        // Drops the global references, so that the two checks below see only what the request
        // itself leaked.
        VibrationTool::Reset();
        EXPECT_EQ(java->LiveGlobalRefs(), 0);
        EXPECT_EQ(standIns->LiveWatched(), 0) << "effects, arrays, strings and the vibrator";
    }
}

TEST_F(JvmTest, ExceptionDuringDiscoveryReachesTheCallerAndTheNextRequestRetries) {
    standIns->FailGetSystemService("service manager not ready");
    try {
        VibrationTool::Vibrate(33, -1, false);
        ADD_FAILURE() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.ClassName(), "java.lang.IllegalStateException");
        EXPECT_EQ(e.Message(), "service manager not ready");
    }
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(java->LiveLocalRefs(), 0);
    // A discovery that breaks off leaves no global reference behind, so the retry starts clean.
    EXPECT_EQ(java->LiveGlobalRefs(), 0);
    EXPECT_EQ(standIns->LiveWatched(), 0) << "the service name string was released";

    standIns->FailGetSystemService(nullptr);
    VibrationTool::Vibrate(33, -1, false);
    // Two lookups are logged, the one that threw and the retry; the pulse follows only the second.
    EXPECT_EQ(standIns->TakeCalls(),
              "getSystemService(vibrator)\ngetSystemService(vibrator)\n"
              "createOneShot(33, 255)\nvibrate(oneShot(33, 255))");
}

TEST_F(JvmTest, UncheckedJniCallsAreCaught) {
    // The warning check in TearDown is only worth something if -Xcheck:jni reaches us: make the
    // JVM complain once on purpose (a call that may throw, followed by no exception check).
    jclass echo = env->FindClass(kEcho);
    jmethodID bump = env->GetStaticMethodID(echo, "bump", "(I)V");
    // Adding 0 leaves the shared counter unchanged for other tests. There is no exception check
    // after the call on purpose.
    env->CallStaticVoidMethod(echo, bump, 0);
    // The JVM complains at the next JNI call after the unchecked one, which is this lookup.
    jclass again = env->FindClass(kEcho);
    env->DeleteLocalRef(again);
    env->DeleteLocalRef(echo);
    EXPECT_FALSE(JvmWarnings().empty());
    // Without this, TearDown would count the intended warning as a failure.
    ClearJvmOutput();
}

}  // namespace
}  // namespace knead

#else

// Takes the place of the whole suite in a build without a JDK, so the report shows a skipped test
// with the reason instead of nothing.
TEST(JvmTest, NeedsAJdk) {
    GTEST_SKIP() << "no JDK (javac and jni.h) was found when the build was configured";
}

#endif

// JNI implementation of the Java bridge; built only where a jni.h is available.
#if defined(KNEAD_HAVE_JNI) || defined(__ANDROID__)

#include "engine/backends/android/JniJavaBridge.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace knead {

namespace {

// Carries out Java calls, field reads and reference handling through JNI. Method calls funnel
// through Call, which finds the method, converts the arguments, invokes it and turns a Java
// exception into a C++ JavaException. Temporary references belong to a TempRefs in the running
// frame, while references given to the caller are counted by Handed or NewGlobalRef until the
// matching delete. Public operations fetch the env through Env, because a JNIEnv is valid on one
// thread only. Exceptions are checked after each step that can raise one, since most JNI functions
// must not run while one is pending.
constexpr int kMaxArgs = 8;

// ConvertArgs copies the caller's integers into Java arrays through reinterpret_cast, which needs
// equal sizes even where the underlying types differ, such as long and long long.
static_assert(sizeof(jlong) == sizeof(std::int64_t), "jlong must be 64 bits");
static_assert(sizeof(jint) == sizeof(std::int32_t), "jint must be 32 bits");

// Local references made while preparing or answering one call, deleted when the call ends,
// whether it returns or throws. Newest first, as JNI prefers.
class TempRefs {
  public:
    explicit TempRefs(JNIEnv* env) : env_(env) {}
    // The loop tests count_ and then decrements it, so with three references it deletes indices 2,
    // 1 and 0. DeleteLocalRef is among the JNI functions allowed while an exception is pending.
    ~TempRefs() {
        for (int i = count_; i-- > 0;) env_->DeleteLocalRef(refs_[i]);
    }
    TempRefs(const TempRefs&) = delete;
    TempRefs& operator=(const TempRefs&) = delete;

    // Takes over the reference; null is ignored, so results can be passed in unchecked. There is
    // no bounds test, so callers must stay within the size of refs_.
    void Hold(jobject ref) {
        if (ref) refs_[count_++] = ref;
    }

  private:
    JNIEnv* env_;
    // Call needs at most 9 slots, the receiver's class and one for each of 8 arguments;
    // ThrowIfPending uses 4 in a list of its own. A further Hold in either has to be counted
    // against this size.
    jobject refs_[kMaxArgs + 2] = {};
    int count_ = 0;
};

std::string ReadString(JNIEnv* env, jstring text) {
    if (!text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // Null means the VM could not provide the characters and has left an exception pending; it is
    // cleared so the caller can go on using the env.
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    // The copy has to be made before the release, after which `chars` is no longer valid.
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

// Calls a String getter while reporting another exception; a failure reads as empty text.
std::string CallStringGetter(JNIEnv* env, jobject object, jclass cls, const char* name) {
    // FindSystemClass returns null on failure, and that arrives here as an empty string instead of
    // a JNI call on a null class.
    if (!object || !cls) return {};
    jmethodID method = env->GetMethodID(cls, name, "()Ljava/lang/String;");
    if (!method) {
        env->ExceptionClear();
        return {};
    }
    auto text = static_cast<jstring>(env->CallObjectMethod(object, method));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    std::string out = ReadString(env, text);
    env->DeleteLocalRef(text);
    return out;
}

// Swallows a failed lookup, so that trouble while describing one exception does not replace the
// exception being described.
jclass FindSystemClass(JNIEnv* env, const char* name) {
    jclass cls = env->FindClass(name);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return cls;
}

// Turns a pending Java exception into JavaException, after printing and clearing it, so the
// JNI env is usable again by the time C++ unwinds.
void ThrowIfPending(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    // The reference must be taken before ExceptionClear, which drops the VM's own record of the
    // exception; the class and method lookups below must wait until after it.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionDescribe();
    env->ExceptionClear();
    std::string className = "java.lang.Throwable";
    std::string message;
    if (thrown) {
        TempRefs temps(env);
        temps.Hold(thrown);
        jclass thrownClass = env->GetObjectClass(thrown);
        temps.Hold(thrownClass);
        jclass classClass = FindSystemClass(env, "java/lang/Class");
        temps.Hold(classClass);
        jclass throwableClass = FindSystemClass(env, "java/lang/Throwable");
        temps.Hold(throwableClass);
        // The thrown object's class is itself the receiver here, with java.lang.Class supplying
        // getName. The result is a dotted name such as java.lang.IllegalStateException; if it
        // cannot be read, the default above remains.
        std::string name = CallStringGetter(env, thrownClass, classClass, "getName");
        if (!name.empty()) className = name;
        message = CallStringGetter(env, thrown, throwableClass, "getMessage");
    }
    // By this point `temps` has already released its references, and the exception carries plain
    // strings, so it may outlive the JNI frame.
    throw JavaException(className, message);
}

// Java array lengths are signed 32-bit, so a size above 2147483647 is refused before the cast
// could turn it negative.
jsize ArrayLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) {
        throw std::invalid_argument("Java array too long");
    }
    return static_cast<jsize>(size);
}

// For allocations that return null with no exception pending; callers then see the same exception
// type as when the VM throws its own.
[[noreturn]] void OutOfMemory(const char* what) {
    throw JavaException("java.lang.OutOfMemoryError", what);
}

// Fills one slot of `values` per argument, in order; the caller must already have limited the
// count to kMaxArgs. References created here go to `temps` as soon as they are known to be
// non-null, so a failure on a later argument still releases the earlier ones.
void ConvertArgs(JNIEnv* env, JavaArgs args, jvalue* values, TempRefs& temps) {
    int i = 0;
    for (const JavaArg& arg : args) {
        jvalue& value = values[i++];
        switch (arg.kind) {
            case JavaArg::Kind::Long:
                value.j = static_cast<jlong>(arg.number);
                break;
            case JavaArg::Kind::Int:
                value.i = static_cast<jint>(arg.number);
                break;
            case JavaArg::Kind::LongArray: {
                jsize n = ArrayLength(arg.longs.size());
                jlongArray array = env->NewLongArray(n);
                ThrowIfPending(env);
                if (!array) OutOfMemory("long[]");
                temps.Hold(array);
                // An empty array needs no copy, and the source pointer of an empty sequence may be
                // null.
                if (n > 0) {
                    env->SetLongArrayRegion(array, 0, n,
                                            reinterpret_cast<const jlong*>(arg.longs.data()));
                    ThrowIfPending(env);
                }
                value.l = array;
                break;
            }
            case JavaArg::Kind::IntArray: {
                jsize n = ArrayLength(arg.ints.size());
                jintArray array = env->NewIntArray(n);
                ThrowIfPending(env);
                if (!array) OutOfMemory("int[]");
                temps.Hold(array);
                if (n > 0) {
                    env->SetIntArrayRegion(array, 0, n,
                                           reinterpret_cast<const jint*>(arg.ints.data()));
                    ThrowIfPending(env);
                }
                value.l = array;
                break;
            }
            case JavaArg::Kind::Object:
                // The caller's own reference is passed through and not held, so it survives the
                // call; an empty JavaRef becomes Java null.
                value.l = JniJavaBridge::Unwrap(arg.object);
                break;
            case JavaArg::Kind::String: {
                // The copy guarantees the terminating zero that NewStringUTF relies on to find the
                // end.
                std::string text(arg.text);
                jstring string = env->NewStringUTF(text.c_str());
                ThrowIfPending(env);
                if (!string) OutOfMemory("String");
                temps.Hold(string);
                value.l = string;
                break;
            }
        }
    }
}

// Resolves the method, converts the arguments, runs `invoke(target, method, values)` and
// checks for a Java exception; the temporaries die with this frame either way.
template <class Invoke>
auto Call(JNIEnv* env, JavaRef receiver, bool isStatic, const char* name, const char* signature,
          JavaArgs args, JavaBridge::ReturnKind ret, Invoke&& invoke) {
    JavaBridge::CheckCall(receiver, name, signature, args, ret);
    // Must precede ConvertArgs, which writes into a fixed array of kMaxArgs values without
    // counting.
    if (args.size() > static_cast<std::size_t>(kMaxArgs)) {
        throw std::invalid_argument(std::string("Java call ") + name + ": too many arguments");
    }
    // Declared ahead of the lookup and conversion so the references stay alive through the
    // invocation and are released on each way out, including a throw.
    TempRefs temps(env);
    jobject target = JniJavaBridge::Unwrap(receiver);
    jmethodID method = nullptr;
    if (isStatic) {
        // For a static call the receiver is the class itself, so no class lookup is needed.
        method = env->GetStaticMethodID(static_cast<jclass>(target), name, signature);
    } else {
        // This is the object's runtime class, so overridden and inherited methods are found too.
        // GetObjectClass creates a new local reference, hence the Hold.
        jclass cls = env->GetObjectClass(target);
        temps.Hold(cls);
        method = env->GetMethodID(cls, name, signature);
    }
    // A failed lookup leaves NoSuchMethodError pending and a null method; invoking with that ID
    // would be undefined, so the check cannot move below the call.
    ThrowIfPending(env);
    jvalue values[kMaxArgs] = {};
    ConvertArgs(env, args, values, temps);
    auto result = invoke(target, method, values);
    // Only the object calls yield a reference to clean up; the others return plain numbers or
    // bool, for which this block is not compiled.
    if constexpr (std::is_same_v<decltype(result), jobject>) {
        // JNI leaves the result undefined when the call threw; never let it leak.
        if (env->ExceptionCheck() && result) {
            env->DeleteLocalRef(result);
            result = nullptr;
        }
    }
    ThrowIfPending(env);
    return result;
}

}  // namespace

// Leaves vm_ null; Env then returns this env without asking which thread is calling.
JniJavaBridge::JniJavaBridge(JNIEnv* env) : env_(env) {
    if (!env) throw std::invalid_argument("JniJavaBridge needs a JNIEnv");
}

JniJavaBridge::JniJavaBridge(JavaVM* vm) : vm_(vm) {
    if (!vm) throw std::invalid_argument("JniJavaBridge needs a JavaVM");
}

// Exactly one of env_ and vm_ is set by the constructors. With a VM, the env is looked up afresh
// and never stored, because the next call may come from another thread.
JNIEnv* JniJavaBridge::Env() {
    if (env_) return env_;
    JNIEnv* env = nullptr;
    jint status = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_EDETACHED) {
#if defined(__ANDROID__)
        // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**, so the
        // two need different casts.
        status = vm_->AttachCurrentThread(&env, nullptr);
#else
        status = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    }
    // Covers a failed attach as well as other GetEnv errors, such as an unsupported JNI version,
    // since `status` holds whichever result came last.
    if (status != JNI_OK || !env) throw std::runtime_error("no JNIEnv for this thread");
    return env;
}

// Null is not counted, matching DeleteLocalRef, which returns early on null; otherwise a Java null
// result would leave the count above zero for good.
JavaRef JniJavaBridge::Handed(jobject local) {
    if (local) ++liveLocals_;
    return Wrap(local);
}

JavaRef JniJavaBridge::FindClass(const char* className) {
    if (!className || !*className) throw std::invalid_argument("FindClass needs a class name");
    JNIEnv* env = Env();
    // JNI expects slashes in the name, as in java/lang/String.
    jclass cls = env->FindClass(className);
    ThrowIfPending(env);
    return Handed(cls);
}

std::int32_t JniJavaBridge::GetStaticIntField(JavaRef cls, const char* name) {
    CheckField(cls, name, "Ljava/lang/Object;");  // the name and class; the type is fixed
    JNIEnv* env = Env();
    auto jcls = static_cast<jclass>(Unwrap(cls));
    jfieldID field = env->GetStaticFieldID(jcls, name, "I");
    // Checked before the read below, because a field ID from a failed lookup is null and must not
    // be used.
    ThrowIfPending(env);
    jint value = env->GetStaticIntField(jcls, field);
    ThrowIfPending(env);
    return value;
}

JavaRef JniJavaBridge::GetStaticObjectField(JavaRef cls, const char* name, const char* signature) {
    CheckField(cls, name, signature);
    JNIEnv* env = Env();
    auto jcls = static_cast<jclass>(Unwrap(cls));
    jfieldID field = env->GetStaticFieldID(jcls, name, signature);
    ThrowIfPending(env);
    jobject value = env->GetStaticObjectField(jcls, field);
    if (env->ExceptionCheck()) {
        if (value) env->DeleteLocalRef(value);
        ThrowIfPending(env);
    }
    // Only a value read without an exception gets counted; the caller now owns it and ends it with
    // DeleteLocalRef.
    return Handed(value);
}

void JniJavaBridge::CallVoidMethod(JavaRef object, const char* name, const char* signature,
                                   JavaArgs args) {
    JNIEnv* env = Env();
    Call(env, object, false, name, signature, args, ReturnKind::Void,
         [env](jobject target, jmethodID method, const jvalue* values) {
             env->CallVoidMethodA(target, method, values);
             // Call stores what the lambda returns, and a void result cannot be stored, so a 0
             // nobody reads takes its place.
             return 0;
         });
}

bool JniJavaBridge::CallBooleanMethod(JavaRef object, const char* name, const char* signature,
                                      JavaArgs args) {
    JNIEnv* env = Env();
    return Call(env, object, false, name, signature, args, ReturnKind::Boolean,
                [env](jobject target, jmethodID method, const jvalue* values) {
                    return env->CallBooleanMethodA(target, method, values) == JNI_TRUE;
                });
}

std::int32_t JniJavaBridge::CallIntMethod(JavaRef object, const char* name, const char* signature,
                                          JavaArgs args) {
    JNIEnv* env = Env();
    return Call(env, object, false, name, signature, args, ReturnKind::Int,
                [env](jobject target, jmethodID method, const jvalue* values) {
                    // If Java threw, this number is meaningless, but Call checks for the exception
                    // before returning it.
                    return static_cast<std::int32_t>(env->CallIntMethodA(target, method, values));
                });
}

JavaRef JniJavaBridge::CallObjectMethod(JavaRef object, const char* name, const char* signature,
                                        JavaArgs args) {
    JNIEnv* env = Env();
    jobject result = Call(env, object, false, name, signature, args, ReturnKind::Object,
                          [env](jobject target, jmethodID method, const jvalue* values) {
                              return env->CallObjectMethodA(target, method, values);
                          });
    // Call throws on a Java exception, so the count changes only for a result that really reaches
    // the caller.
    return Handed(result);
}

void JniJavaBridge::CallStaticVoidMethod(JavaRef cls, const char* name, const char* signature,
                                         JavaArgs args) {
    JNIEnv* env = Env();
    Call(env, cls, true, name, signature, args, ReturnKind::Void,
         [env](jobject target, jmethodID method, const jvalue* values) {
             // The cast is valid because Call passes a static receiver through unchanged, and that
             // receiver is a class.
             env->CallStaticVoidMethodA(static_cast<jclass>(target), method, values);
             return 0;
         });
}

bool JniJavaBridge::CallStaticBooleanMethod(JavaRef cls, const char* name, const char* signature,
                                            JavaArgs args) {
    JNIEnv* env = Env();
    return Call(env, cls, true, name, signature, args, ReturnKind::Boolean,
                [env](jobject target, jmethodID method, const jvalue* values) {
                    return env->CallStaticBooleanMethodA(static_cast<jclass>(target), method,
                                                         values) == JNI_TRUE;
                });
}

std::int32_t JniJavaBridge::CallStaticIntMethod(JavaRef cls, const char* name,
                                                const char* signature, JavaArgs args) {
    JNIEnv* env = Env();
    return Call(env, cls, true, name, signature, args, ReturnKind::Int,
                [env](jobject target, jmethodID method, const jvalue* values) {
                    return static_cast<std::int32_t>(
                        env->CallStaticIntMethodA(static_cast<jclass>(target), method, values));
                });
}

JavaRef JniJavaBridge::CallStaticObjectMethod(JavaRef cls, const char* name, const char* signature,
                                              JavaArgs args) {
    JNIEnv* env = Env();
    jobject result =
        Call(env, cls, true, name, signature, args, ReturnKind::Object,
             [env](jobject target, jmethodID method, const jvalue* values) {
                 return env->CallStaticObjectMethodA(static_cast<jclass>(target), method, values);
             });
    return Handed(result);
}

// Adds a second, independent reference: the one passed in stays the caller's to release. The new
// one may be used from other threads and lasts until DeleteGlobalRef.
JavaRef JniJavaBridge::NewGlobalRef(JavaRef ref) {
    if (!ref) return {};
    JNIEnv* env = Env();
    jobject global = env->NewGlobalRef(Unwrap(ref));
    ThrowIfPending(env);
    if (!global) OutOfMemory("global reference");
    // Counted last, so that a failed creation leaves the count unchanged.
    ++liveGlobals_;
    return Wrap(global);
}

void JniJavaBridge::DeleteGlobalRef(JavaRef ref) {
    if (!ref) return;
    // Release runs from destructors: a thread without an env simply cannot release.
    JNIEnv* env = nullptr;
    // Env reports a missing env by throwing, and an exception leaving a destructor would end the
    // process. In that case the count stays as it is, since the reference still exists.
    try {
        env = Env();
    } catch (const std::exception&) {
        return;
    }
    env->DeleteGlobalRef(Unwrap(ref));
    --liveGlobals_;
}

// Local references belong to the thread that received them, so release must happen there. The
// count is right only for references that came from Handed; one wrapped elsewhere and released
// here would push it below the true number.
void JniJavaBridge::DeleteLocalRef(JavaRef ref) {
    if (!ref) return;
    JNIEnv* env = nullptr;
    try {
        env = Env();
    } catch (const std::exception&) {
        return;
    }
    env->DeleteLocalRef(Unwrap(ref));
    --liveLocals_;
}

}  // namespace knead

#endif

// The narrow view of Java the runtime needs on Android: classes, static fields and typed calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace knead {

class JavaBridge;

// An opaque handle to a Java object or class. Zero is Java's null. Handles come back from the
// bridge as local references (released with DeleteLocalRef) unless made global.
struct JavaRef {
    std::uintptr_t handle = 0;

    explicit operator bool() const { return handle != 0; }
    bool operator==(const JavaRef&) const = default;
};

// One argument of a Java call. Arrays and text are borrowed for the duration of the call only.
struct JavaArg {
    enum class Kind { Long, Int, LongArray, IntArray, Object, String };

    Kind kind = Kind::Int;
    std::int64_t number = 0;
    JavaRef object;
    std::span<const std::int64_t> longs;
    std::span<const std::int32_t> ints;
    std::string_view text;

    static JavaArg Long(std::int64_t value);
    static JavaArg Int(std::int32_t value);
    static JavaArg LongArray(std::span<const std::int64_t> values);
    static JavaArg IntArray(std::span<const std::int32_t> values);
    static JavaArg Object(JavaRef value);
    static JavaArg String(std::string_view value);
};

using JavaArgs = std::initializer_list<JavaArg>;

// A Java exception that was pending after a call; the Java side has already been cleared.
class JavaException : public std::runtime_error {
public:
    JavaException(std::string className, std::string message);

    // The throwable's class, e.g. "java.lang.IllegalStateException".
    const std::string& ClassName() const { return className_; }
    // The throwable's own message (empty when it had none).
    const std::string& Message() const { return message_; }

private:
    std::string className_;
    std::string message_;
};

// Releases a local reference when it goes out of scope, also during unwinding.
class JavaLocalRef {
public:
    JavaLocalRef() = default;
    JavaLocalRef(JavaBridge& bridge, JavaRef ref) : bridge_(&bridge), ref_(ref) {}
    ~JavaLocalRef() { Reset(); }
    JavaLocalRef(JavaLocalRef&& other) noexcept;
    JavaLocalRef& operator=(JavaLocalRef&& other) noexcept;
    JavaLocalRef(const JavaLocalRef&) = delete;
    JavaLocalRef& operator=(const JavaLocalRef&) = delete;

    JavaRef Get() const { return ref_; }
    explicit operator bool() const { return static_cast<bool>(ref_); }
    void Reset();

private:
    JavaBridge* bridge_ = nullptr;
    JavaRef ref_;
};

// Class names use the JNI form ("android/os/Build$VERSION"); every call names its Java signature
// ("(JI)Landroid/os/VibrationEffect;"). A Java exception raised by any operation comes back as
// JavaException; a call whose arguments do not fit its signature is refused with
// std::invalid_argument before it reaches Java, because JNI would not survive it.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    virtual JavaRef FindClass(const char* className) = 0;
    virtual std::int32_t GetStaticIntField(JavaRef cls, const char* name) = 0;
    virtual JavaRef GetStaticObjectField(JavaRef cls, const char* name, const char* signature) = 0;

    virtual void CallVoidMethod(JavaRef object, const char* name, const char* signature,
                                JavaArgs args) = 0;
    virtual bool CallBooleanMethod(JavaRef object, const char* name, const char* signature,
                                   JavaArgs args) = 0;
    virtual std::int32_t CallIntMethod(JavaRef object, const char* name, const char* signature,
                                       JavaArgs args) = 0;
    virtual JavaRef CallObjectMethod(JavaRef object, const char* name, const char* signature,
                                     JavaArgs args) = 0;

    virtual void CallStaticVoidMethod(JavaRef cls, const char* name, const char* signature,
                                      JavaArgs args) = 0;
    virtual bool CallStaticBooleanMethod(JavaRef cls, const char* name, const char* signature,
                                         JavaArgs args) = 0;
    virtual std::int32_t CallStaticIntMethod(JavaRef cls, const char* name, const char* signature,
                                             JavaArgs args) = 0;
    virtual JavaRef CallStaticObjectMethod(JavaRef cls, const char* name, const char* signature,
                                           JavaArgs args) = 0;

    // A global reference outlives the native call that made it; the local one stays the caller's.
    virtual JavaRef NewGlobalRef(JavaRef ref) = 0;
    virtual void DeleteGlobalRef(JavaRef ref) = 0;
    virtual void DeleteLocalRef(JavaRef ref) = 0;

    // What a signature's return type must be for each family of calls.
    enum class ReturnKind { Void, Boolean, Int, Object };

    // Throws std::invalid_argument when the receiver is null, the signature is malformed, its
    // parameters do not match the arguments' kinds one by one, or its return type is not `ret`.
    static void CheckCall(JavaRef receiver, const char* name, const char* signature, JavaArgs args,
                          ReturnKind ret);
    // Throws std::invalid_argument for a null class, a missing name or a field signature that
    // is not one object or array type.
    static void CheckField(JavaRef cls, const char* name, const char* signature);
};

}  // namespace knead

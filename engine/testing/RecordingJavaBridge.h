// An in-memory Java bridge for tests: scripted classes, fields and results; every use recorded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app/JavaBridge.h"

namespace knead {

// Objects and classes are known by name. Class names are JNI names ("android/os/Build$VERSION");
// objects get the names the script gives them, or "<SimpleClassName>#<n>" when a call creates
// them. Like JNI, every handle handed out is a fresh local reference that the caller must
// release; releasing twice or using a released handle is noted as misuse.
class RecordingJavaBridge : public JavaBridge {
public:
    struct Call {
        enum class Kind { FindClass, StaticIntField, StaticObjectField, Method, StaticMethod };
        Kind kind = Kind::Method;
        std::string receiver;           // object name; class name for static members and FindClass
        std::string member;             // method or field name; empty for FindClass
        std::string signature;          // as passed; empty for FindClass and int fields
        std::vector<std::string> args;  // 33, 255, [0, 33], "vibrator", VibrationEffect#1, null

        // "member(arg, arg)"; for FindClass "FindClass(receiver)".
        std::string Text() const;
    };

    struct Result {
        enum class Kind { Boolean, Int, Object, NewObject };
        Kind kind = Kind::Int;
        bool boolean = false;
        std::int32_t number = 0;
        std::string name;  // object name ("" is null) or, for NewObject, the class name

        static Result Boolean(bool value);
        static Result Int(std::int32_t value);
        static Result Object(const std::string& objectName);
        static Result NewObject(const std::string& className);
    };

    void AddClass(const std::string& className);
    void AddObject(const std::string& objectName, const std::string& className);
    void SetStaticInt(const std::string& className, const std::string& field, std::int32_t value);
    // An empty object name scripts Java null.
    void SetStaticObject(const std::string& className, const std::string& field,
                         const std::string& objectName);
    // `receiver` is an object name or a class name (which also answers for its objects).
    // Non-void methods without a result throw NoSuchMethodError; void methods always succeed.
    void SetResult(const std::string& receiver, const std::string& method,
                   const std::string& signature, Result result);
    // The next `times` uses (-1: all) of the member throw `exception`. An empty member makes
    // FindClass of the class throw.
    void ThrowOn(const std::string& receiver, const std::string& member, JavaException exception,
                 int times = -1);
    void ClearThrows() { throws_.clear(); }

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsTo(const std::string& member) const;
    void ClearCalls() { calls_.clear(); }

    int LiveLocalRefs() const { return liveLocals_; }
    int LiveGlobalRefs() const { return liveGlobals_; }
    const std::vector<std::string>& Misuse() const { return misuse_; }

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

private:
    struct Entity {
        std::string name;
        std::string className;
        bool isClass = false;
    };
    struct Handle {
        int entity = -1;
        bool global = false;
        bool live = true;
    };
    struct PendingThrow {
        JavaException exception;
        int times;
    };

    int EntityNamed(const std::string& name) const;
    int Resolve(JavaRef ref, const char* use);
    JavaRef NewHandle(int entity, bool global);
    void ThrowIfScripted(const std::string& receiver, const std::string& member);
    const Result* Scripted(int entity, const std::string& method, const std::string& signature,
                           bool isStatic) const;
    // Records the call and returns the scripted result (null for a void call).
    const Result* Invoke(JavaRef receiver, bool isStatic, const char* name, const char* signature,
                         JavaArgs args, ReturnKind ret);
    JavaRef ObjectResult(const Result& result);

    std::vector<Entity> entities_;
    std::map<std::string, int> byName_;
    std::map<std::string, std::int32_t> staticInts_;    // "class.field"
    std::map<std::string, std::string> staticObjects_;  // "class.field" -> object name
    std::map<std::string, Result> results_;             // "receiver.method signature"
    std::map<std::string, PendingThrow> throws_;        // "receiver.member"
    std::map<std::string, int> createdCount_;
    std::unordered_map<std::uintptr_t, Handle> handles_;
    std::uintptr_t nextHandle_ = 1;
    std::vector<Call> calls_;
    std::vector<std::string> misuse_;
    int liveLocals_ = 0;
    int liveGlobals_ = 0;
};

}  // namespace knead

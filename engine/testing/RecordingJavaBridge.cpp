// The recording Java bridge: a tiny object table, scripted answers and a log of every use.
#include "engine/testing/RecordingJavaBridge.h"

#include <stdexcept>

namespace knead {

namespace {

// Plays the Java side for tests from tables filled in beforehand. Classes and objects are entities
// found by name, and a handle is a number that maps to an entity index plus its global and live
// flags. A method call goes through Invoke, which checks the references, logs the call, throws a
// scripted exception if one is pending and then looks up the scripted result. Object answers are
// handed back as new local handles, whose release is counted. Wrong use of a handle is noted in
// misuse_.
template <class T>
std::string JoinNumbers(std::span<const T> values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(values[i]);
    }
    return out + "]";
}

// Cuts after the last / or $, so android/os/Build$VERSION becomes VERSION. A name with neither
// comes back whole.
std::string SimpleName(const std::string& className) {
    std::size_t slash = className.find_last_of("/$");
    return slash == std::string::npos ? className : className.substr(slash + 1);
}

}  // namespace

std::string RecordingJavaBridge::Call::Text() const {
    // A FindClass record has no member; the class name is in the receiver.
    if (kind == Kind::FindClass) return "FindClass(" + receiver + ")";
    std::string out = member + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += args[i];
    }
    return out + ")";
}

RecordingJavaBridge::Result RecordingJavaBridge::Result::Boolean(bool value) {
    Result r;
    r.kind = Kind::Boolean;
    r.boolean = value;
    return r;
}

RecordingJavaBridge::Result RecordingJavaBridge::Result::Int(std::int32_t value) {
    Result r;
    r.kind = Kind::Int;
    r.number = value;
    return r;
}

RecordingJavaBridge::Result RecordingJavaBridge::Result::Object(const std::string& objectName) {
    Result r;
    r.kind = Kind::Object;
    r.name = objectName;
    return r;
}

RecordingJavaBridge::Result RecordingJavaBridge::Result::NewObject(const std::string& className) {
    Result r;
    r.kind = Kind::NewObject;
    r.name = className;
    return r;
}

// A class is an entity whose name and className are equal. Adding a known name again changes
// nothing, so the other setup methods can call this freely.
void RecordingJavaBridge::AddClass(const std::string& className) {
    if (EntityNamed(className) >= 0) return;
    entities_.push_back({className, className, true});
    byName_[className] = static_cast<int>(entities_.size()) - 1;
}

void RecordingJavaBridge::AddObject(const std::string& objectName, const std::string& className) {
    AddClass(className);
    int existing = EntityNamed(objectName);
    if (existing >= 0) {
        // The entity keeps its index, so handles already given out for this object see the new
        // class.
        entities_[existing].className = className;
        return;
    }
    entities_.push_back({objectName, className, false});
    // Entities are not removed, so an index stored here or in a handle stays good while the vector
    // grows.
    byName_[objectName] = static_cast<int>(entities_.size()) - 1;
}

void RecordingJavaBridge::SetStaticInt(const std::string& className, const std::string& field,
                                       std::int32_t value) {
    AddClass(className);
    staticInts_[className + "." + field] = value;
}

void RecordingJavaBridge::SetStaticObject(const std::string& className, const std::string& field,
                                          const std::string& objectName) {
    AddClass(className);
    // The object name is looked up when the field is read, so the object itself may be added
    // later.
    staticObjects_[className + "." + field] = objectName;
}

void RecordingJavaBridge::SetResult(const std::string& receiver, const std::string& method,
                                    const std::string& signature, Result result) {
    // The signature is part of the key, which keeps overloads apart: vibrator.cancel()V is one
    // entry. Scripting the same key again replaces the answer, and reading an answer does not use
    // it up.
    results_.insert_or_assign(receiver + "." + method + signature, std::move(result));
}

void RecordingJavaBridge::ThrowOn(const std::string& receiver, const std::string& member,
                                  JavaException exception, int times) {
    throws_.insert_or_assign(receiver + "." + member, PendingThrow{std::move(exception), times});
}

std::vector<RecordingJavaBridge::Call> RecordingJavaBridge::CallsTo(
    const std::string& member) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.member == member) out.push_back(c);
    return out;
}

int RecordingJavaBridge::EntityNamed(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

// A null reference gives -1 and is not misuse. A handle that was not issued here, or that was
// released, is noted and then thrown as logic_error, so the mistake stays in Misuse() even if the
// code under test catches the exception.
int RecordingJavaBridge::Resolve(JavaRef ref, const char* use) {
    if (!ref) return -1;
    auto it = handles_.find(ref.handle);
    if (it == handles_.end() || !it->second.live) {
        std::string what = std::string(use) + " with a " +
                           (it == handles_.end() ? "foreign" : "released") + " reference";
        misuse_.push_back(what);
        throw std::logic_error(what);
    }
    return it->second.entity;
}

// A negative entity becomes the null reference. Each call takes a new id, so two references to one
// object have to be released separately, and an old id cannot come to mean something else.
JavaRef RecordingJavaBridge::NewHandle(int entity, bool global) {
    if (entity < 0) return {};
    std::uintptr_t id = nextHandle_++;
    handles_[id] = Handle{entity, global, true};
    ++(global ? liveGlobals_ : liveLocals_);
    return {id};
}

void RecordingJavaBridge::ThrowIfScripted(const std::string& receiver, const std::string& member) {
    auto it = throws_.find(receiver + "." + member);
    if (it == throws_.end()) return;
    // Copied first, because erasing the entry below destroys the stored exception.
    JavaException exception = it->second.exception;
    // With times 2 the first use leaves 1, and the second reaches 0 and removes the entry, so the
    // third use succeeds. A count of -1 is not touched and keeps throwing.
    if (it->second.times > 0 && --it->second.times == 0) throws_.erase(it);
    throw exception;
}

JavaRef RecordingJavaBridge::FindClass(const char* className) {
    if (!className || !*className) throw std::invalid_argument("FindClass needs a class name");
    std::string name = className;
    // Logged before anything can throw, so a failed lookup shows in Calls() as well.
    calls_.push_back({Call::Kind::FindClass, name, "", "", {}});
    // The empty member matches the key that ThrowOn builds for FindClass.
    ThrowIfScripted(name, "");
    int entity = EntityNamed(name);
    // An object's name does not count as a class, even though both share one table.
    if (entity < 0 || !entities_[entity].isClass) {
        throw JavaException("java.lang.NoClassDefFoundError", name);
    }
    return NewHandle(entity, false);
}

std::int32_t RecordingJavaBridge::GetStaticIntField(JavaRef cls, const char* name) {
    CheckField(cls, name, "Ljava/lang/Object;");  // the name and class; the type is fixed
    // Resolved before the call is logged, so a read through a released handle appears in Misuse()
    // and not in Calls().
    int entity = Resolve(cls, "GetStaticIntField");
    const std::string& className = entities_[entity].name;
    calls_.push_back({Call::Kind::StaticIntField, className, name, "I", {}});
    ThrowIfScripted(className, name);
    auto it = staticInts_.find(className + "." + name);
    if (it == staticInts_.end()) throw JavaException("java.lang.NoSuchFieldError", name);
    return it->second;
}

JavaRef RecordingJavaBridge::GetStaticObjectField(JavaRef cls, const char* name,
                                                  const char* signature) {
    CheckField(cls, name, signature);
    int entity = Resolve(cls, "GetStaticObjectField");
    const std::string className = entities_[entity].name;
    calls_.push_back({Call::Kind::StaticObjectField, className, name, signature, {}});
    ThrowIfScripted(className, name);
    auto it = staticObjects_.find(className + "." + name);
    if (it == staticObjects_.end()) throw JavaException("java.lang.NoSuchFieldError", name);
    // The field exists but was scripted as Java null, unlike a missing entry, which throws
    // NoSuchFieldError.
    if (it->second.empty()) return {};
    return NewHandle(EntityNamed(it->second), false);
}

// An answer scripted for the object itself wins over one for its class. Static calls skip the
// second lookup because a class entity's name is already its class name. The pointer leads into
// results_, a map whose entries stay put when others are added.
const RecordingJavaBridge::Result* RecordingJavaBridge::Scripted(int entity,
                                                                 const std::string& method,
                                                                 const std::string& signature,
                                                                 bool isStatic) const {
    const Entity& e = entities_[entity];
    auto it = results_.find(e.name + "." + method + signature);
    if (it != results_.end()) return &it->second;
    if (!isStatic) {
        it = results_.find(e.className + "." + method + signature);
        if (it != results_.end()) return &it->second;
    }
    return nullptr;
}

// The order matters: bad references throw before the call is logged, while scripted exceptions and
// missing results come after, so Calls() holds the attempts that failed on the Java side.
const RecordingJavaBridge::Result* RecordingJavaBridge::Invoke(JavaRef receiver, bool isStatic,
                                                               const char* name,
                                                               const char* signature, JavaArgs args,
                                                               ReturnKind ret) {
    CheckCall(receiver, name, signature, args, ret);
    int entity = Resolve(receiver, name);
    const Entity& target = entities_[entity];
    // A static call needs a class entity and an instance call an object; a mismatch is the
    // caller's error, so it is logic_error and not a JavaException.
    if (isStatic != target.isClass) {
        std::string what = std::string(name) + (isStatic ? " called static on an object"
                                                         : " called on a class as an instance");
        misuse_.push_back(what);
        throw std::logic_error(what);
    }

    Call call{
        isStatic ? Call::Kind::StaticMethod : Call::Kind::Method, target.name, name, signature, {}};
    for (const JavaArg& arg : args) {
        switch (arg.kind) {
            case JavaArg::Kind::Long:
            case JavaArg::Kind::Int:
                call.args.push_back(std::to_string(arg.number));
                break;
            case JavaArg::Kind::LongArray:
                call.args.push_back(JoinNumbers(arg.longs));
                break;
            case JavaArg::Kind::IntArray:
                call.args.push_back(JoinNumbers(arg.ints));
                break;
            case JavaArg::Kind::Object: {
                // Object arguments are checked like the receiver, so passing a released handle
                // throws here, before the call is logged.
                int argEntity = Resolve(arg.object, name);
                call.args.push_back(argEntity < 0 ? "null" : entities_[argEntity].name);
                break;
            }
            case JavaArg::Kind::String:
                // The quotes keep the string "null" distinct from a null object, which is logged
                // bare.
                call.args.push_back("\"" + std::string(arg.text) + "\"");
                break;
        }
    }
    calls_.push_back(call);

    ThrowIfScripted(target.name, name);
    // The object's own entry is tried first. If it throws, the count on the class entry is not
    // spent.
    if (!isStatic) ThrowIfScripted(target.className, name);
    const Result* result = Scripted(entity, name, signature, isStatic);
    // A void call needs no script, so it returns before the missing-result check. For the other
    // kinds the pointer is not null, which lets the Call methods dereference it directly.
    if (ret == ReturnKind::Void) return nullptr;
    if (!result) {
        throw JavaException("java.lang.NoSuchMethodError", target.name + "." + name + signature);
    }
    return result;
}

JavaRef RecordingJavaBridge::ObjectResult(const Result& result) {
    if (result.kind == Result::Kind::NewObject) {
        std::string simple = SimpleName(result.name);
        // Numbers run per simple name, so the first android/os/VibrationEffect made is
        // VibrationEffect#1 and the next VibrationEffect#2. Classes that share a simple name share
        // the counter, which keeps their object names apart.
        std::string objectName = simple + "#" + std::to_string(++createdCount_[simple]);
        AddObject(objectName, result.name);
        return NewHandle(EntityNamed(objectName), false);
    }
    if (result.kind != Result::Kind::Object || result.name.empty()) return {};
    int entity = EntityNamed(result.name);
    // A name that was not added is a mistake in the test script, so it must not look like a Java
    // exception that the code under test might handle.
    if (entity < 0) throw std::logic_error("scripted result names unknown object " + result.name);
    return NewHandle(entity, false);
}

void RecordingJavaBridge::CallVoidMethod(JavaRef object, const char* name, const char* signature,
                                         JavaArgs args) {
    Invoke(object, false, name, signature, args, ReturnKind::Void);
}

bool RecordingJavaBridge::CallBooleanMethod(JavaRef object, const char* name, const char* signature,
                                            JavaArgs args) {
    return Invoke(object, false, name, signature, args, ReturnKind::Boolean)->boolean;
}

std::int32_t RecordingJavaBridge::CallIntMethod(JavaRef object, const char* name,
                                                const char* signature, JavaArgs args) {
    return Invoke(object, false, name, signature, args, ReturnKind::Int)->number;
}

JavaRef RecordingJavaBridge::CallObjectMethod(JavaRef object, const char* name,
                                              const char* signature, JavaArgs args) {
    return ObjectResult(*Invoke(object, false, name, signature, args, ReturnKind::Object));
}

void RecordingJavaBridge::CallStaticVoidMethod(JavaRef cls, const char* name, const char* signature,
                                               JavaArgs args) {
    Invoke(cls, true, name, signature, args, ReturnKind::Void);
}

bool RecordingJavaBridge::CallStaticBooleanMethod(JavaRef cls, const char* name,
                                                  const char* signature, JavaArgs args) {
    return Invoke(cls, true, name, signature, args, ReturnKind::Boolean)->boolean;
}

std::int32_t RecordingJavaBridge::CallStaticIntMethod(JavaRef cls, const char* name,
                                                      const char* signature, JavaArgs args) {
    return Invoke(cls, true, name, signature, args, ReturnKind::Int)->number;
}

JavaRef RecordingJavaBridge::CallStaticObjectMethod(JavaRef cls, const char* name,
                                                    const char* signature, JavaArgs args) {
    return ObjectResult(*Invoke(cls, true, name, signature, args, ReturnKind::Object));
}

JavaRef RecordingJavaBridge::NewGlobalRef(JavaRef ref) {
    if (!ref) return {};
    // The new handle is independent of the old one: the local reference stays live and still needs
    // its own release.
    return NewHandle(Resolve(ref, "NewGlobalRef"), true);
}

void RecordingJavaBridge::DeleteGlobalRef(JavaRef ref) {
    if (!ref) return;
    auto it = handles_.find(ref.handle);
    // Wrong releases are noted but not thrown, and the live count stays unchanged. The kind must
    // match too, so a local handle passed here remains live.
    if (it == handles_.end() || !it->second.live || !it->second.global) {
        misuse_.push_back(it == handles_.end() ? "DeleteGlobalRef of a foreign reference"
                          : !it->second.live   ? "DeleteGlobalRef of a released reference"
                                               : "DeleteGlobalRef of a local reference");
        return;
    }
    // The entry stays in the table marked dead, so later use is reported as released and not as
    // foreign.
    it->second.live = false;
    --liveGlobals_;
}

void RecordingJavaBridge::DeleteLocalRef(JavaRef ref) {
    if (!ref) return;
    auto it = handles_.find(ref.handle);
    // The mirror of DeleteGlobalRef: a global handle is refused here and stays live.
    if (it == handles_.end() || !it->second.live || it->second.global) {
        misuse_.push_back(it == handles_.end() ? "DeleteLocalRef of a foreign reference"
                          : !it->second.live   ? "DeleteLocalRef of a released reference"
                                               : "DeleteLocalRef of a global reference");
        return;
    }
    it->second.live = false;
    --liveLocals_;
}

}  // namespace knead

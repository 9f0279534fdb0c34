// Reflection: each component and record lists its fields once in Reflect(Fields&). The same list
// loads scene files, writes and reads JSON records, clones templates and dispatches animation
// events by handler name.
#pragma once

#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Json.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

namespace knead {

class Fields;
class SceneObject;

// Argument of an animation event (clips may carry a number or a text with the event).
struct EventArgs {
    float floatValue = 0;
    int intValue = 0;
    std::string text;
};

// Resolves references and shared assets while reading or writing fields.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual Json EncodeRef(const Object* target) { return target ? Json(target->InstanceId()) : Json(nullptr); }
    virtual Object* DecodeRef(const Json& j) {
        (void)j;
        return nullptr;
    }
    // Shared assets: by path in files; by identity when cloning.
    virtual Json EncodeAsset(const std::shared_ptr<void>& asset, const Asset* base) {
        return base && !base->assetPath.empty() ? Json(base->assetPath) : Json(nullptr);
    }
    virtual std::shared_ptr<void> DecodeAssetHandle(const Json& j) {
        (void)j;
        return nullptr;
    }
    // Name of the file being read, for error messages.
    std::string source;
    // Set by a codec whose value has the right type but cannot be held (a number out of range),
    // so the field's error says so; the reader clears it.
    const char* readProblem = nullptr;
    // Fields reported as unreadable so far (ReportFieldError counts them).
    mutable int fieldErrors = 0;
};

// Looks for the first component on a scene object that passes the check (used by Ref decoding).
Object* FindComponentMatching(Object* sceneObject, bool (*matches)(Object*));
bool IsSceneObject(Object* o);
void ReportFieldError(const FieldContext& ctx, const char* field, const std::string& message);

template <class T, class = void>
struct HasReflect : std::false_type {};
template <class T>
struct HasReflect<T, std::void_t<decltype(std::declval<T&>().Reflect(std::declval<Fields&>()))>>
    : std::true_type {};

template <class T, class = void>
struct FieldCodec;  // specialised below for each supported kind of field

class Fields {
public:
    enum class Mode { Read, Write, Event };

    // Reading fills only the keys it finds; writing appends keys in field order.
    static Fields Reader(const Json& in, FieldContext& ctx) { return Fields(Mode::Read, &in, nullptr, ctx); }
    static Fields Writer(Json& out, FieldContext& ctx) { return Fields(Mode::Write, nullptr, &out, ctx); }
    static Fields EventDispatcher(const char* name, const EventArgs& args, FieldContext& ctx) {
        Fields f(Mode::Event, nullptr, nullptr, ctx);
        f.eventName_ = name;
        f.eventArgs_ = &args;
        return f;
    }

    Mode GetMode() const { return mode_; }
    bool Handled() const { return handled_; }
    FieldContext& Context() { return *ctx_; }

    template <class T>
    Fields& operator()(const char* name, T& value) {
        if (mode_ == Mode::Read) {
            auto it = in_->find(name);
            if (it != in_->end()) {
                ctx_->readProblem = nullptr;
                if (!FieldCodec<T>::Read(*it, value, *ctx_))
                    ReportFieldError(*ctx_, name, ctx_->readProblem ? ctx_->readProblem : "has the wrong type");
                ctx_->readProblem = nullptr;
            }
        } else if (mode_ == Mode::Write) {
            Json j;
            FieldCodec<T>::Write(j, value, *ctx_);
            (*out_)[name] = std::move(j);
        }
        return *this;
    }

    // Declares an animation-event handler: fn() or fn(const EventArgs&).
    template <class F>
    Fields& Event(const char* name, F&& fn) {
        if (mode_ == Mode::Event && !handled_ && std::strcmp(name, eventName_) == 0) {
            handled_ = true;
            if constexpr (std::is_invocable_v<F, const EventArgs&>) fn(*eventArgs_);
            else fn();
        }
        return *this;
    }

private:
    Fields(Mode m, const Json* in, Json* out, FieldContext& ctx) : mode_(m), in_(in), out_(out), ctx_(&ctx) {}
    Mode mode_;
    const Json* in_;
    Json* out_;
    FieldContext* ctx_;
    const char* eventName_ = "";
    const EventArgs* eventArgs_ = nullptr;
    bool handled_ = false;
};

// ---- codecs ----

template <>
struct FieldCodec<bool> {
    static void Write(Json& j, const bool& v, FieldContext&) { j = v; }
    static bool Read(const Json& j, bool& v, FieldContext&) {
        if (j.is_boolean()) { v = j.get<bool>(); return true; }
        if (j.is_number_integer()) { v = j.get<int64_t>() != 0; return true; }
        return false;
    }
};

// Reads a JSON number as an integer of type T only when it is a whole number T can hold: a
// number outside T's range is an error, never a wrap or an undefined conversion.
template <class T>
bool ReadWholeNumber(const Json& j, T& v, FieldContext& ctx) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    constexpr bool isSigned = std::is_signed_v<T>;
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
            ctx.readProblem = "is out of range";
            return false;
        }
        v = static_cast<T>(u);
        return true;
    }
    if (j.is_number_integer()) {
        int64_t s = j.get<int64_t>();
        bool fits = isSigned ? (s >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                                s <= static_cast<int64_t>(std::numeric_limits<T>::max()))
                             : (s >= 0 && static_cast<uint64_t>(s) <= static_cast<uint64_t>(std::numeric_limits<T>::max()));
        if (!fits) {
            ctx.readProblem = "is out of range";
            return false;
        }
        v = static_cast<T>(s);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::trunc(d) != d) return false;  // not a whole number (or not a number)
        // Compared as doubles against powers of two, which are exact: [min, max + 1).
        constexpr int bits = std::numeric_limits<T>::digits;
        const double upper = std::ldexp(1.0, bits);
        const double lower = isSigned ? -upper : 0.0;
        if (!(d >= lower && d < upper)) {
            ctx.readProblem = "is out of range";
            return false;
        }
        v = static_cast<T>(d);
        return true;
    }
    return false;
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Write(Json& j, const T& v, FieldContext&) { j = v; }
    static bool Read(const Json& j, T& v, FieldContext& ctx) { return ReadWholeNumber(j, v, ctx); }
};

// The double nearest to the shortest decimal text that reads back as the same float, so 0.1f
// is written as 0.1 rather than 0.10000000149011612.
double FloatForJson(float v);
// A JSON number as a float: false when it lies beyond the float range (converting it would be
// undefined); numbers too small for a float read as zero or the nearest tiny float.
bool FloatFromJson(double d, float& out);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Write(Json& j, const T& v, FieldContext&) {
        if constexpr (std::is_same_v<T, float>) j = FloatForJson(v);
        else j = static_cast<double>(v);
    }
    static bool Read(const Json& j, T& v, FieldContext& ctx) {
        if (!j.is_number()) return false;
        double d = j.get<double>();
        if constexpr (std::is_same_v<T, float>) {
            if (!FloatFromJson(d, v)) {
                ctx.readProblem = "is out of range";
                return false;
            }
        } else {
            v = static_cast<T>(d);
        }
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Write(Json& j, const T& v, FieldContext&) { j = static_cast<int64_t>(v); }
    static bool Read(const Json& j, T& v, FieldContext& ctx) {
        if (!j.is_number_integer()) return false;
        std::underlying_type_t<T> raw{};
        if (!ReadWholeNumber(j, raw, ctx)) return false;
        v = static_cast<T>(raw);
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static void Write(Json& j, const std::string& v, FieldContext&) { j = v; }
    static bool Read(const Json& j, std::string& v, FieldContext&) {
        if (j.is_null()) { v.clear(); return true; }
        if (!j.is_string()) return false;
        v = j.get<std::string>();
        return true;
    }
};

bool ReadFloats(const Json& j, float* out, int n);

template <>
struct FieldCodec<Vec2> {
    static void Write(Json& j, const Vec2& v, FieldContext&) { j = Json::array({v.x, v.y}); }
    static bool Read(const Json& j, Vec2& v, FieldContext&) { return ReadFloats(j, &v.x, 2); }
};
template <>
struct FieldCodec<Vec3> {
    static void Write(Json& j, const Vec3& v, FieldContext&) { j = Json::array({v.x, v.y, v.z}); }
    static bool Read(const Json& j, Vec3& v, FieldContext&) { return ReadFloats(j, &v.x, 3); }
};
template <>
struct FieldCodec<Vec4> {
    static void Write(Json& j, const Vec4& v, FieldContext&) { j = Json::array({v.x, v.y, v.z, v.w}); }
    static bool Read(const Json& j, Vec4& v, FieldContext&) { return ReadFloats(j, &v.x, 4); }
};
template <>
struct FieldCodec<Quat> {
    static void Write(Json& j, const Quat& v, FieldContext&) { j = Json::array({v.x, v.y, v.z, v.w}); }
    static bool Read(const Json& j, Quat& v, FieldContext&) {
        // Three numbers are Euler degrees; four are a quaternion.
        if (j.is_array() && j.size() == 3) {
            Vec3 e;
            if (!ReadFloats(j, &e.x, 3)) return false;
            v = Euler(e);
            return true;
        }
        return ReadFloats(j, &v.x, 4);
    }
};
bool ReadColor(const Json& j, Color& c);
template <>
struct FieldCodec<Color> {
    static void Write(Json& j, const Color& v, FieldContext&) { j = Json::array({v.r, v.g, v.b, v.a}); }
    // [r,g,b], [r,g,b,a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
    static bool Read(const Json& j, Color& v, FieldContext&) { return ReadColor(j, v); }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static bool Matches(Object* o) { return dynamic_cast<T*>(o) != nullptr; }
    static void Write(Json& j, const Ref<T>& v, FieldContext& ctx) { j = ctx.EncodeRef(v.Get()); }
    static bool Read(const Json& j, Ref<T>& v, FieldContext& ctx) {
        if (j.is_null() || (j.is_number_integer() && j.get<int64_t>() == 0)) { v.Reset(); return true; }
        Object* o = ctx.DecodeRef(j);
        if (!o && ctx.readProblem) return false;  // malformed: the field keeps its value
        if (!o) { v.Reset(); return true; }       // a reference to nothing reads as empty
        T* t = dynamic_cast<T*>(o);
        if (!t && IsSceneObject(o)) t = static_cast<T*>(FindComponentMatching(o, &Matches));
        if (!t) return false;
        v = Ref<T>(t);
        return true;
    }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Write(Json& j, const std::shared_ptr<T>& v, FieldContext& ctx) {
        j = ctx.EncodeAsset(std::static_pointer_cast<void>(v), v.get());
    }
    static bool Read(const Json& j, std::shared_ptr<T>& v, FieldContext& ctx) {
        if (j.is_null()) { v.reset(); return true; }
        if (j.is_string()) {
            v = AssetStore::Load<T>(j.get<std::string>());
            return true;  // a load failure has been logged by the store
        }
        std::shared_ptr<void> h = ctx.DecodeAssetHandle(j);
        v = std::static_pointer_cast<T>(h);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Write(Json& j, const std::vector<T>& v, FieldContext& ctx) {
        j = Json::array();
        for (const T& e : v) {
            Json item;
            FieldCodec<T>::Write(item, e, ctx);
            j.push_back(std::move(item));
        }
    }
    static bool Read(const Json& j, std::vector<T>& v, FieldContext& ctx) {
        if (j.is_null()) { v.clear(); return true; }
        if (!j.is_array()) return false;
        std::vector<T> out;
        out.reserve(j.size());
        for (const auto& item : j) {
            T e{};
            if (!FieldCodec<T>::Read(item, e, ctx)) return false;
            out.push_back(std::move(e));
        }
        v = std::move(out);
        return true;
    }
};

// std::vector<bool> has no bool& elements.
template <>
struct FieldCodec<std::vector<bool>> {
    static void Write(Json& j, const std::vector<bool>& v, FieldContext&) {
        j = Json::array();
        for (bool b : v) j.push_back(b);
    }
    static bool Read(const Json& j, std::vector<bool>& v, FieldContext&) {
        if (!j.is_array()) return false;
        v.clear();
        for (const auto& item : j) {
            if (!item.is_boolean()) return false;
            v.push_back(item.get<bool>());
        }
        return true;
    }
};

// Plain records with their own Reflect(Fields&): a nested JSON object.
template <class T>
struct FieldCodec<T, std::enable_if_t<HasReflect<T>::value && !std::is_base_of_v<Object, T>>> {
    static void Write(Json& j, const T& v, FieldContext& ctx) {
        j = Json::object();
        Fields f = Fields::Writer(j, ctx);
        const_cast<T&>(v).Reflect(f);
    }
    static bool Read(const Json& j, T& v, FieldContext& ctx) {
        if (!j.is_object()) return false;
        Fields f = Fields::Reader(j, ctx);
        v.Reflect(f);
        return true;
    }
};

// Records held by shared pointer (for example nested records that are not assets).
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<!std::is_base_of_v<Asset, T> && HasReflect<T>::value>> {
    static void Write(Json& j, const std::shared_ptr<T>& v, FieldContext& ctx) {
        if (!v) { j = nullptr; return; }
        FieldCodec<T>::Write(j, *v, ctx);
    }
    static bool Read(const Json& j, std::shared_ptr<T>& v, FieldContext& ctx) {
        if (j.is_null()) { v.reset(); return true; }
        auto p = std::make_shared<T>();
        if (!FieldCodec<T>::Read(j, *p, ctx)) return false;
        v = p;
        return true;
    }
};

}  // namespace knead

// Argument values, the exception type and the signature check shared by every Java bridge.
#include "engine/app/JavaBridge.h"

#include <utility>

namespace knead {

// Builds tagged arguments for Java calls and checks a call against its JNI signature before it is
// made. Each factory sets the kind and the one field that goes with it, leaving the others at
// their defaults. CheckCall walks the signature with NextType, compares each parameter with the
// next argument through Fits, then tests the return type with ReturnFits; CheckField uses the same
// reader for a single type. Every mismatch ends in Refuse, which throws. JavaException and
// JavaLocalRef hold what comes back from a call: an error's text, or a reference to release.
JavaArg JavaArg::Long(std::int64_t value) {
    JavaArg a;
    a.kind = Kind::Long;
    a.number = value;
    return a;
}

JavaArg JavaArg::Int(std::int32_t value) {
    JavaArg a;
    a.kind = Kind::Int;
    a.number = value;
    return a;
}

JavaArg JavaArg::LongArray(std::span<const std::int64_t> values) {
    JavaArg a;
    a.kind = Kind::LongArray;
    a.longs = values;
    return a;
}

JavaArg JavaArg::IntArray(std::span<const std::int32_t> values) {
    JavaArg a;
    a.kind = Kind::IntArray;
    a.ints = values;
    return a;
}

JavaArg JavaArg::Object(JavaRef value) {
    JavaArg a;
    a.kind = Kind::Object;
    a.object = value;
    return a;
}

JavaArg JavaArg::String(std::string_view value) {
    JavaArg a;
    a.kind = Kind::String;
    a.text = value;
    return a;
}

namespace {

// With class "a.B" and message "x" the text is "a.B: x"; without a message it is the class name
// alone, with no dangling colon.
std::string ExceptionText(const std::string& className, const std::string& message) {
    return message.empty() ? className : className + ": " + message;
}

const char* KindName(JavaArg::Kind kind) {
    switch (kind) {
        case JavaArg::Kind::Long:
            return "long";
        case JavaArg::Kind::Int:
            return "int";
        case JavaArg::Kind::LongArray:
            return "long[]";
        case JavaArg::Kind::IntArray:
            return "int[]";
        case JavaArg::Kind::Object:
            return "object";
        case JavaArg::Kind::String:
            return "string";
    }
    return "?";
}

// Reads one field descriptor starting at `pos`; returns an empty view when there is none.
std::string_view NextType(std::string_view sig, std::size_t& pos) {
    // The start is kept before the brackets are skipped, so an array's type includes them: "[[I)"
    // gives "[[I" and leaves pos at 3, on the ')'. On failure pos may stand past some brackets, so
    // callers stop there.
    std::size_t start = pos;
    while (pos < sig.size() && sig[pos] == '[') ++pos;
    if (pos >= sig.size()) return {};
    char c = sig[pos];
    if (c == 'L') {
        // A class name runs to its ';', and an empty one ("L;") is refused. 'V' is in neither
        // branch, so void is no parameter or array element.
        std::size_t end = sig.find(';', pos);
        if (end == std::string_view::npos || end == pos + 1) return {};
        pos = end + 1;
    } else if (std::string_view("ZBCSIJFD").find(c) != std::string_view::npos) {
        ++pos;
    } else {
        return {};
    }
    return sig.substr(start, pos - start);
}

// Reads the first character, so callers must not pass an empty type.
bool IsReference(std::string_view type) {
    return type[0] == 'L' || type[0] == '[';
}

bool Fits(std::string_view type, JavaArg::Kind kind) {
    switch (kind) {
        case JavaArg::Kind::Long:
            return type == "J";
        case JavaArg::Kind::Int:
            return type == "I";
        case JavaArg::Kind::LongArray:
            return type == "[J";
        case JavaArg::Kind::IntArray:
            return type == "[I";
        case JavaArg::Kind::Object:
            // An object argument also fits an array parameter, since arrays are Java objects; the
            // class itself is not compared.
            return IsReference(type);
        case JavaArg::Kind::String:
            return type == "Ljava/lang/String;" || type == "Ljava/lang/Object;" ||
                   type == "Ljava/lang/CharSequence;";
    }
    return false;
}

bool ReturnFits(std::string_view type, JavaBridge::ReturnKind ret) {
    switch (ret) {
        case JavaBridge::ReturnKind::Void:
            return type == "V";
        case JavaBridge::ReturnKind::Boolean:
            return type == "Z";
        case JavaBridge::ReturnKind::Int:
            return type == "I";
        case JavaBridge::ReturnKind::Object:
            return !type.empty() && IsReference(type);
    }
    return false;
}

[[noreturn]] void Refuse(const char* name, std::string_view sig, const std::string& why) {
    throw std::invalid_argument("Java call " + std::string(name ? name : "?") + std::string(sig) +
                                ": " + why);
}

}  // namespace

// The base is initialised before the members, so its text is built while both strings are still
// whole; only then are they moved.
JavaException::JavaException(std::string className, std::string message)
    : std::runtime_error(ExceptionText(className, message)),
      className_(std::move(className)),
      message_(std::move(message)) {}

JavaLocalRef::JavaLocalRef(JavaLocalRef&& other) noexcept
    : bridge_(other.bridge_), ref_(other.ref_) {
    // The source is emptied, so just one of the two releases the reference.
    other.ref_ = {};
}

JavaLocalRef& JavaLocalRef::operator=(JavaLocalRef&& other) noexcept {
    if (this != &other) {
        // The held reference is released before the new one is taken; the self-check keeps that
        // from releasing the very reference being moved.
        Reset();
        bridge_ = other.bridge_;
        ref_ = other.ref_;
        other.ref_ = {};
    }
    return *this;
}

void JavaLocalRef::Reset() {
    if (ref_ && bridge_) bridge_->DeleteLocalRef(ref_);
    ref_ = {};
}

void JavaBridge::CheckCall(JavaRef receiver, const char* name, const char* signature, JavaArgs args,
                           ReturnKind ret) {
    std::string_view sig = signature ? signature : "";
    if (!name || !*name) Refuse(name, sig, "no method name");
    if (!receiver) Refuse(name, sig, "null receiver");
    if (sig.empty() || sig[0] != '(') Refuse(name, sig, "malformed signature");
    std::size_t pos = 1;
    std::size_t index = 0;
    const JavaArg* arg = args.begin();
    while (pos < sig.size() && sig[pos] != ')') {
        std::string_view type = NextType(sig, pos);
        if (type.empty()) Refuse(name, sig, "malformed signature");
        if (arg == args.end()) Refuse(name, sig, "too few arguments");
        if (!Fits(type, arg->kind)) {
            Refuse(name, sig,
                   "argument " + std::to_string(index + 1) + " is " + KindName(arg->kind) +
                       ", the signature wants " + std::string(type));
        }
        ++arg;
        ++index;
    }
    if (pos >= sig.size()) Refuse(name, sig, "malformed signature");
    if (arg != args.end()) Refuse(name, sig, "too many arguments");
    ++pos;  // past ')'
    std::string_view retType;
    if (pos < sig.size() && sig[pos] == 'V') {
        retType = sig.substr(pos, 1);
        ++pos;
    } else {
        retType = NextType(sig, pos);
    }
    if (retType.empty() || pos != sig.size()) Refuse(name, sig, "malformed signature");
    if (!ReturnFits(retType, ret)) Refuse(name, sig, "return type does not fit this call");
}

void JavaBridge::CheckField(JavaRef cls, const char* name, const char* signature) {
    std::string_view sig = signature ? signature : "";
    if (!name || !*name) Refuse(name, sig, "no field name");
    if (!cls) Refuse(name, sig, "null class");
    std::size_t pos = 0;
    std::string_view type = NextType(sig, pos);
    if (type.empty() || pos != sig.size() || !IsReference(type)) {
        Refuse(name, sig, "not an object field signature");
    }
}

}  // namespace knead

// Strict readers for the animation JSON files: each fault names the key it was found at.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/base/Json.h"
#include "engine/base/Math.h"

namespace knead {

class AnimJsonReader {
public:
    // Thrown while reading; the asset loader turns it into one logged error naming the file.
    struct Error {
        std::string where;
        std::string what;
        std::string Text() const { return where.empty() ? what : where + ": " + what; }
    };

    [[noreturn]] static void Fail(const std::string& where, const std::string& what);

    static std::string Key(const std::string& where, const char* key);
    static std::string Index(const std::string& where, size_t index);

    static void RequireObject(const Json& j, const std::string& where);
    // Every key of obj must be one of allowed (keys starting with "_" are comments).
    static void AllowKeys(const Json& obj, std::initializer_list<const char*> allowed,
                          const std::string& where);

    static bool Has(const Json& obj, const char* key) { return obj.find(key) != obj.end(); }
    // An array member, or an empty array when the key is absent.
    static const Json& Array(const Json& obj, const char* key, const std::string& where);
    static float Number(const Json& obj, const char* key, float fallback, const std::string& where);
    static float RequiredNumber(const Json& obj, const char* key, const std::string& where);
    static int Integer(const Json& obj, const char* key, int fallback, const std::string& where);
    static bool Bool(const Json& obj, const char* key, bool fallback, const std::string& where);
    static std::string String(const Json& obj, const char* key, const std::string& fallback,
                              const std::string& where);
    static std::string RequiredString(const Json& obj, const char* key, const std::string& where);
    // A number or an array of 1..maxCount numbers; returns how many were read.
    static int Floats(const Json& value, float* out, int maxCount, const std::string& where);
    static Color ColorValue(const Json& value, const std::string& where);
};

}  // namespace knead

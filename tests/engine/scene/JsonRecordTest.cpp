// JSON records: compact text in field order; partial reads keep constructed values.
#include <cstdint>
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/JsonRecord.h"

using namespace knead;

namespace {
// Reflect is the one description of the record: the same call chain serves ToJsonText and
// FromJsonText, and its order is the order of the keys in the text.
struct Inner {
    int a = 1;
    std::vector<int> list;
    void Reflect(Fields& f) { f("a", a)("list", list); }
};
struct Outer {
    std::string key;
    int number = 7;
    bool flag = true;
    float ratio = 0.1f;
    Inner inner;
    void Reflect(Fields& f) { f("key", key)("number", number)("flag", flag)("ratio", ratio)("inner", inner); }
};
}  // namespace

TEST(JsonRecord, CompactTextInFieldOrder) {
    Outer o;
    o.key = "K";
    o.inner.list = {0, 2};
    // ratio prints as 0.1, the short form of the float, rather than with the digits of its widened
    // double (0.10000000149...).
    EXPECT_EQ(ToJsonText(o), R"({"key":"K","number":7,"flag":true,"ratio":0.1,"inner":{"a":1,"list":[0,2]}})");
}

TEST(JsonRecord, PartialReadKeepsConstructedValues) {
    Outer o;
    // The rule reaches into nested records: inner is present but lacks a, which stays at 1 instead
    // of becoming 0.
    ASSERT_TRUE(FromJsonText(R"({"number":3,"inner":{"list":[5]}})", o));
    EXPECT_EQ(o.number, 3);
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(o.inner.a, 1);
    EXPECT_EQ(o.inner.list, std::vector<int>{5});
}

TEST(JsonRecord, InvalidTextIsAnError) {
    // The last two are valid JSON, but a record needs an object at the top level, so they fail
    // like the malformed ones.
    const char* bad[] = {"", "{", "not json", "[1,2]", "42"};
    for (const char* text : bad) {
        Outer o;
        std::string err;
        EXPECT_FALSE(FromJsonText(text, o, &err)) << text;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(o.number, 7);
    }
}

namespace {
// The starting values are distinct and non-zero, so a refused number that still zeroed or
// overwrote its field would show.
struct Numbers {
    int32_t i32 = 11;
    uint32_t u32 = 12;
    int8_t i8 = 13;
    float f = 14.5f;
    void Reflect(Fields& f_) { f_("i32", i32)("u32", u32)("i8", i8)("f", f); }
};
}  // namespace

// A number that does not fit its field is an error for that field alone: the field keeps its
// value (never a wrapped or undefined conversion) and the others still read.
TEST(JsonRecord, OutOfRangeNumbersKeepTheFieldValue) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {R"({"i32":4294967396})", "i32"},  // wraps to 100 through a plain cast
        {R"({"i32":3e9})", "i32"},
        {R"({"i32":1e301})", "i32"},
        {R"({"i32":-2147483649})", "i32"},
        {R"({"i32":18446744073709551615})", "i32"},
        {R"({"u32":-1})", "u32"},
        {R"({"u32":4294967296})", "u32"},
        {R"({"u32":-1e3})", "u32"},
        {R"({"i8":128})", "i8"},
        {R"({"i8":-129.0})", "i8"},
        {R"({"f":1e300})", "f"},
        {R"({"f":-1e39})", "f"},
    };
    for (const Case& c : cases) {
        Numbers n;
        LogCapture log;
        // An out-of-range field does not fail the whole read: the result is still true, and the
        // refusal shows up in the log.
        ASSERT_TRUE(FromJsonText(c.text, n)) << c.text;
        EXPECT_EQ(n.i32, 11) << c.text;
        EXPECT_EQ(n.u32, 12u) << c.text;
        EXPECT_EQ(n.i8, 13) << c.text;
        EXPECT_EQ(n.f, 14.5f) << c.text;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.text;
        EXPECT_TRUE(log.Contains(std::string("\"") + c.field + "\" is out of range")) << c.text;
    }
}

TEST(JsonRecord, NumbersAtTheEdgesOfTheirRangeRead) {
    Numbers n;
    LogCapture log;
    // -128.0 is accepted for i8 although it is written with a decimal point, and 3.0e38 stays
    // below the float maximum of about 3.4e38.
    ASSERT_TRUE(FromJsonText(R"({"i32":-2147483648,"u32":4294967295,"i8":-128.0,"f":3.0e38})", n));
    EXPECT_EQ(n.i32, INT32_MIN);
    EXPECT_EQ(n.u32, UINT32_MAX);
    EXPECT_EQ(n.i8, -128);
    EXPECT_FLOAT_EQ(n.f, 3.0e38f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

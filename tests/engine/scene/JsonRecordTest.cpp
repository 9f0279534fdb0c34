// JSON records: compact text in field order; partial reads keep constructed values.
#include <gtest/gtest.h>

#include "engine/scene/JsonRecord.h"

using namespace knead;

namespace {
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
    EXPECT_EQ(ToJsonText(o), R"({"key":"K","number":7,"flag":true,"ratio":0.1,"inner":{"a":1,"list":[0,2]}})");
}

TEST(JsonRecord, PartialReadKeepsConstructedValues) {
    Outer o;
    ASSERT_TRUE(FromJsonText(R"({"number":3,"inner":{"list":[5]}})", o));
    EXPECT_EQ(o.number, 3);
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(o.inner.a, 1);
    EXPECT_EQ(o.inner.list, std::vector<int>{5});
}

TEST(JsonRecord, InvalidTextIsAnError) {
    const char* bad[] = {"", "{", "not json", "[1,2]", "42"};
    for (const char* text : bad) {
        Outer o;
        std::string err;
        EXPECT_FALSE(FromJsonText(text, o, &err)) << text;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(o.number, 7);
    }
}

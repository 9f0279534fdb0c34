// Tests of the preference store: typed values, the file round trip, and broken files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/PrefStore.h"
#include "support/TempDir.h"

namespace knead {
namespace {

using knead::test::TempDir;

// Tests the preference store from typed access in memory to its JSON file and the static Prefs
// facade. Values are set on one store, saved, and read by a second store opened on the same path,
// so what is compared has really passed through the file. Broken files are written as raw bytes,
// and LogCapture objects collect the messages Open and the setters give. Open must come before
// Save, and Close empties the store. This helper exposes a float's bit pattern for exact
// comparison.
std::uint32_t Bits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Binary mode keeps the bytes as given, and the stream closes on return, so the file is complete
// before a store opens it.
void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(PrefStoreTest, TypedGettersReturnDefaultsForAbsentOrOtherTypedKeys) {
    PrefStore store;
    EXPECT_EQ(store.GetInt("n"), 0);
    EXPECT_EQ(store.GetInt("n", 7), 7);
    EXPECT_EQ(store.GetFloat("f", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("s", "dflt"), "dflt");
    EXPECT_FALSE(store.HasKey("n"));

    store.SetInt("n", 42);
    store.SetFloat("f", 0.25f);
    store.SetString("s", "rye");
    EXPECT_EQ(store.GetInt("n", 7), 42);
    EXPECT_EQ(store.GetFloat("f"), 0.25f);
    EXPECT_EQ(store.GetString("s"), "rye");

    // A getter of another type sees the default, not a conversion.
    EXPECT_EQ(store.GetFloat("n", -1.f), -1.f);
    EXPECT_EQ(store.GetString("n", "x"), "x");
    // Text under an int getter gives the default as well; nothing tries to parse it.
    EXPECT_EQ(store.GetInt("s", 3), 3);

    // A setter of another type replaces the value and its type.
    store.SetString("n", "now text");
    // The old 42 must not survive beside the text: a key holds one value of one type.
    EXPECT_EQ(store.GetInt("n", 9), 9);
    EXPECT_EQ(store.GetString("n"), "now text");
}

TEST(PrefStoreTest, DeleteOneKeyOrAll) {
    PrefStore store;
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "3");
    store.DeleteKey("b");
    // Deleting a key that was never set does nothing, as the remaining keys below show.
    store.DeleteKey("never-set");
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("b", -1), -1);
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));
    store.DeleteAll();
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_FALSE(store.HasKey("a"));
}

TEST(PrefStoreTest, RoundTripsEveryValueExactlyThroughTheFile) {
    TempDir dir;
    std::string path = dir.File("prefs.json");
    // The hard cases for decimal text: 0.1 has no exact binary form, -0.0 must keep its sign,
    // 1e-45 rounds to the smallest subnormal, and the two limits sit at the ends of the normal
    // range.
    const std::vector<float> floats = {0.1f,   -0.0f,     std::numeric_limits<float>::max(),
                                       1e-45f, -123.456f, std::numeric_limits<float>::min()};
    // Covers the empty string, characters JSON must escape, UTF-8 of two, three and four bytes, an
    // embedded null kept by its explicit length, and text that is itself JSON and must stay text.
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "quote \" backslash \\ tab \t nl \n",
                                            "\xc3\xa9pi \xe2\x9c\x93 \xf0\x9f\x8d\x9e",
                                            std::string("nul\0inside", 10),
                                            "{\"PlayerData\":1}"};
    {
        PrefStore store;
        EXPECT_TRUE(store.Open(path));  // no file yet: a fresh store
        store.SetInt("int.min", std::numeric_limits<int>::min());
        store.SetInt("int.max", std::numeric_limits<int>::max());
        store.SetInt("", -5);  // the empty key is a key like any other
        for (size_t i = 0; i < floats.size(); ++i)
            store.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < texts.size(); ++i)
            store.SetString("t" + std::to_string(i), texts[i]);
        ASSERT_TRUE(store.Save());
    }
    PrefStore back;
    ASSERT_TRUE(back.Open(path));
    EXPECT_EQ(back.GetInt("int.min"), std::numeric_limits<int>::min());
    EXPECT_EQ(back.GetInt("int.max"), std::numeric_limits<int>::max());
    EXPECT_EQ(back.GetInt("", 0), -5);
    for (size_t i = 0; i < floats.size(); ++i) {
        // Compared by bits because -0.0f == 0.0f is true, which would hide a lost sign. The
        // default 99 makes a missing key fail.
        EXPECT_EQ(Bits(back.GetFloat("f" + std::to_string(i), 99.f)), Bits(floats[i])) << i;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back.GetString("t" + std::to_string(i), "missing"), texts[i]) << i;
    }
    // Three ints, six floats and six texts make 15 keys, so none was dropped or merged, the empty
    // key included.
    EXPECT_EQ(back.Keys().size(), 3 + floats.size() + texts.size());
}

TEST(PrefStoreTest, FileIsOneObjectOfTaggedValues) {
    TempDir dir;
    PrefStore store;
    store.Open(dir.File("prefs.json"));
    store.SetInt("coins", 12);
    store.SetFloat("volume", 0.5f);
    store.SetString("app_version", "0.1.0");
    ASSERT_TRUE(store.Save());
    std::optional<std::string> text = ReadFile(dir.File("prefs.json"));
    ASSERT_TRUE(text.has_value());
    // Parsed before comparing, so key order and spacing do not matter here.
    EXPECT_EQ(nlohmann::json::parse(*text), nlohmann::json::parse(R"({
        "coins": {"int": 12}, "volume": {"float": 0.5}, "app_version": {"text": "0.1.0"}})"));
    // Save writes exactly the text ToJsonText returns.
    EXPECT_EQ(*text, store.ToJsonText());
}

TEST(PrefStoreTest, SaveCreatesTheFolderAndFailsWithoutAFile) {
    TempDir dir;
    PrefStore store;
    {
        LogCapture log;
        // No Open came first, so there is no path to write to; Save reports that by its result and
        // an error in the log.
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "no preference file is open"));
    }
    std::string path = dir.File("new/folder/prefs.json");
    store.Open(path);
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(std::filesystem::exists(path));
    // Close forgets both the values and the path, which is why the Save below fails again although
    // the file exists.
    store.Close();
    EXPECT_FALSE(store.HasKey("a"));
    LogCapture log;
    EXPECT_FALSE(store.Save());
}

TEST(PrefStoreTest, RefusesFloatsWithoutAJsonForm) {
    PrefStore store;
    store.SetFloat("f", 2.f);
    // JSON has no number for NaN or the infinities, so the setter refuses them and a reload never
    // meets one.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        LogCapture log;
        store.SetFloat("f", bad);
        store.SetFloat("g", bad);
        // A refused value leaves the earlier 2 in place, and below, a key that was not there is
        // not created.
        EXPECT_EQ(store.GetFloat("f"), 2.f);
        EXPECT_FALSE(store.HasKey("g"));
        // One warning for each of the two calls; the capture is new in every round, so the count
        // does not add up.
        EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    }
}

TEST(PrefStoreTest, TextThatIsNotUtf8IsStoredAsItWillReload) {
    TempDir dir;
    std::string path = dir.File("prefs.json");
    PrefStore store;
    store.Open(path);
    {
        LogCapture log;
        // The literal is split because a hex escape takes every hex digit that follows, so "\xfec"
        // would be read as a single escape.
        store.SetString("name", std::string("ab\xff\xfe"
                                            "c"));
        // 0xC3 opens a two-byte sequence that never ends. Keys are repaired like values, so this
        // one is stored under "k" plus the replacement character.
        store.SetInt(std::string("k\xc3"), 4);
        EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    }
    // Each bad byte became U+FFFD, the bytes EF BF BD, when it was set. The value therefore reads
    // the same before saving and after reloading.
    EXPECT_EQ(store.GetString("name"),
              "ab\xef\xbf\xbd\xef\xbf\xbd"
              "c");
    EXPECT_EQ(store.GetInt("k\xef\xbf\xbd"), 4);
    ASSERT_TRUE(store.Save());
    PrefStore back;
    ASSERT_TRUE(back.Open(path));
    EXPECT_EQ(back.GetString("name"), store.GetString("name"));
    EXPECT_EQ(back.Keys(), store.Keys());
}

// Files the store must not trust whole: each is kept as it was as prefs.json.corrupt-1, and the
// store goes on with the entries that can be read (none, but "coins" where only the end is torn
// and "ok" in the last case).
TEST(PrefStoreTest, BrokenFilesAreKeptAsTheyWereAndTheStoreKeepsWhatItCanRead) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not valid JSON"},
        {"{\"coins\": {\"int\": 5}", "not valid JSON"},
        {"{\"coins\": {\"int\": 5}} trailing", "not valid JSON"},
        {"{\"bad\": {\"text\": \"\xff\"}}", "not valid JSON"},
        {"[1, 2]", "does not hold a JSON object"},
        {"null", "does not hold a JSON object"},
        {"{\"coins\": 5}", "\"coins\""},
        {"{\"coins\": {}}", "\"coins\""},
        {"{\"coins\": {\"int\": 5, \"text\": \"5\"}}", "\"coins\""},
        {"{\"coins\": {\"long\": 5}}", "\"coins\""},
        {"{\"coins\": {\"int\": 1.5}}", "\"coins\""},
        {"{\"coins\": {\"int\": \"5\"}}", "\"coins\""},
        {"{\"coins\": {\"int\": 2147483648}}", "\"coins\""},
        {"{\"coins\": {\"int\": -2147483649}}", "\"coins\""},
        {"{\"coins\": {\"int\": 18446744073709551615}}", "\"coins\""},
        {"{\"vol\": {\"float\": \"0.5\"}}", "\"vol\""},
        {"{\"vol\": {\"float\": 1e39}}", "\"vol\""},
        {"{\"vol\": {\"float\": null}}", "\"vol\""},
        {"{\"name\": {\"text\": 7}}", "\"name\""},
        {"{\"ok\": {\"int\": 1}, \"name\": {\"text\": [\"a\"]}}", "\"name\""},
    };
    for (const auto& [contents, fragment] : cases) {
        SCOPED_TRACE(contents);
        TempDir dir;
        std::string path = dir.File("prefs.json");
        WriteRaw(path, contents);
        PrefStore store;
        LogCapture log;
        EXPECT_FALSE(store.Open(path));
        std::vector<std::string> kept;
        if (contents.find("\"ok\"") != std::string::npos) kept = {"ok"};
        if (contents == "{\"coins\": {\"int\": 5}" || contents == "{\"coins\": {\"int\": 5}} trailing") kept = {"coins"};
        EXPECT_EQ(store.Keys(), kept);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, path)) << "the warning names the file";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, fragment));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "prefs.json.corrupt-1"));
        EXPECT_EQ(ReadFile(path + ".corrupt-1"), contents);

        // Saving afterwards writes a fresh file and leaves the kept copy alone.
        store.SetInt("coins", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ReadFile(path + ".corrupt-1"), contents);
        PrefStore back;
        EXPECT_TRUE(back.Open(path));
        EXPECT_EQ(back.GetInt("coins"), 1);
    }
}

// Damage to one entry of a file the store wrote loses that entry alone: a NaN or a number too
// large to parse (which make the whole text invalid JSON), a torn end, a key given twice.
TEST(PrefStoreTest, DamageToOneEntryKeepsTheOthers) {
    PrefStore writer;
    writer.SetString("PlayerData", "{\"money\":900}");
    writer.SetString("app_version", "0.1.0");
    writer.SetInt("currentSession", 4);
    writer.SetFloat("volume", 0.5f);
    const std::string good = writer.ToJsonText();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        std::string text;
        std::vector<std::string> keys;
    } cases[] = {
        {replaced("\"float\": 0.5", "\"float\": NaN"), {"PlayerData", "app_version", "currentSession"}},
        {replaced("\"int\": 4", "\"int\": 1e999"), {"PlayerData", "app_version", "volume"}},
        {replaced("\"int\": 4", "\"int\": 4.5"), {"PlayerData", "app_version", "volume"}},
        {good.substr(0, good.find("\"volume\"") + 14), {"PlayerData", "app_version", "currentSession"}},
        {replaced("\"app_version\"", "\"PlayerData\""), {"PlayerData", "currentSession", "volume"}},
        // The same damage in a file on one line.
        {R"({"PlayerData":{"text":"{\"money\":900}"},"app_version":{"text":"0.1.0"},"session_count":{"float":1e999}})",
         {"PlayerData", "app_version"}},
        {R"({"PlayerData":{"text":"{\"money\":900}"},"volume":{"float":NaN},"app_version":{"text":"0.1.0"}})",
         {"PlayerData", "app_version"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        const std::string path = dir.File("prefs.json");
        WriteRaw(path, c.text);
        PrefStore store;
        LogCapture log;
        EXPECT_FALSE(store.Open(path));
        EXPECT_EQ(store.Keys(), c.keys);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(ReadFile(path + ".corrupt-1"), c.text);
        EXPECT_EQ(store.GetString("app_version", "0.1.0"), "0.1.0");
        EXPECT_EQ(store.GetInt("currentSession", 4), 4);
    }
}

// Every new damage gets a copy of its own; the newest five stay.
TEST(PrefStoreTest, DamagedCopiesAreNumberedAndBounded) {
    TempDir dir;
    const std::string path = dir.File("prefs.json");
    for (int run = 1; run <= 7; ++run) {
        WriteRaw(path, "damage " + std::to_string(run));
        PrefStore store;
        LogCapture log;
        EXPECT_FALSE(store.Open(path));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "prefs.json.corrupt-" + std::to_string(run)));
    }
    std::vector<std::string> expected = {"prefs.json"};
    for (int n = 3; n <= 7; ++n) expected.push_back("prefs.json.corrupt-" + std::to_string(n));
    EXPECT_EQ(dir.Entries(), expected);
    EXPECT_EQ(ReadFile(path + ".corrupt-7"), std::string("damage 7"));
    EXPECT_EQ(ReadFile(path + ".corrupt-3"), std::string("damage 3"));
}

// A file that is there but cannot be read is not taken for damage: it is neither moved nor
// copied nor saved over, and the store runs on defaults, saying so once.
TEST(PrefStoreTest, AFileThatCannotBeReadIsLeftAlone) {
    TempDir dir;
    const std::string path = dir.File("prefs.json");
    std::filesystem::create_directories(path);  // reading it fails (EISDIR), as EIO would
    WriteRaw(path + "/inside", "the player's data");
    PrefStore store;
    LogCapture log;
    EXPECT_FALSE(store.Open(path));
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be read"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "will not save over it"));
    store.SetInt("coins", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "said once";
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(ReadFile(path + "/inside"), std::string("the player's data"));
}

TEST(PrefStoreTest, AcceptsEdgeValuesOfTheFormat) {
    TempDir dir;
    std::string path = dir.File("prefs.json");
    WriteRaw(path,
             "\xef\xbb\xbf{\"a\": {\"int\": -2147483648}, \"b\": {\"float\": 3}, "
             "\"c\": {\"text\": \"\\u00e9\"}, \"d\": {\"int\": 2147483647}}");
    PrefStore store;
    LogCapture log;
    EXPECT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("a"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetFloat("b"), 3.f);
    EXPECT_EQ(store.GetString("c"), "\xc3\xa9");
    EXPECT_EQ(store.GetInt("d"), std::numeric_limits<int>::max());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prefs.json"});
}

TEST(PrefStoreTest, NeverOverwritesABrokenFileItCouldNotCopy) {
    TempDir dir;
    // A name so long that the copy's temporary file cannot be named (more than 255 bytes),
    // while the file itself and its own saves still can.
    std::string path = dir.File(std::string(236, 'p') + ".json");
    WriteRaw(path, "garbage");
    PrefStore store;
    LogCapture log;
    EXPECT_FALSE(store.Open(path));
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "will not be saved over it"));
    store.SetInt("coins", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadFile(path), std::string("garbage"));

    // A file that reads whole saves normally.
    WriteRaw(path, "{}");
    EXPECT_TRUE(store.Open(path));
    store.SetInt("coins", 2);
    EXPECT_TRUE(store.Save());
}

TEST(PrefStoreTest, OpenRemovesUnfinishedSavesAndKeepsTheLastWholeOne) {
    TempDir dir;
    std::string path = dir.File("prefs.json");
    WriteRaw(path, "{\"coins\": {\"int\": 3}}");
    // A save cut off half-way: the temporary name is there, but the rename onto prefs.json never
    // happened.
    WriteRaw(path + ".tmp.Ab12Cd", "{\"coins\": {\"in");
    PrefStore store;
    EXPECT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("coins"), 3);
    // The unfinished file is deleted, not read or kept as corrupt, since the whole one beside it
    // is what counts.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prefs.json"});
}

TEST(PrefStoreTest, LoadJsonTextKeepsContentsOnError) {
    PrefStore store;
    store.SetInt("keep", 1);
    std::string error;
    // A JSON true is not accepted as an int.
    EXPECT_FALSE(store.LoadJsonText("{\"x\": {\"int\": true}}", &error));
    EXPECT_NE(error.find("\"x\""), std::string::npos) << error;
    // A failed load leaves the store as it was, so callers need no copy of their own to fall back
    // on.
    EXPECT_EQ(store.GetInt("keep"), 1);
    EXPECT_TRUE(store.LoadJsonText("{\"x\": {\"int\": 2}}", &error));
    // A successful load replaces the contents instead of merging: "keep" is gone.
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"x"});
}

TEST(PrefsTest, StaticFacadeUsesOneProcessWideStore) {
    TempDir dir;
    std::string path = dir.File("prefs.json");
    Prefs::Open(path);
    Prefs::SetInt("session_count", 3);
    Prefs::SetFloat("volume", 0.75f);
    Prefs::SetString("app_version", "1.2");
    EXPECT_TRUE(Prefs::HasKey("volume"));
    Prefs::DeleteKey("volume");
    EXPECT_FALSE(Prefs::HasKey("volume"));
    // Store() gives access to the same store the static calls write to.
    EXPECT_EQ(Prefs::Store().GetInt("session_count"), 3);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    EXPECT_FALSE(Prefs::HasKey("session_count"));

    EXPECT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("session_count"), 3);
    EXPECT_EQ(Prefs::GetString("app_version"), "1.2");
    // "volume" was deleted before the save, so it must not come back from the file.
    EXPECT_EQ(Prefs::GetFloat("volume", -1.f), -1.f);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("app_version"));
    // The store lives as long as the process, so it is closed here to leave no values or open path
    // for later tests.
    Prefs::Close();
}

}  // namespace
}  // namespace knead

// Tests of the per-build settings and the order of their sources.
#include <gtest/gtest.h>
#include <knead/BuildConfig.h>

#include <fstream>

#include "engine/base/Log.h"
#include "support/TempDir.h"
#include "engine/app/AppInfo.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Quality.h"
#include "engine/app/Settings.h"

namespace knead {
namespace {

using knead::test::ScopedEnv;
using knead::test::TempDir;

// One setting under its three sources: the field name in settings.json, the environment variable
// and the value compiled in.
struct Known {
    const char* name;
    const char* environment;
    const char* buildValue;
};
// The quality has no compiled-in value, so its last source gives an empty text. A new setting
// needs a row here to have its order of sources tested.
const Known kKnown[] = {
    {"analytics_key", "KNEAD_ANALYTICS_KEY", KNEAD_BUILD_ANALYTICS_KEY},
    {"analytics_server", "KNEAD_ANALYTICS_SERVER", KNEAD_BUILD_ANALYTICS_SERVER},
    {"game_analytics_key", "KNEAD_GAME_ANALYTICS_KEY", KNEAD_BUILD_GAME_ANALYTICS_KEY},
    {"game_analytics_server", "KNEAD_GAME_ANALYTICS_SERVER", KNEAD_BUILD_GAME_ANALYTICS_SERVER},
    {"terms_url", "KNEAD_TERMS_URL", KNEAD_BUILD_TERMS_URL},
    {"privacy_url", "KNEAD_PRIVACY_URL", KNEAD_BUILD_PRIVACY_URL},
    {"quality", "KNEAD_QUALITY", ""},
};

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder must be switched before the reload, since settings.json is looked up in the
        // data folder. The other order could leave settings from the previous folder in force.
        SetDataDir(dir.Path());
        ReloadSettings();
    }
    void TearDown() override {
        SetDataDir("");
        // Drops what was read from the temporary folder, so that later tests do not see this
        // test's settings.
        ReloadSettings();
    }
    void WriteSettingsFile(const std::string& text) {
        // The stream is a temporary and closes at the end of this statement; the reload must come
        // after that, or the text might not be on disk yet.
        std::ofstream(dir.File("settings.json")) << text;
        ReloadSettings();
    }
    // Being a member, the folder is removed only after TearDown has pointed the data folder
    // elsewhere.
    TempDir dir;
};

TEST_F(SettingsTest, EnvironmentThenFileThenBuildValue) {
    for (const Known& k : kKnown) {
        SCOPED_TRACE(k.name);
        // Hides any variable set on the machine running the tests, which would otherwise win over
        // the file and the build value.
        ScopedEnv unset(k.environment, nullptr);
        WriteSettingsFile("{}");
        EXPECT_EQ(Setting(k.name), k.buildValue);

        WriteSettingsFile(std::string("{\"") + k.name + "\": \"from-file\"}");
        EXPECT_EQ(Setting(k.name), "from-file");
        {
            // No reload follows this change, so a variable has to be looked up at the time of the
            // Setting call and not stored together with the file.
            ScopedEnv env(k.environment, "from-env");
            EXPECT_EQ(Setting(k.name), "from-env");
        }
        {
            // A variable that is set but empty still wins: it blanks a built-in value.
            ScopedEnv env(k.environment, "");
            EXPECT_EQ(Setting(k.name), "");
        }
    }
}

TEST_F(SettingsTest, BrokenOrWrongSettingsFilesAreReportedAndSkipped) {
    ScopedEnv unset("KNEAD_TERMS_URL", nullptr);
    ScopedEnv unsetKey("KNEAD_ANALYTICS_KEY", nullptr);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"terms_url\": ", "not valid JSON"},
        {"[\"terms_url\"]", "does not hold a JSON object"},
        {"{\"terms_url\": 5}", "\"terms_url\" must be a text"},
        {"{\"terms-url\": \"https://x.example\"}", "unknown setting \"terms-url\""},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text);
        WriteSettingsFile(text);
        // The capture begins after WriteSettingsFile has reloaded, so the expected warnings must
        // come from the Setting call below. If the reload itself read the file, they would be
        // logged too early to be caught.
        LogCapture log;
        // In all four cases the lookup still gives the compiled-in value: a bad file costs a
        // warning, not the setting.
        EXPECT_EQ(Setting("terms_url"), KNEAD_BUILD_TERMS_URL);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, dir.File("settings.json")));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, fragment));
    }
    // One bad field does not hide the good ones.
    WriteSettingsFile("{\"terms_url\": 5, \"analytics_key\": \"k\"}");
    EXPECT_EQ(Setting("analytics_key"), "k");
}

TEST_F(SettingsTest, UnknownNameGivesEmptyTextAndAWarning) {
    LogCapture log;
    // The name is the beginning of two real ones, "analytics_key" and "analytics_server", so this
    // also shows that names are matched whole.
    EXPECT_EQ(Setting("analytics"), "");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown setting \"analytics\""));
}

// Adaptive quality is on unless the quality is fixed (the option, or the setting without an
// option), the setting turns it off, or the run's pictures or input must not depend on speed.
TEST_F(SettingsTest, AdaptiveQualityIsOnUnlessTheQualityIsFixed) {
    ScopedEnv unsetQuality("KNEAD_QUALITY", nullptr);
    ScopedEnv unsetAdaptive("KNEAD_ADAPTIVE_QUALITY", nullptr);
    struct Case {
        const char* settings;
        const char* option;
        bool screenshot;
        bool on;
        QualityLevel level;
    };
    const Case cases[] = {
        {"{}", "", false, true, DefaultQuality(ThisDevice())},
        {"{}", "high", false, true, QualityLevel::High},
        {"{}", "fixed-high", false, false, QualityLevel::High},
        {"{}", "low", true, false, QualityLevel::Low},
        {"{\"quality\": \"fixed-low\"}", "", false, false, QualityLevel::Low},
        {"{\"quality\": \"fixed-low\"}", "medium", false, true, QualityLevel::Medium},
        {"{\"adaptive_quality\": \"off\"}", "high", false, false, QualityLevel::High},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " " + c.option);
        WriteSettingsFile(c.settings);
        Options o;
        o.quality = c.option;
        if (c.screenshot) o.screenshotFile = "shot.png";
        EXPECT_EQ(AdaptiveQualityOn(o), c.on);
        EXPECT_EQ(ChosenQuality(o), c.level);
    }
}

// The run's quality: the command line, then settings.json, then the device's default; a
// name the settings cannot mean is a warning, not a level.
TEST_F(SettingsTest, QualityComesFromTheCommandLineThenTheSettingsThenTheDevice) {
    ScopedEnv unset("KNEAD_QUALITY", nullptr);
    Options none, low;
    low.quality = "low";
    WriteSettingsFile("{}");
    // With an empty options value and no setting, the device decides. The expectation is computed
    // for the current device, so the test holds on each platform.
    EXPECT_EQ(ChosenQuality(none), DefaultQuality(ThisDevice()));
    EXPECT_EQ(ChosenQuality(low), QualityLevel::Low);
    WriteSettingsFile("{\"quality\": \"high\"}");
    EXPECT_EQ(ChosenQuality(none), QualityLevel::High);
    EXPECT_EQ(ChosenQuality(low), QualityLevel::Low);
    {
        // Here the capture starts before the file is written, so a warning from either the reload
        // or the lookup counts, and there must be exactly one in total.
        LogCapture log;
        WriteSettingsFile("{\"quality\": \"best\"}");
        EXPECT_EQ(ChosenQuality(none), DefaultQuality(ThisDevice()));
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    // Each device's default, and the levels really differ in what costs pixels.
    EXPECT_EQ(DefaultQuality(DeviceKind::Desktop), QualityLevel::Medium);
    EXPECT_EQ(DefaultQuality(DeviceKind::Phone), QualityLevel::Low);
    EXPECT_EQ(DefaultQuality(DeviceKind::Browser), QualityLevel::Low);
    QualitySettings lo = QualityFor(QualityLevel::Low), mid = QualityFor(QualityLevel::Medium),
                    hi = QualityFor(QualityLevel::High);
    EXPECT_LT(lo.renderScale, mid.renderScale);
    // Medium and high may share a sample count, so this comparison allows equality where the
    // render scale and shadow map comparisons do not.
    EXPECT_LE(mid.msaaSamples, hi.msaaSamples);
    EXPECT_GT(hi.msaaSamples, 0);
    EXPECT_LT(mid.shadowMapSize, hi.shadowMapSize);
    for (QualityLevel l : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        QualityLevel back;
        // The level is left unset until ParseQuality succeeds, so a failure has to stop the test
        // before the comparison reads it.
        ASSERT_TRUE(ParseQuality(QualityName(l), back));
        EXPECT_EQ(back, l);
    }
}

}  // namespace
}  // namespace knead

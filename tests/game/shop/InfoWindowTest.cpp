// The info window's buttons and the opener behind them: the pages shipped in the content folder
// unless the build settings name https addresses, handed over as one argument without a shell;
// headless runs only log them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Settings.h"
#include "engine/assets/Asset.h"
#include "engine/base/Log.h"
#include "engine/services/UrlOpener.h"
#include "game/ui/UI_InfoWindow.h"
#include "ShopFixture.h"

namespace knead {
namespace {

class InfoWindowTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        savedRoot = AssetStore::ContentRoot();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        SceneObject* o = AddObject("InfoWindow", nullptr);
        o->SetActive(false);
        info = o->AddComponent<UI_InfoWindow>();
        info->termsOfUseButton = AddButton("Terms", &o->GetTransform());
        info->privacyPolicyButton = AddButton("Privacy", &o->GetTransform());
        info->closeButton = AddButton("Close", &o->GetTransform());
        o->SetActive(true);
        world->RunFrame(1.0f / 60);  // the buttons are bound on the first frame
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv("KNEAD_TERMS_URL");
        unsetenv("KNEAD_PRIVACY_URL");
        unsetenv("KNEAD_TEST_OPENER_OUT");
        ReloadSettings();
        SetUrlOpenerLogOnly(false);
        SetPlatformPageOpener(nullptr);
        SetPlatformUrlOpener(nullptr);
        AssetStore::SetContentRoot(savedRoot);
        ShopFixture::TearDown();
    }

    void SetPages(const std::string& terms, const std::string& privacy) {
        setenv("KNEAD_TERMS_URL", terms.c_str(), 1);
        setenv("KNEAD_PRIVACY_URL", privacy.c_str(), 1);
        ReloadSettings();
    }

    // A stand-in for the desktop opener on PATH that writes its argument count and first
    // argument to a file.
    std::filesystem::path InstallFakeOpener() {
        std::filesystem::path bin = dir / "bin";
        std::filesystem::create_directories(bin);
        // The script writes to a temporary name and then renames the file. WaitForFile only looks
        // for the final name, so it cannot read a half-written result.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > \"$KNEAD_TEST_OPENER_OUT.tmp\"\n"
                                           "mv \"$KNEAD_TEST_OPENER_OUT.tmp\" \"$KNEAD_TEST_OPENER_OUT\"\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        std::filesystem::path out = dir / "opened.txt";
        setenv("KNEAD_TEST_OPENER_OUT", out.c_str(), 1);
        // The script's directory comes first so that it is found before an installed opener. The
        // system directories stay on the path because the script itself needs mv.
        setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
        return out;
    }

    static std::string WaitForFile(const std::filesystem::path& file) {
        // The opener runs as a separate process, so the file may appear after the click returns.
        // The wait ends after 500 rounds of 10 ms, about five seconds; if no file came, the result
        // is an empty string and the caller's comparison fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    UI_InfoWindow* info = nullptr;
    std::string savedPath;
    std::string savedRoot;
};

// What the browser build's page opener was handed, by the stand-in below.
std::vector<std::string> g_pagesOpened;
std::vector<std::string> g_urlsOpened;

TEST_F(InfoWindowTest, WithoutAddressesTheButtonsOpenTheShippedPagesOnTheDesktop) {
    SetPages("", "");
    std::filesystem::path out = InstallFakeOpener();
    const std::filesystem::path content = std::filesystem::canonical(KNEAD_TEST_CONTENT_DIR);
    struct Case {
        Ref<Button> UI_InfoWindow::*button;
        const char* page;
        const char* title;
    };
    for (const Case& c : {Case{&UI_InfoWindow::termsOfUseButton, "legal/terms.html", "<h1>Terms of use</h1>"},
                          Case{&UI_InfoWindow::privacyPolicyButton, "legal/privacy.html", "<h1>Privacy policy</h1>"}}) {
        SCOPED_TRACE(c.page);
        std::filesystem::remove(out);
        LogCapture log;
        (info->*c.button)->Click();
        std::string opened = WaitForFile(out);
        // One argument: the page's file:// address in this build's content folder.
        EXPECT_EQ(opened, "1\nfile://" + (content / c.page).string() + "\n");
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        std::ifstream page(content / c.page);
        std::stringstream text;
        text << page.rdbuf();
        EXPECT_NE(text.str().find(c.title), std::string::npos);
    }
}

TEST_F(InfoWindowTest, WithoutAddressesTheBrowserBuildOpensTheShippedPagesBesideItsPage) {
    SetPages("", "");
    g_pagesOpened.clear();
    SetPlatformPageOpener([](const std::string& rel, std::string&) {
        g_pagesOpened.push_back(rel);
        return true;
    });
    LogCapture log;
    info->termsOfUseButton->Click();
    info->privacyPolicyButton->Click();
    EXPECT_EQ(g_pagesOpened, (std::vector<std::string>{"legal/terms.html", "legal/privacy.html"}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    // The build's addresses still win over the shipped pages, also in the browser.
    g_urlsOpened.clear();
    SetPlatformUrlOpener([](const std::string& url, std::string&) {
        g_urlsOpened.push_back(url);
        return true;
    });
    SetPages("https://example.com/terms", "https://example.com/privacy");
    info->termsOfUseButton->Click();
    info->privacyPolicyButton->Click();
    EXPECT_EQ(g_urlsOpened, (std::vector<std::string>{"https://example.com/terms", "https://example.com/privacy"}));
    EXPECT_EQ(g_pagesOpened.size(), 2u);
}

TEST_F(InfoWindowTest, OnlyPlainPagesOfTheContentFolderCanBeOpenedAsBundled) {
    g_pagesOpened.clear();
    SetPlatformPageOpener([](const std::string& rel, std::string&) {
        g_pagesOpened.push_back(rel);
        return true;
    });
    // Outside the folder, not a page, not there, or not a plain path.
    for (const char* bad : {"../CMakeCache.txt", "legal/../../x.html", "/etc/passwd.html", "legal/missing.html",
                            "content.manifest", "legal/terms.html?x=1", "legal//terms.html", "legal\\terms.html",
                            "", ".html", "legal/terms.HTML"}) {
        LogCapture log;
        EXPECT_FALSE(OpenBundledPage(bad)) << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "OpenUrl:")) << bad;
    }
    EXPECT_TRUE(g_pagesOpened.empty());
    EXPECT_TRUE(OpenBundledPage("legal/privacy.html"));
    EXPECT_EQ(g_pagesOpened, (std::vector<std::string>{"legal/privacy.html"}));
}

TEST_F(InfoWindowTest, HeadlessRunsLogTheConfiguredPages) {
    SetPages("https://example.com/terms", "https://example.com/privacy");
    SetUrlOpenerLogOnly(true);
    LogCapture log;
    info->termsOfUseButton->Click();
    EXPECT_TRUE(log.Contains("would open https://example.com/terms"));
    info->privacyPolicyButton->Click();
    EXPECT_TRUE(log.Contains("would open https://example.com/privacy"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // The window stays up while the page is shown; only close hides it.
    EXPECT_TRUE(info->GetSceneObject().ActiveSelf());
    info->closeButton->Click();
    EXPECT_FALSE(info->GetSceneObject().ActiveSelf());
}

TEST_F(InfoWindowTest, OnlyHttpsAddressesReachTheOpener) {
    std::filesystem::path out = InstallFakeOpener();
    for (const char* bad : {"http://example.com/terms", "file:///etc/passwd",
                            "javascript:alert(1)", "https://example.com/a b", "xdg-open"}) {
        SetPages(bad, bad);
        LogCapture log;
        info->termsOfUseButton->Click();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "OpenUrl: refused")) << bad;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(InfoWindowTest, TheAddressIsOneArgumentAndNoShellReadsIt) {
    std::filesystem::path out = InstallFakeOpener();
    // Shell syntax that would run a command or split the argument if a shell saw it.
    const std::string page = "https://example.com/terms;touch$(id)&x='1'#top";
    SetPages(page, "https://example.com/privacy");
    LogCapture log;
    info->termsOfUseButton->Click();
    // The first line is the argument count. Had a shell read the address, the semicolon, ampersand
    // or quotes would have changed the count or the text.
    EXPECT_EQ(WaitForFile(out), "1\n" + page + "\n");
}

TEST_F(InfoWindowTest, AMissingOpenerWarnsOnceAndTheGameGoesOn) {
    std::filesystem::path empty = dir / "empty";
    std::filesystem::create_directories(empty);
    // PATH now holds a single empty directory, so no opener can be found even on a machine that
    // has one.
    setenv("PATH", empty.c_str(), 1);
    SetPages("https://example.com/terms", "https://example.com/privacy");
    LogCapture log;
    // Three clicks across two addresses must give a single warning, so it is repeated neither per
    // click nor per page.
    info->termsOfUseButton->Click();
    info->privacyPolicyButton->Click();
    info->termsOfUseButton->Click();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot start xdg-open"));
    EXPECT_TRUE(info->GetSceneObject().ActiveSelf());
}

}  // namespace
}  // namespace knead

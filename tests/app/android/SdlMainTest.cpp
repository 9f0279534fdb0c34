// The Android build's entry point, built here with the host's SDL: SDL_main unpacks the
// content (there from the APK's assets, here from the build's content folder, as "content"
// relative to the working folder, which is how SDL names an asset) into the storage folder and
// runs the game on the unpacked copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern "C" int SDL_main(int argc, char** argv);

namespace {

namespace fs = std::filesystem;

TEST(AndroidMain, UnpacksTheContentAndRunsTheGameOnIt) {
    knead::test::TempDir dir;
    const std::string storage = dir.Path() + "/share";
    const char* oldHome = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", storage.c_str(), 1);
    const fs::path cwd = fs::current_path();
    fs::current_path(fs::path(KNEAD_TEST_CONTENT_DIR).parent_path());

    const std::string data = dir.Path() + "/data";
    std::vector<std::string> args = {"knead", "--headless", "--frames", "5", "--seed", "3", "--data-dir", data};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int code = SDL_main(static_cast<int>(args.size()), argv.data());

    fs::current_path(cwd);
    if (oldHome) ::setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(code, 0);
    // SDL's storage folder for the game, with the unpacked content; the run saved its prefs.
    const fs::path content = fs::path(storage) / "knead/knead/content";
    EXPECT_TRUE(fs::exists(content / "content.manifest"));
    EXPECT_TRUE(fs::exists(content / "scenes/MAIN.scene.json"));
    EXPECT_TRUE(fs::exists(fs::path(data) / "prefs.json"));
}

}  // namespace

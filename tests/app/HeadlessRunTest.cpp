// The knead executable run headless, three times over one data folder, as a player's first
// three launches.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Json.h"

using knead::Json;

namespace {
// Runs the built knead program as a separate process and judges it by exit code, printed text and
// the files it leaves in its data folder. Most tests go through RunKnead, which waits for the
// program to end. The two that need a game still running start it themselves and stop it with
// SIGTERM. The fixture gives each test an empty start, and the tests place their data folders
// inside it.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int RunKnead(const std::string& args, std::string* out = nullptr, const std::string& prefix = "") {
    std::string cmd = prefix + std::string(KNEAD_TEST_BIN_DIR) + "/knead " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) text += buf;
    int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct HeadlessRun : ::testing::Test {
    void SetUp() override {
        // The process id keeps test processes running side by side apart. The folder is cleared
        // but not created, so a test that needs it beforehand has to make it.
        dir = std::filesystem::temp_directory_path() / ("knead-run-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};
}  // namespace

TEST_F(HeadlessRun, ThreeLaunchesKeepTheRecordAndCountRuns) {
    // The whole record is compared as text, so key order and spacing count as well as values.
    const char* fresh =
        R"({"key":"PlayerData","lastCompletedLevel":0,"money":0,"soundON":true,"vibrationON":true,)"
        R"("pd_knifes":{"currentItem":0,"purchasedIndexes":[0]},"pd_bowls":{"currentItem":0,"purchasedIndexes":[0]},)"
        R"("pd_rooms":{"currentItem":0,"purchasedIndexes":[0]}})";
    const std::string args = "--headless --frames 30 --data-dir " + dir.string();
    // All three launches share one data folder, so each starts from what the one before it saved.
    for (int run = 1; run <= 3; ++run) {
        std::string out;
        ASSERT_EQ(RunKnead(args, &out), 0) << out;
        EXPECT_NE(out.find("scene MAIN"), std::string::npos) << out;
        Json prefs = Json::parse(Slurp(dir / "prefs.json"));
        EXPECT_EQ(prefs["PlayerData"]["text"], fresh);
        EXPECT_TRUE(prefs["app_version"].contains("text"));
        // The first launch stores no session number; the second stores 2 and the third 3.
        if (run == 1) EXPECT_FALSE(prefs.contains("currentSession"));
        else EXPECT_EQ(prefs["currentSession"]["int"], run);
    }
    std::vector<Json> lines;
    std::ifstream log(dir / "analytics.jsonl");
    // The log holds one JSON object per line and is read once, after the last launch, so it must
    // contain the events of all three.
    for (std::string line; std::getline(log, line);) lines.push_back(Json::parse(line));
    int firsts = 0, mainStarts = 0;
    std::vector<int> counts;
    for (const Json& e : lines) {
        if (e["event"] == "session_first") ++firsts;
        if (e["event"] == "session_start_custom") counts.push_back(e["properties"]["session_count"].get<int>());
        if (e["client"] == "game" && e["event"] == "progression" && e["status"] == "start" &&
            e["progression"] == "MAIN")
            ++mainStarts;
    }
    EXPECT_EQ(firsts, 1);
    // The reported count is one behind the launch number: launch 1 sends 0, launch 3 sends 2.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mainStarts, 3);
}

TEST_F(HeadlessRun, SameSeedSameRun) {
    std::string a, b;
    // Each run gets its own folder, so the second does not start from the first one's saved
    // record.
    ASSERT_EQ(RunKnead("--headless --frames 60 --seed 5 --data-dir " + (dir / "a").string(), &a), 0);
    ASSERT_EQ(RunKnead("--headless --frames 60 --seed 5 --data-dir " + (dir / "b").string(), &b), 0);
    auto strip = [](std::string s) {  // the data folder and device id differ by design
        std::string out;
        std::istringstream in(s);
        for (std::string line; std::getline(in, line);)
            if (line.find("data ") == std::string::npos && line.find("custom_id") == std::string::npos) out += line + "\n";
        return out;
    };
    EXPECT_EQ(strip(a), strip(b));
}

TEST_F(HeadlessRun, BadFlagsEndWithExitCodeTwo) {
    std::string out;
    EXPECT_EQ(RunKnead("--no-such-flag", &out), 2);
    EXPECT_NE(out.find("--no-such-flag"), std::string::npos) << out;
    EXPECT_EQ(RunKnead("--frames banana", &out), 2);
    for (const char* bad : {"--screen 12", "--frames banana", "--no-such-flag"}) {
        EXPECT_EQ(RunKnead(bad, &out), 2) << bad;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the program's name. The next check makes sure the name is
        // not put there twice.
        EXPECT_EQ(out.rfind("knead: ", 0), 0u) << out;
        EXPECT_EQ(out.find("knead: knead:"), std::string::npos) << out;
    }
    EXPECT_EQ(RunKnead("--version", &out), 0);
    EXPECT_NE(out.find("0."), std::string::npos);
}

// Links in place of the game's own files in its data folder are not followed: a linked lock
// file ends the run at once (exit 2, one line naming it), a linked analytics log is left alone
// with a warning while the game plays on. Nothing outside the folder is created or changed.
TEST_F(HeadlessRun, LinksInTheDataFolderAreNotFollowed) {
    const std::filesystem::path data = dir / "data", outside = dir / "outside";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "notes.txt") << "kept\n";
    const std::string args = "--headless --frames 30 --data-dir " + data.string();

    std::filesystem::create_symlink(outside / "made-by-knead", data / "knead.lock");
    std::string out;
    EXPECT_EQ(RunKnead(args, &out), 2) << out;
    EXPECT_NE(out.find("knead.lock is a symbolic link"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(outside / "made-by-knead"));
    EXPECT_FALSE(std::filesystem::exists(data / "prefs.json")) << "nothing was touched";
    std::filesystem::remove(data / "knead.lock");

    std::filesystem::create_symlink(outside / "notes.txt", data / "analytics.jsonl");
    EXPECT_EQ(RunKnead(args, &out), 0) << out;
    EXPECT_NE(out.find("analytics.jsonl is a symbolic link"), std::string::npos) << out;
    EXPECT_EQ(Slurp(outside / "notes.txt"), "kept\n");
    EXPECT_TRUE(std::filesystem::is_symlink(data / "analytics.jsonl"));
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.json")) << "the game itself ran";
}

// A damaged content file ends the run at once: exit 2 and one line naming the file, never a
// run that waits on a loading screen or a stage that cannot come. The player's record stays
// as it was.
TEST_F(HeadlessRun, DamagedContentEndsTheRunNamingTheFile) {
    const std::filesystem::path data = dir / "data";
    std::string out;
    ASSERT_EQ(RunKnead("--headless --frames 10 --data-dir " + data.string(), &out), 0) << out;
    Json prefs = Json::parse(Slurp(data / "prefs.json"));
    Json record = Json::parse(prefs["PlayerData"]["text"].get<std::string>());
    record["money"] = 777;
    record["lastCompletedLevel"] = 4;
    const std::string recordText = record.dump();
    prefs["PlayerData"]["text"] = recordText;
    std::ofstream(data / "prefs.json") << prefs.dump(2);

    struct Case {
        const char* file;
        const char* damage;  // "half": cut in half; otherwise the file's new bytes
    } cases[] = {
        {"scenes/MAIN.scene.json", "half"},
        {"scenes/MAIN.scene.json", "\x01\x02 not json at all"},
        {"anim/camera_rig.controller.json", "half"},
        {"meshes/board.glb", "half"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path content = dir / "content";
        std::filesystem::remove_all(content);
        std::filesystem::copy(KNEAD_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
        std::string bytes = Slurp(content / c.file);
        bytes = std::string(c.damage) == "half" ? bytes.substr(0, bytes.size() / 2) : std::string(c.damage);
        std::ofstream(content / c.file, std::ios::binary | std::ios::trunc) << bytes;

        EXPECT_EQ(RunKnead("--headless --frames 300 --content " + content.string() + " --data-dir " + data.string(), &out),
                  2)
            << c.file << "\n" << out;
        const std::string verdict = std::string("knead: the content file ") + c.file + " cannot be loaded";
        EXPECT_NE(out.find(verdict), std::string::npos) << out;
        EXPECT_EQ(out.find("knead: the content file"), out.rfind("knead: the content file")) << "one verdict\n" << out;
        EXPECT_EQ(Json::parse(Slurp(data / "prefs.json"))["PlayerData"]["text"], recordText) << c.file;
    }
}

// A screenshot a run cannot take is refused, never a silent success: --headless with
// --screenshot is a bad command line, and a run that finds no display fails before it plays.
TEST_F(HeadlessRun, ScreenshotsWithoutAWindowAreRefused) {
    const std::string shot = (dir / "shot.png").string();
    std::string out;
    EXPECT_EQ(RunKnead("--headless --frames 5 --screenshot " + shot + " --data-dir " + dir.string(), &out), 2) << out;
    EXPECT_NE(out.find("--screenshot needs a window"), std::string::npos) << out;
    EXPECT_EQ(RunKnead("--frames 5 --screenshot " + shot + " --data-dir " + dir.string(), &out,
                       "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "),
              1)
        << out;
    EXPECT_NE(out.find("knead: no screenshot: no display found"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

// A replay that cannot be read, a folder among them, ends the run like a bad command line.
TEST_F(HeadlessRun, UnreadableReplayEndsWithExitCodeTwo) {
    std::filesystem::create_directories(dir / "replays");
    std::string out;
    const std::string data = " --data-dir " + (dir / "data").string();
    // The replay path is an existing folder, so it can be found but not read as a file.
    EXPECT_EQ(RunKnead("--headless --frames 5 --replay " + (dir / "replays").string() + data, &out), 2) << out;
    EXPECT_NE(out.find("replay file"), std::string::npos) << out;
    EXPECT_EQ(RunKnead("--headless --frames 5 --replay " + (dir / "missing.jsonl").string() + data, &out), 2) << out;
}

// One data folder serves one running game: a second one on it says so and exits.
TEST_F(HeadlessRun, SecondGameOnTheSameDataFolderExits) {
    // The shell puts the game in the background and prints its process id. The game's own output
    // is discarded, so the pipe carries nothing but that number, and pclose returns while the game
    // runs on.
    std::string cmd = std::string(KNEAD_TEST_BIN_DIR) + "/knead --headless --seconds 100000 --data-dir " +
                      (dir / "data").string() + " >/dev/null 2>&1 & echo $!";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    long pid = 0;
    ASSERT_EQ(fscanf(p, "%ld", &pid), 1);
    pclose(p);
    // The first game holds the folder once its store is open.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "data" / "prefs.json"); ++i) usleep(50 * 1000);
    std::string out;
    int second = RunKnead("--headless --frames 5 --data-dir " + (dir / "data").string(), &out);
    // The first game is stopped before the results are checked, as its own time limit of 100000
    // seconds is more than a day away.
    kill(static_cast<pid_t>(pid), SIGTERM);
    // Signal 0 delivers nothing and only asks whether the process exists. The game was started by
    // the shell and is not this test's child, so waitpid cannot be used.
    for (int i = 0; i < 200 && kill(static_cast<pid_t>(pid), 0) == 0; ++i) usleep(50 * 1000);
    EXPECT_EQ(second, 2) << out;
    EXPECT_NE(out.find("in use by another running knead"), std::string::npos) << out;
    // Once the first has ended the folder is free again.
    EXPECT_EQ(RunKnead("--headless --frames 5 --data-dir " + (dir / "data").string(), &out), 0) << out;
}

TEST_F(HeadlessRun, TerminationSignalEndsTheRunThroughTheQuitPath) {
    std::string cmd = std::string(KNEAD_TEST_BIN_DIR) + "/knead --headless --seconds 100000 --data-dir " +
                      dir.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    // The shell opens out.txt inside this folder before the game starts, so the folder must
    // already exist.
    std::filesystem::create_directories(dir);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With "exec" the game takes over the shell's process, so the id from fork is the game's
        // own: SIGTERM reaches it directly and waitpid returns its exit status.
        execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
        // Reached only if the shell could not be started. _exit leaves at once, without running
        // the test program's exit handlers in the child.
        _exit(127);
    }
    // Wait until the gameplay scene is up, then ask the game to stop.
    bool up = false;
    // Allows up to 600 times 50 ms, about 30 seconds, for the scene line to appear in the output.
    for (int i = 0; i < 600 && !up; ++i) {
        usleep(50 * 1000);
        up = Slurp(dir / "out.txt").find("scene MAIN") != std::string::npos;
    }
    ASSERT_TRUE(up) << Slurp(dir / "out.txt");
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A process ended by the signal's default action has no exit code and fails here; the game has
    // to catch SIGTERM and return by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "killed instead of quitting";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = Slurp(dir / "out.txt");
    EXPECT_NE(out.find("ending in scene MAIN"), std::string::npos) << out;
    Json prefs = Json::parse(Slurp(dir / "prefs.json"));
    // The player record must be in the file after the stop, not just the closing message in the
    // output.
    EXPECT_TRUE(prefs.contains("PlayerData"));
}

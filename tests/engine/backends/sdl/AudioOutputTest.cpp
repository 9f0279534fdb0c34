// OpenAL Soft output: a played clip reaches the device (recorded through OpenAL Soft's wave
// writer and measured), a missing device means one warning and a silent run. OpenAL reads its
// configuration once per process, so each case runs in a fresh copy of this test program.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "engine/backends/openal/OpenAlOutput.h"

extern char** environ;

namespace knead {
namespace {

const char* ChildMode() { return std::getenv("KNEAD_AL_CHILD"); }

// Runs this test program again with only `test` selected and the extra environment; returns
// its exit status.
int RunChild(const std::string& test, const std::vector<std::string>& env) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const std::string& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root mean square of a WAV file's samples, -1..1 scale; -1 when it is not a WAV we read.
double WavRms(const std::string& path, double* seconds) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) return -1;
    auto u16 = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(d[i]) | (static_cast<uint8_t>(d[i + 1]) << 8)); };
    auto u32 = [&](size_t i) { return u16(i) | (u16(i + 2) << 16); };
    unsigned format = 0, channels = 0, rate = 0, bits = 0;
    size_t i = 12;
    while (i + 8 <= d.size()) {
        std::string id(d.data() + i, 4);
        size_t size = u32(i + 4);
        if (id == "fmt ") {
            format = u16(i + 8);
            channels = u16(i + 10);
            rate = u32(i + 12);
            bits = u16(i + 22);
            if (format == 0xFFFE && size >= 26) format = u16(i + 32);  // extensible: the sub-format
        } else if (id == "data") {
            // The writer may not have patched the size of an unfinished file: read to the end.
            size_t start = i + 8, end = std::min(d.size(), size ? start + size : d.size());
            size_t bytes = bits / 8;
            if (!bytes || !channels || !rate) return -1;
            double sum = 0;
            size_t n = 0;
            for (size_t p = start; p + bytes <= end; p += bytes, ++n) {
                double v = 0;
                if (format == 3 && bits == 32) {
                    float f;
                    std::memcpy(&f, d.data() + p, 4);
                    v = f;
                } else if (format == 1 && bits == 16) {
                    v = static_cast<int16_t>(u16(p)) / 32768.0;
                } else {
                    return -1;
                }
                sum += v * v;
            }
            if (seconds) *seconds = static_cast<double>(n) / channels / rate;
            return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
        }
        i += 8 + size + (size & 1);
    }
    return -1;
}

std::shared_ptr<AudioClip> Tone(float seconds) {
    int frames = static_cast<int>(44100 * seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / 44100.0f);
    auto clip = std::make_shared<AudioClip>();
    clip->SetSamplesFloat(s, 1, 44100);
    return clip;
}

// Plays a clip for about `seconds` of real time, the way windowed frames would.
void PlayFor(OpenAlOutput& out, float seconds, float volume) {
    World world;
    SceneObject* o = world.CreateObject("Speaker");
    auto* source = o->AddComponent<AudioSource>();
    source->playOnEnable = false;
    source->clip = Tone(seconds);
    source->volume = volume;
    source->Play();
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<float>(seconds + 0.2f)) {
        world.RunFrame(1.0f / 60.0f);
        out.Update(world);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

TEST(OpenAlOutputChild, Worker) {
    const char* mode = ChildMode();
    if (!mode) GTEST_SKIP() << "runs only as the child of the OpenAL tests";
    LogCapture log;
    OpenAlOutput out;
    bool open = out.Open();
    if (std::string(mode) == "wave") {
        ASSERT_TRUE(open) << "the wave writer should give a device";
        PlayFor(out, 0.5f, 1.0f);
        EXPECT_EQ(out.BufferCount(), 1);
    } else {
        EXPECT_FALSE(open);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        PlayFor(out, 0.1f, 1.0f);  // runs on, silent
        EXPECT_EQ(out.PlayingCount(), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one warning for the whole run";
    }
    out.Close();
}

TEST(OpenAlOutputTest, PlayedClipReachesTheDevice) {
    if (ChildMode()) GTEST_SKIP();
    auto dir = std::filesystem::temp_directory_path() / ("knead-al-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string wav = (dir / "out.wav").string();
    std::string conf = (dir / "alsoft.conf").string();
    std::ofstream(conf) << "[general]\ndrivers=wave\nfrequency=44100\n[wave]\nfile=" << wav << "\n";
    // OpenAL Soft 1.19 reads ALSOFT_CONF, and alsoft.conf under XDG_CONFIG_HOME.
    int status = RunChild("OpenAlOutputChild.Worker", {"KNEAD_AL_CHILD=wave", "ALSOFT_CONF=" + conf,
                                                        "XDG_CONFIG_HOME=" + dir.string(), "ALSOFT_DRIVERS=wave"});
    ASSERT_EQ(status, 0);
    double seconds = 0;
    double rms = WavRms(wav, &seconds);
    // A 0.5 amplitude sine has an RMS of 0.35; the writer also caught some silence around it.
    EXPECT_GT(rms, 0.05) << "the recorded file holds no sound";
    EXPECT_GT(seconds, 0.3);
    std::filesystem::remove_all(dir);
}

TEST(OpenAlOutputTest, NoDeviceMeansOneWarningAndSilence) {
    if (ChildMode()) GTEST_SKIP();
    EXPECT_EQ(RunChild("OpenAlOutputChild.Worker", {"KNEAD_AL_CHILD=none", "ALSOFT_DRIVERS=no-such-driver"}), 0);
}

}  // namespace
}  // namespace knead

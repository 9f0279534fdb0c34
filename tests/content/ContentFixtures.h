// Shared helpers for the tests of the generated content: where it is, listing it, running the
// generator into a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace knead::contenttest {

namespace fs = std::filesystem;

inline std::string ContentDir() {
    return KNEAD_TEST_CONTENT_DIR;
}
inline std::string GeneratorPath() {
    return std::string(KNEAD_TEST_BUILD_DIR) + "/content/knead_content";
}

// Content-relative paths of the files in `folder` ending with `suffix`, sorted.
inline std::vector<std::string> ListContent(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> out;
    fs::path root = fs::path(ContentDir()) / folder;
    if (!fs::is_directory(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(fs::relative(e.path(), ContentDir()).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string Stem(const std::string& rel, const std::string& suffix) {
    std::string name = fs::path(rel).filename().string();
    return name.substr(0, name.size() - suffix.size());
}

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Points the asset store at the build's content folder for one test.
class ContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(ContentDir());
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previous_);
    }

  private:
    std::string previous_;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        static int counter = 0;
        path_ = fs::temp_directory_path() / ("knead_content_test_" + std::to_string(::getpid()) +
                                             "_" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Runs the generator; returns its exit status (-1 when it could not be run).
// Puts into a scratch data folder the hand-written pages every run needs (content/data/legal/,
// taken from the build's content folder, which holds copies of them).
inline void AddLegalPages(const fs::path& data) {
    for (const char* name : {"terms.html", "privacy.html"})
        WriteBytes(data / "legal" / name, ReadBytes(fs::path(ContentDir()) / "legal" / name));
}

inline int RunGenerator(const std::string& args) {
    std::string cmd = "'" + GeneratorPath() + "' " + args + " > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

}  // namespace knead::contenttest

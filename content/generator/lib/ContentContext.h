// The output folder of one generator run: writes assets, honours hand-made overrides, and keeps
// a manifest so files no longer generated are removed on the next run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Json.h"

namespace knead::content {

class ContentContext {
  public:
    // out: the content folder to fill; data: the hand-written inputs (may not exist).
    ContentContext(std::filesystem::path out, std::filesystem::path data);

    const std::filesystem::path& OutDir() const { return out_; }
    const std::filesystem::path& DataDir() const { return data_; }
    // Full path of a content-relative path ("meshes/bowl.glb").
    std::filesystem::path Path(const std::string& rel) const;

    // Writes a content file (parent folders are made). A file that a hand-made override
    // provides is not written: the override is copied there at the end instead. Unchanged files
    // are left untouched so their times stay put. Returns false on an error (logged, counted).
    bool WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes);
    bool WriteText(const std::string& rel, const std::string& text);
    // JSON with two-space indents and a final newline (data assets, controllers, clips).
    bool WriteJson(const std::string& rel, const Json& json);
    // True when content/data/overrides holds a file at this content-relative path.
    bool HasOverride(const std::string& rel) const;
    // The override's full path (only meaningful when HasOverride).
    std::filesystem::path OverridePath(const std::string& rel) const;

    // Logs an error and counts it; the run then ends with a non-zero status.
    void Error(const std::string& message);
    int ErrorCount() const { return errors_; }

    // Copies the overrides, deletes files of the previous run that this run did not write, and
    // writes the manifest. Called once by main after the last step.
    void Finish();

    // Every content-relative path written (or provided by an override) so far, sorted.
    const std::set<std::string>& Written() const { return written_; }

    // A relative path is accepted only without "..", leading "/" or backslashes.
    static bool IsSafeRelativePath(const std::string& rel);

    static constexpr const char* kManifestName = "content.manifest";

  private:
    bool WriteFileIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

    std::filesystem::path out_;
    std::filesystem::path data_;
    std::set<std::string> overrides_;
    std::set<std::string> written_;
    int errors_ = 0;
};

}  // namespace knead::content

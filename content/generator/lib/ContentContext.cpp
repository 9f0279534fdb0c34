// The output folder of one generator run.
#include "lib/ContentContext.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace knead::content {

namespace {

// Collects one run's output under out_ and keeps it in step with the manifest of the run before.
// The constructor lists the overrides, the Write calls funnel into WriteBytes, which records each
// path in written_ and leaves overridden ones alone, and Finish copies the overrides, deletes
// stale files and stores written_ as the new manifest. Finish must therefore come after the last
// write, or files written later would be missing from the manifest. Failures are logged and
// counted rather than thrown.
std::vector<uint8_t> ReadAll(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

}  // namespace

ContentContext::ContentContext(fs::path out, fs::path data)
    : out_(std::move(out)), data_(std::move(data)) {
    if (data_.empty()) return;  // no --data: nothing hand-made (not "overrides" in the cwd)
    fs::path root = data_ / "overrides";
    std::error_code ec;
    // A missing overrides folder is normal and leaves the set empty.
    if (!fs::is_directory(root, ec)) return;
    // The error_code overloads keep the scan from throwing; an error while advancing ends it with
    // the overrides found so far.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Forward slashes on every platform, so the keys match the content-relative paths passed
        // to WriteBytes.
        std::string rel = fs::relative(it->path(), root, ec).generic_string();
        // Notes kept beside the overrides (README.md at the top) are not content.
        if (rel.find('/') == std::string::npos && (rel == "README.md" || rel == ".gitkeep"))
            continue;
        if (IsSafeRelativePath(rel)) overrides_.insert(rel);
    }
}

bool ContentContext::IsSafeRelativePath(const std::string& rel) {
    if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string::npos) return false;
    std::stringstream parts(rel);
    std::string part;
    // Compares whole parts, so "a/../b" and "a//b" are refused while "a..b/c" passes.
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    return true;
}

fs::path ContentContext::Path(const std::string& rel) const {
    return out_ / fs::path(rel);
}

bool ContentContext::HasOverride(const std::string& rel) const {
    return overrides_.count(rel) != 0;
}

fs::path ContentContext::OverridePath(const std::string& rel) const {
    return data_ / "overrides" / fs::path(rel);
}

void ContentContext::Error(const std::string& message) {
    ++errors_;
    Log::Error(message);
}

// Compares the full bytes with the file on disk and rewrites only on a difference. An existing
// file that can't be read counts as different.
bool ContentContext::WriteFileIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        Error("cannot create folder " + path.parent_path().string() + ": " + ec.message());
        return false;
    }
    bool existing = false;
    if (fs::is_regular_file(path, ec)) {
        std::vector<uint8_t> old = ReadAll(path, existing);
        if (existing && old == bytes) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches a write that fails only at that
    // point, such as on a full disk.
    out.close();
    if (!out) {
        Error("cannot write " + path.string());
        return false;
    }
    return true;
}

bool ContentContext::WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes) {
    if (!IsSafeRelativePath(rel)) {
        Error("refusing to write outside the content folder: '" + rel + "'");
        return false;
    }
    // Recorded before the write is tried, so when it fails Finish() still treats the path as
    // current and doesn't delete the file of the previous run.
    if (!written_.insert(rel).second)
        Log::Warning("content: " + rel + " written twice; the last one wins");
    if (HasOverride(rel)) return true;  // the hand-made file is copied in by Finish()
    return WriteFileIfChanged(Path(rel), bytes);
}

bool ContentContext::WriteText(const std::string& rel, const std::string& text) {
    return WriteBytes(rel, std::vector<uint8_t>(text.begin(), text.end()));
}

bool ContentContext::WriteJson(const std::string& rel, const Json& json) {
    // Goes through WriteText and WriteBytes, so overrides and the path check apply here too.
    return WriteText(rel, json.dump(2) + "\n");
}

void ContentContext::Finish() {
    // Covers overrides the generator never wrote as well; adding them to written_ protects them
    // from the removal below and lists them in the manifest.
    for (const std::string& rel : overrides_) {
        bool ok = false;
        std::vector<uint8_t> bytes = ReadAll(OverridePath(rel), ok);
        if (!ok) {
            Error("cannot read override " + OverridePath(rel).string());
            continue;
        }
        written_.insert(rel);
        WriteFileIfChanged(Path(rel), bytes);
    }

    // Remove what the previous run wrote and this one did not. Only paths from our own
    // manifest are touched, and only safe relative ones.
    fs::path manifest = out_ / kManifestName;
    // On a first run there is no manifest, so no line is read and nothing is removed.
    std::ifstream old(manifest);
    std::string line;
    while (std::getline(old, line)) {
        // For example, if the old manifest lists "a.png" and "b.png" and this run wrote only
        // "a.png", just "b.png" is deleted.
        if (!IsSafeRelativePath(line) || written_.count(line) != 0 || line == kManifestName)
            continue;
        std::error_code ec;
        // A file that is already gone or can't be removed is passed over without counting an
        // error.
        fs::remove(Path(line), ec);
    }
    // The old list has to be read to its end and closed before the same file is replaced below.
    old.close();

    std::string text;
    // The set is sorted, so the same paths give the same text and an unchanged manifest isn't
    // rewritten.
    for (const std::string& rel : written_) text += rel + "\n";
    WriteFileIfChanged(manifest, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace knead::content

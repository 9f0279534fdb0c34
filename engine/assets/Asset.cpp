// The asset store's cache and the content folder.
#include "engine/assets/Asset.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"

namespace knead {

namespace {
std::string g_contentRoot = "content";
std::mutex g_failureMutex;
ContentFailure g_failure;
}  // namespace

AssetLoadWatch::AssetLoadWatch(std::string path) : path_(std::move(path)), capture_(std::make_unique<LogCapture>()) {}
AssetLoadWatch::~AssetLoadWatch() = default;

void AssetLoadWatch::Failed() {
    std::vector<std::string> errors = capture_->Texts(LogLevel::Error);
    AssetStore::ReportFailure(path_, errors.empty() ? std::string("could not be loaded") : errors.front());
}

ContentFailure AssetStore::FirstFailure() {
    std::lock_guard<std::mutex> lock(g_failureMutex);
    return g_failure;
}

void AssetStore::ReportFailure(const std::string& path, const std::string& reason) {
    std::lock_guard<std::mutex> lock(g_failureMutex);
    if (g_failure.path.empty()) g_failure = {path.empty() ? std::string("(unnamed)") : path, reason};
}

void AssetStore::ClearFailure() {
    std::lock_guard<std::mutex> lock(g_failureMutex);
    g_failure = {};
}

void AssetStore::SetContentRoot(const std::string& dir) { g_contentRoot = dir; }
const std::string& AssetStore::ContentRoot() { return g_contentRoot; }

std::string AssetStore::FullPath(const std::string& relativePath) {
    // A path starting with '/' is taken as complete and skips the root.
    if (!relativePath.empty() && relativePath[0] == '/') return relativePath;
    return g_contentRoot + "/" + relativePath;
}

std::map<AssetStore::Key, std::shared_ptr<void>>& AssetStore::Cache() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::map<Key, std::shared_ptr<void>> cache;
    return cache;
}

void AssetStore::Clear() {
    Cache().clear();
    ClearFailure();
}

bool ReadTextFile(const std::string& fullPath, std::string& out) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        Log::Error("Cannot open file " + fullPath);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool ReadJsonFile(const std::string& fullPath, Json& out) {
    std::string text;
    if (!ReadTextFile(fullPath, text)) return false;
    try {
        out = Json::parse(text);
    } catch (const std::exception& e) {
        Log::Error(fullPath + ": not valid JSON (" + e.what() + ")");
        return false;
    }
    return true;
}

}  // namespace knead

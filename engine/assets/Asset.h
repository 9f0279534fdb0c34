// Base of shared assets (meshes, materials, textures, clips, data records) and the asset store
// that loads each file once from the content folder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/base/Json.h"

namespace knead {

class LogCapture;

// A content file that could not be loaded, with what its reader said.
struct ContentFailure {
    std::string path;    // relative to the content folder
    std::string reason;  // the reader's error, or a plain "could not be loaded"
};

// Watches one asset load: when it fails, the file and the first error logged meanwhile become
// the run's content failure (kept only when it is the first).
class AssetLoadWatch {
public:
    explicit AssetLoadWatch(std::string path);
    ~AssetLoadWatch();
    AssetLoadWatch(const AssetLoadWatch&) = delete;
    AssetLoadWatch& operator=(const AssetLoadWatch&) = delete;
    void Failed();

private:
    std::string path_;
    std::unique_ptr<LogCapture> capture_;
};

class Asset {
public:
    virtual ~Asset() = default;
    // Path relative to the content folder; empty for assets made at run time.
    std::string assetPath;
};

// How an asset type is read from a file. Specialise for each asset type next to it; the
// default reads a JSON data record through its Reflect list.
template <class T, class = void>
struct AssetTraits;

class AssetStore {
public:
    static void SetContentRoot(const std::string& dir);
    static const std::string& ContentRoot();
    static std::string FullPath(const std::string& relativePath);
    // Drops every cached asset (tests, or between runs).
    static void Clear();

    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        if (path.empty()) return nullptr;
        auto key = std::make_pair(std::type_index(typeid(T)), path);
        auto& cache = Cache();
        auto it = cache.find(key);
        if (it != cache.end()) return std::static_pointer_cast<T>(it->second);
        AssetLoadWatch watch(path);
        std::shared_ptr<T> asset = AssetTraits<T>::Load(FullPath(path), path);
        if (asset) static_cast<Asset*>(asset.get())->assetPath = path;
        else watch.Failed();
        // A failure is cached too, so a missing file is reported once.
        cache[key] = asset;
        return asset;
    }

    // The first content file this run could not load (an empty path: none so far). The game
    // cannot play on with part of its content unreadable: the app runner ends the run on it.
    // Clear() forgets it too.
    static ContentFailure FirstFailure();
    static void ReportFailure(const std::string& path, const std::string& reason);
    static void ClearFailure();

    // Registers an asset made in code under a path (tests and generated-at-run-time assets).
    template <class T>
    static void Put(const std::string& path, std::shared_ptr<T> asset) {
        if (asset) static_cast<Asset*>(asset.get())->assetPath = path;
        Cache()[std::make_pair(std::type_index(typeid(T)), path)] = asset;
    }

private:
    using Key = std::pair<std::type_index, std::string>;
    static std::map<Key, std::shared_ptr<void>>& Cache();
};

// Reads a whole file; logs one clear error naming it and returns false when it cannot.
bool ReadTextFile(const std::string& fullPath, std::string& out);
// Parses JSON text from a file; logs one clear error naming the file on failure.
bool ReadJsonFile(const std::string& fullPath, Json& out);

}  // namespace knead

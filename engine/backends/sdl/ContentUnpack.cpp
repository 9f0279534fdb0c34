// Content unpacking through SDL's file reading, which reaches the APK's assets on Android.
#include "engine/backends/sdl/ContentUnpack.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace knead {

namespace {

constexpr const char* kManifest = "content.manifest";

bool ReadPacked(const std::string& path, std::string& bytes) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    bytes.clear();
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = SDL_RWread(rw, buffer, 1, sizeof(buffer))) > 0) bytes.append(buffer, n);
    SDL_RWclose(rw);
    return true;
}

bool IsPlainRelative(const std::string& rel) {
    if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string::npos) return false;
    std::stringstream parts(rel);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Writes through a temporary name and a rename, so a file is either the old or the new one.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path tmp = path;
    tmp += ".unpacking";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

bool UnpackContent(const std::string& from, const std::string& to, std::string& problem) {
    namespace fs = std::filesystem;
    std::string manifest;
    if (!ReadPacked(from + "/" + kManifest, manifest)) {
        problem = from + "/" + kManifest + " cannot be read: " + SDL_GetError();
        return false;
    }
    const fs::path target(to);
    std::string unpacked;
    {
        std::ifstream in(target / kManifest, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        unpacked = s.str();
    }
    if (unpacked == manifest) return true;

    std::vector<std::string> files = Lines(manifest);
    for (const std::string& rel : files) {
        if (!IsPlainRelative(rel) || rel == kManifest) {
            problem = "the manifest lists \"" + rel + "\", which is not a plain path in the folder";
            return false;
        }
    }
    std::string bytes;
    for (const std::string& rel : files) {
        if (!ReadPacked(from + "/" + rel, bytes)) {
            problem = from + "/" + rel + " cannot be read: " + SDL_GetError();
            return false;
        }
        if (!WriteFile(target / rel, bytes)) {
            problem = (target / rel).string() + " cannot be written";
            return false;
        }
    }
    // What the previous build had and this one does not.
    std::set<std::string> kept(files.begin(), files.end());
    for (const std::string& rel : Lines(unpacked)) {
        std::error_code ec;
        if (IsPlainRelative(rel) && !kept.count(rel)) fs::remove(target / rel, ec);
    }
    if (!WriteFile(target / kManifest, manifest)) {
        problem = (target / kManifest).string() + " cannot be written";
        return false;
    }
    return true;
}

}  // namespace knead

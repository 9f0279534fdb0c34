// Whole-file reads and atomic replacement on POSIX file systems.
#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"

namespace knead {

namespace {

constexpr std::string_view kTempMarker = ".tmp.";
constexpr size_t kTempRandomChars = 6;  // the XXXXXX of mkstemp

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // no progress: give up rather than spin
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; the new contents are
// already in place by then, so a failure here is only worth a debug line.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        Log::Debug("AtomicFile: cannot open folder " + folder + " to sync it: " + ErrnoText(err));
        return;
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        Log::Debug("AtomicFile: cannot sync folder " + folder + ": " + ErrnoText(err));
    }
    ::close(fd);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    if (path.empty()) {
        SetError(error, "no file name given");
        return false;
    }
    std::string tempPath = path + std::string(kTempMarker) + std::string(kTempRandomChars, 'X');
    std::vector<char> pattern(tempPath.begin(), tempPath.end());
    pattern.push_back('\0');
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        int err = errno;
        SetError(error, "cannot create a temporary file beside " + path + ": " + ErrnoText(err));
        return false;
    }
    tempPath.assign(pattern.data());
    // Other parts of the runtime start child processes; they must not inherit this descriptor.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);

    // Reads errno first: building the message may allocate and disturb it.
    auto fail = [&](const char* what, const std::string& file) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tempPath.c_str());
        SetError(error, what + file + ": " + ErrnoText(err));
        return false;
    };

    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    if (!WriteAll(fd, bytes)) return fail("cannot write ", tempPath);
    if (::fsync(fd) != 0) return fail("cannot flush to disk: ", tempPath);
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) return fail("cannot close ", tempPath);
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return fail("cannot rename over ", path);
    SyncFolder(FolderOf(path));
    return true;
}

int OpenOwnFile(const std::string& path, int flags, unsigned mode, std::string* error) {
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) return fd;
    int err = errno;
    struct stat st {};
    if (err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        SetError(error, path + " is a symbolic link; the game does not write through links in its data folder "
                              "(remove the link)");
    else
        SetError(error, "cannot open " + path + ": " + ErrnoText(err));
    errno = err;
    return -1;
}

std::optional<std::string> ReadFile(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        SetError(error, "cannot open " + path + ": " + ErrnoText(err));
        return std::nullopt;
    }
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            SetError(error, "cannot read " + path + ": " + ErrnoText(err));
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

int RemoveStaleTempFiles(const std::string& path) {
    namespace fs = std::filesystem;
    std::string prefix = fs::path(path).filename().string() + std::string(kTempMarker);
    std::error_code ec;
    fs::directory_iterator it(FolderOf(path), ec);
    if (ec) return 0;
    int removed = 0;
    // Stepping with an error code: a folder that changes under us must not throw.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        bool isTemp = name.size() == prefix.size() + kTempRandomChars &&
                      name.compare(0, prefix.size(), prefix) == 0;
        std::error_code removeError;
        if (isTemp && fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

}  // namespace knead

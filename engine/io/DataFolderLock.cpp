// The data folder lock: flock() on <folder>/knead.lock, a registry of the folders held here.
#include "engine/io/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/io/AtomicFile.h"

namespace knead {

namespace {
// Gives a process exclusive use of a data folder by pairing a kernel lock on a file with an
// in-process set of folder keys. Acquire checks the set, then takes the file lock, and records the
// key only once both succeed. Release undoes both, and HeldHere answers from the set alone. The
// mutex guards each use of the set.
std::mutex g_mutex;
std::set<std::string>& HeldFolders() {
    static std::set<std::string> folders;
    return folders;
}

// Makes different spellings of a folder, such as "data" and "./data", share one key. On an error
// the text is used as given.
std::string Canonical(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    return ec ? folder : p.string();
}
}  // namespace

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    Release();
    std::string key = Canonical(folder);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (HeldFolders().count(key)) {
            error = "the data folder " + folder + " is already in use by this game";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (std::filesystem::path(folder) / kFileName).string();
    std::string openError;
    int fd = OpenOwnFile(path, O_RDWR | O_CREAT, 0600, &openError);
    if (fd < 0) {
        error = "cannot lock the data folder " + folder + " (" + openError + ")";
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK)
            error = "the data folder " + folder +
                    " is in use by another running knead; close it first, or give this one "
                    "another folder with --data-dir";
        else
            error = "cannot lock the data folder " + folder + " (" + std::strerror(e) + ")";
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    HeldFolders().insert(key);
    fd_ = fd;
    folder_ = key;
    return true;
}

void DataFolderLock::Release() {
    if (fd_ < 0) return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        HeldFolders().erase(folder_);
    }
    ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
    folder_.clear();
}

bool DataFolderLock::LockFileExists(const std::string& folder) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(folder) / kFileName, ec);
}

bool DataFolderLock::HeldHere(const std::string& folder) {
    std::string key = Canonical(folder);
    std::lock_guard<std::mutex> lock(g_mutex);
    return HeldFolders().count(key) > 0;
}

}  // namespace knead

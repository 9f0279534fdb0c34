// One data folder serves one running game: an advisory lock on a file inside the folder, held
// for as long as the game runs and dropped by the system when the process ends (even by a kill).
#pragma once

#include <string>

namespace knead {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "knead.lock";

    DataFolderLock() = default;
    ~DataFolderLock() { Release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the folder (creating it when missing). False, with a sentence for the player in
    // `error`, when another running game (or this one) holds it or the lock file cannot be made.
    bool Acquire(const std::string& folder, std::string& error);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // True when this process holds `folder` through a DataFolderLock.
    static bool HeldHere(const std::string& folder);

    // Runs `work` only while no other process holds `folder`: directly when this process holds
    // it or no lock file exists, otherwise under a short lock of its own. Returns whether it ran.
    template <class F>
    static bool WhileNoOtherHolder(const std::string& folder, F&& work) {
        if (HeldHere(folder)) {
            work();
            return true;
        }
        // A game that holds the folder made the lock file; without one nobody can hold it (and
        // a tool opening the store leaves no lock file behind).
        if (!LockFileExists(folder)) {
            work();
            return true;
        }
        DataFolderLock probe;
        std::string ignored;
        if (!probe.Acquire(folder, ignored)) return false;
        work();
        return true;
    }

private:
    static bool LockFileExists(const std::string& folder);
    int fd_ = -1;
    std::string folder_;
};

}  // namespace knead

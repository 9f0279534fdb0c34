// The local analytics log: one JSON object per line appended to analytics.jsonl.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/analytics/AnalyticsSink.h"

namespace knead {

// Both clients share one log per file, so that their lines stand in the order of the calls.
// A worker thread does the writing; the caller only hands the event over. Without a worker
// (`mainLoop`), Pump() writes what was handed over, once a frame.
class JsonLinesSink : public AnalyticsSink {
  public:
    static std::shared_ptr<JsonLinesSink> ForFile(const std::string& path, bool mainLoop = false);

    // The log is a record for whoever looks at a device, never worth a save: it is bounded, and
    // it stops writing while the disk is nearly full.
    struct Limits {
        // Past this size the file becomes "<path>.1" (replacing an older one) and a new file
        // starts: at most about twice this on disk.
        std::uint64_t maxFileBytes = 256 * 1024;
        // Lines are dropped (one warning a run) while the disk has less than this free, so the
        // space stays for the player's saves.
        std::uint64_t keepFreeBytes = 1024 * 1024;
        // Free bytes on the disk of a path (tests replace it); the default asks statvfs.
        std::uint64_t (*freeBytes)(const std::string& path) = nullptr;
    };

    explicit JsonLinesSink(std::string path, bool mainLoop = false) : JsonLinesSink(std::move(path), mainLoop, Limits{}) {}
    JsonLinesSink(std::string path, Limits limits) : JsonLinesSink(std::move(path), false, limits) {}
    JsonLinesSink(std::string path, bool mainLoop, Limits limits);
    ~JsonLinesSink() override;

    void Post(AnalyticsEvent&& event) override;
    void Flush() override;
    void BeginShutdown() override {}
    // Waits until every event posted so far is written; the log stays usable afterwards
    // (it is shared), its thread ends with the last owner.
    bool Shutdown(Clock::time_point deadline) override;
    void Pump() override;

    const std::string& Path() const { return path_; }

  private:
    void Run();
    void Write(std::vector<AnalyticsEvent>& events);
    void WriteHandedOver(bool sync);
    bool OpenLog(std::string& error);
    void Rotate();

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::vector<AnalyticsEvent> incoming_;
    std::uint64_t posted_ = 0;
    std::uint64_t done_ = 0;
    bool syncRequested_ = false;
    bool stopping_ = false;
    bool workerWaiting_ = false;
    bool warnedWrite_ = false;
    bool warnedFull_ = false;
    bool warnedSpace_ = false;
    Limits limits_;
    std::uint64_t size_ = 0;  // bytes in the open file
    int fd_ = -1;
    bool mainLoop_ = false;
    std::vector<AnalyticsEvent> pumped_;
    std::thread worker_;
};

}  // namespace knead

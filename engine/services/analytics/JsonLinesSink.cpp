// The JSON-lines analytics log and its writer thread.
#include "engine/services/analytics/JsonLinesSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"

namespace knead {

namespace {
constexpr std::size_t kMaxWaiting = 10000;

std::uint64_t FreeBytesAt(const std::string& path) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return UINT64_MAX;  // unknown: do not hold lines back
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}
}  // namespace

std::shared_ptr<JsonLinesSink> JsonLinesSink::ForFile(const std::string& path, bool mainLoop) {
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<JsonLinesSink>> registry;
    std::lock_guard<std::mutex> lock(registryMutex);
    std::weak_ptr<JsonLinesSink>& slot = registry[path];
    if (auto existing = slot.lock()) return existing;
    auto sink = std::make_shared<JsonLinesSink>(path, mainLoop);
    slot = sink;
    return sink;
}

JsonLinesSink::JsonLinesSink(std::string path, bool mainLoop, Limits limits)
    : path_(std::move(path)), limits_(limits), mainLoop_(mainLoop) {
    if (mainLoop_) {
        pumped_.reserve(256);
        return;
    }
    worker_ = std::thread([this] { Run(); });
}

JsonLinesSink::~JsonLinesSink() {
    if (mainLoop_) WriteHandedOver(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    if (fd_ >= 0) ::close(fd_);
}

void JsonLinesSink::Post(AnalyticsEvent&& event) {
    bool wake;
    bool warn = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (incoming_.size() >= kMaxWaiting) {
            // The disk is far behind; keep memory bounded and the newest lines.
            std::size_t drop = incoming_.size() / 4 + 1;
            incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<long>(drop));
            // Dropped events were counted in posted_, so they must count as done too, or Shutdown
            // would wait for them until its deadline.
            done_ += drop;
            warn = !warnedFull_;
            warnedFull_ = true;
        }
        incoming_.push_back(std::move(event));
        ++posted_;
        // Only the first event of a burst pays for waking the worker.
        wake = workerWaiting_ && incoming_.size() == 1;
    }
    if (wake) wake_.notify_one();
    if (warn)
        Log::Warning("Analytics: events arrive faster than " + path_ +
                     " takes them; dropping the oldest");
}

void JsonLinesSink::Flush() {
    if (mainLoop_) {
        WriteHandedOver(true);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        syncRequested_ = true;
    }
    wake_.notify_one();
}

bool JsonLinesSink::Shutdown(Clock::time_point deadline) {
    if (mainLoop_) {
        WriteHandedOver(true);
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    syncRequested_ = true;
    std::uint64_t target = posted_;
    wake_.notify_one();
    return written_.wait_until(lock, deadline, [&] { return done_ >= target; });
}

void JsonLinesSink::Pump() {
    if (mainLoop_) WriteHandedOver(false);
}

// Main-loop mode: writes everything handed over so far, on the caller's thread.
void JsonLinesSink::WriteHandedOver(bool sync) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pumped_.swap(incoming_);
    }
    std::size_t count = pumped_.size();
    Write(pumped_);
    pumped_.clear();
    if (sync && fd_ >= 0) ::fdatasync(fd_);
    std::lock_guard<std::mutex> lock(mutex_);
    done_ += count;
}

void JsonLinesSink::Run() {
    std::vector<AnalyticsEvent> batch;
    for (;;) {
        bool sync = false;
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            workerWaiting_ = true;
            wake_.wait(lock, [&] { return !incoming_.empty() || syncRequested_ || stopping_; });
            workerWaiting_ = false;
            // Takes all waiting events in one step and leaves an empty vector with its old
            // capacity, so file work happens outside the lock.
            batch.swap(incoming_);
            sync = syncRequested_;
            syncRequested_ = false;
            stop = stopping_ && incoming_.empty();
        }
        std::size_t count = batch.size();
        Write(batch);
        batch.clear();
        // The descriptor is still -1 if nothing has been written yet.
        if (sync && fd_ >= 0) ::fdatasync(fd_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Raised only after Write returns, since Shutdown compares it with its target.
            done_ += count;
        }
        written_.notify_all();
        if (stop) {
            std::lock_guard<std::mutex> lock(mutex_);
            // An event may have arrived during the last write; stopping_ remains set, so the next
            // round takes it without sleeping.
            if (incoming_.empty()) return;
        }
    }
}

bool JsonLinesSink::OpenLog(std::string& error) {
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    fd_ = OpenOwnFile(path_, O_RDWR | O_CREAT | O_APPEND, 0600, &error);
    if (fd_ < 0) return false;
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // A line torn by a crash or a full disk would glue the next one onto it: cut it off.
    if (size_ > 0) {
        char last = '\n';
        if (::pread(fd_, &last, 1, static_cast<off_t>(size_ - 1)) == 1 && last != '\n') {
            std::uint64_t keep = size_ - 1;
            char c = 0;
            while (keep > 0 && ::pread(fd_, &c, 1, static_cast<off_t>(keep - 1)) == 1 && c != '\n') --keep;
            if (::ftruncate(fd_, static_cast<off_t>(keep)) == 0) size_ = keep;
        }
    }
    return true;
}

void JsonLinesSink::Rotate() {
    ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);  // replaces an older one (or a link in its place)
    if (ec) std::filesystem::remove(path_, ec);        // cannot keep it: start over rather than grow
    std::string error;
    if (!OpenLog(error) && !warnedWrite_) {
        warnedWrite_ = true;
        Log::Warning("Analytics: " + error);
    }
}

void JsonLinesSink::Write(std::vector<AnalyticsEvent>& events) {
    if (events.empty()) return;
    std::string text;
    for (const AnalyticsEvent& e : events) {
        text += e.ToLogJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        if (e.echo) Log::Info(std::string("Analytics (") + e.ClientName() + "): " + e.Describe());
    }
    std::string openError;
    if (fd_ < 0 && !OpenLog(openError)) {
        if (!warnedWrite_) {
            warnedWrite_ = true;
            Log::Warning("Analytics: " + openError);
        }
        return;
    }
    if (size_ > 0 && size_ + text.size() > limits_.maxFileBytes) Rotate();
    if (fd_ < 0) return;
    std::uint64_t free = limits_.freeBytes ? limits_.freeBytes(path_) : FreeBytesAt(path_);
    if (free < limits_.keepFreeBytes + text.size()) {
        if (!warnedSpace_)
            Log::Warning("Analytics: the disk is nearly full; " + path_ + " takes no more lines this run, so the "
                         "space stays for saves");
        warnedSpace_ = true;
        return;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    int err = 0;
    while (left > 0) {
        ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (left == 0) {
        size_ += text.size();
        return;
    }
    // Never a partial line: cut what this write added back off.
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        ::close(fd_);
        fd_ = -1;  // reopened (and its torn end cut) by the next write
    }
    if (!warnedWrite_) {
        warnedWrite_ = true;
        Log::Warning("Analytics: cannot write " + path_ + ": " + std::strerror(err));
    }
}

}  // namespace knead

// The analytics disk queue: append-only operation log with atomic compaction.
#include "engine/services/analytics/EventQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"

namespace knead {

namespace {

// Compaction waits until dead lines outnumber live records and are worth a rewrite.
constexpr std::size_t kMinDeadLinesForCompaction = 256;

// write() may take only part of the data, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On false some bytes may already be in the file, and errno
// still holds the cause for the caller's message.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is durable only once the directory itself is synced. This is best effort: failures are
// not reported. A path without a folder part means the current directory.
void SyncDirectoryOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

std::string ErrnoText() {
    return std::strerror(errno);
}

}  // namespace

// A limit of 0 is raised to 1, so the queue can always hold the newest record.
EventQueue::EventQueue(std::string filePath, std::size_t maxRecords)
    : filePath_(std::move(filePath)), maxRecords_(maxRecords == 0 ? 1 : maxRecords) {}

EventQueue::~EventQueue() {
    Close();
}

// Rebuilds the queue by replaying the file: "+text" adds a record at the back, "-n" removes the n
// oldest. For example +a, +b, +c, -2 leaves only c, with 3 dead lines: the two removed records and
// the removal line.
bool EventQueue::Open() {
    Close();
    records_.clear();
    dirty_ = false;
    deadLines_ = 0;
    dropped_ = 0;
    warnedDrop_ = false;

    // With an error code these filesystem calls do not throw; a folder that could not be made
    // shows up later, when the file is opened.
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(filePath_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    std::size_t badLines = 0;
    bool existed = std::filesystem::exists(filePath_, ec);
    if (existed) {
        std::ifstream in(filePath_, std::ios::binary);
        if (!in) {
            // Keep working in memory; the unreadable file is left alone, not overwritten.
            Log::Warning("Event queue: cannot read " + filePath_ +
                         "; events are kept in memory only");
            opened_ = true;
            memoryOnly_ = true;
            return false;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos) {
                // A line without its newline was torn by a crash mid-write.
                ++badLines;
                break;
            }
            std::string_view line(text.data() + pos, end - pos);
            pos = end + 1;
            if (!line.empty() && line[0] == '+') {
                records_.emplace_back(line.substr(1));
            } else if (!line.empty() && line[0] == '-') {
                std::size_t n = 0;
                auto [ptr, err] = std::from_chars(line.data() + 1, line.data() + line.size(), n);
                if (err != std::errc() || ptr != line.data() + line.size()) {
                    ++badLines;
                    continue;
                }
                // A removal count larger than the queue empties it, which keeps the erase in
                // range.
                if (n > records_.size()) n = records_.size();
                records_.erase(records_.begin(), records_.begin() + static_cast<long>(n));
                deadLines_ += n + 1;
            } else {
                ++badLines;
            }
        }
    }
    if (badLines > 0)
        Log::Warning("Event queue: skipped " + std::to_string(badLines) +
                     " unreadable line(s) in " + filePath_);
    if (records_.size() > maxRecords_) DropOldest(records_.size() - maxRecords_);

    opened_ = true;
    // Starting from a rewrite leaves just the live records in the file. If the rewrite fails, the
    // existing file is opened for appending instead.
    if (!existed || badLines > 0 || deadLines_ > 0) {
        if (!Compact()) return EnsureOpenForAppend();
        return true;
    }
    return EnsureOpenForAppend();
}

void EventQueue::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Append() and Remove() refuse work from here until the next Open(); the records stay in
    // memory until Open() clears them.
    opened_ = false;
    memoryOnly_ = false;
}

bool EventQueue::EnsureOpenForAppend() {
    if (fd_ >= 0) return true;
    if (memoryOnly_) return false;
    std::string error;
    fd_ = OpenOwnFile(filePath_, O_WRONLY | O_CREAT | O_APPEND, 0600, &error);
    if (fd_ < 0) {
        Log::Warning("Event queue: " + error);
        return false;
    }
    return true;
}

bool EventQueue::WriteLines(const std::string& text) {
    // After a failed write the file no longer matches memory: rewrite it whole instead.
    if (dirty_) return Compact();
    if (!EnsureOpenForAppend()) {
        dirty_ = true;
        return false;
    }
    struct stat st {};
    // The size before the write is the point to cut back to; -1 means it is unknown, and then
    // nothing is cut.
    off_t before = ::fstat(fd_, &st) == 0 ? st.st_size : -1;
    if (!WriteAll(fd_, text.data(), text.size())) {
        Log::Warning("Event queue: cannot write " + filePath_ + ": " + ErrnoText());
        // Cut a partial write back off, or the next line would be glued onto a torn one.
        if (before >= 0 && ::ftruncate(fd_, before) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        // The callers change records_ before they write, so the next call can restore the file
        // from memory and nothing in this text is lost by skipping it.
        dirty_ = true;
        return false;
    }
    return true;
}

void EventQueue::DropOldest(std::size_t count) {
    if (count == 0) return;
    if (count > records_.size()) count = records_.size();
    records_.erase(records_.begin(), records_.begin() + static_cast<long>(count));
    NoteDropped(count);
}

void EventQueue::NoteDropped(std::size_t count) {
    dropped_ += count;
    // One warning for each Open(), while dropped_ goes on counting.
    if (!warnedDrop_) {
        warnedDrop_ = true;
        Log::Warning("Event queue: " + filePath_ + " is full (" + std::to_string(maxRecords_) +
                     " events); dropping the oldest");
    }
}

// The result speaks of the file only: after a failed write the records are still queued in memory.
// With a limit of 3 and a, b queued, appending c and d drops a, writes "-1", "+c", "+d" and leaves
// b, c, d.
bool EventQueue::Append(const std::vector<std::string>& records) {
    if (!opened_) return false;
    std::vector<const std::string*> valid;
    valid.reserve(records.size());
    for (const std::string& r : records) {
        // The newline ends a line of the file, so a record containing one would be read back as
        // two.
        if (r.find('\n') != std::string::npos) {
            Log::Warning("Event queue: refusing a record that spans lines");
            continue;
        }
        valid.push_back(&r);
    }
    // Records that would be dropped at once never need to reach the file.
    std::size_t first = valid.size() > maxRecords_ ? valid.size() - maxRecords_ : 0;
    std::size_t incoming = valid.size() - first;
    std::string text;
    if (records_.size() + incoming > maxRecords_) {
        // incoming is at most maxRecords_, so drop never exceeds the records held, and the count
        // written matches what DropOldest() removes.
        std::size_t drop = records_.size() + incoming - maxRecords_;
        DropOldest(drop);
        text += '-';
        text += std::to_string(drop);
        text += '\n';
        deadLines_ += drop + 1;
    }
    if (first > 0) NoteDropped(first);
    for (std::size_t i = first; i < valid.size(); ++i) {
        text += '+';
        text += *valid[i];
        text += '\n';
        records_.push_back(*valid[i]);
    }
    if (text.empty()) return true;
    bool ok = WriteLines(text);
    CompactIfWorthIt();
    return ok;
}

bool EventQueue::Append(const std::string& record) {
    return Append(std::vector<std::string>{record});
}

// The records stay queued until Remove() takes them out, so those not yet removed are read again
// after a restart.
std::vector<std::string> EventQueue::Peek(std::size_t maxCount) const {
    std::size_t n = std::min(maxCount, records_.size());
    return std::vector<std::string>(records_.begin(), records_.begin() + static_cast<long>(n));
}

// Takes records from the front, normally those just peeked. An Append() to a full queue in between
// drops from the front too, so the count would then cover different records.
bool EventQueue::Remove(std::size_t count) {
    if (!opened_) return false;
    if (count > records_.size()) count = records_.size();
    if (count == 0) return true;
    records_.erase(records_.begin(), records_.begin() + static_cast<long>(count));
    deadLines_ += count + 1;
    bool ok = WriteLines("-" + std::to_string(count) + "\n");
    CompactIfWorthIt();
    return ok;
}

void EventQueue::Sync() {
    // Appending does not sync, so until this call or a compaction the newest lines can be lost in
    // a power failure.
    if (fd_ >= 0) ::fdatasync(fd_);
}

void EventQueue::CompactIfWorthIt() {
    // Both conditions must hold: 300 dead lines against 200 live records cause a rewrite, 300
    // against 5000 do not. This bounds the file's growth without rewriting it at each removal.
    if (deadLines_ >= kMinDeadLinesForCompaction && deadLines_ > records_.size()) Compact();
}

bool EventQueue::Compact() {
    if (memoryOnly_) return false;
    const std::string tmpPath = filePath_ + ".tmp";
    std::string error;
    int tfd = OpenOwnFile(tmpPath, O_WRONLY | O_CREAT | O_TRUNC, 0600, &error);
    if (tfd < 0) {
        Log::Warning("Event queue: " + error);
        return false;
    }
    std::string text;
    for (const std::string& r : records_) {
        text += '+';
        text += r;
        text += '\n';
    }
    bool ok = WriteAll(tfd, text.data(), text.size()) && ::fsync(tfd) == 0;
    ::close(tfd);
    if (!ok || ::rename(tmpPath.c_str(), filePath_.c_str()) != 0) {
        Log::Warning("Event queue: cannot compact " + filePath_ + ": " + ErrnoText());
        ::unlink(tmpPath.c_str());
        return false;
    }
    SyncDirectoryOf(filePath_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    dirty_ = false;
    deadLines_ = 0;
    return EnsureOpenForAppend();
}

}  // namespace knead

// A bounded, crash-safe queue of one-line text records kept in an append-only file.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace knead {

// The file holds one operation per line: "+<record>" appends a record, "-<n>" removes the n
// oldest. Writing only at the end means a crash can tear at most the last line, which loading
// ignores; compaction rewrites the live records through a temporary file and a rename, so the
// file on disk is always either the old or the new one, whole.
//
// Not thread-safe: one owner (the analytics worker) uses it at a time.
class EventQueue {
  public:
    EventQueue(std::string filePath, std::size_t maxRecords);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Loads what an earlier run left, drops torn or unreadable lines, compacts. A missing file
    // is an empty queue. Returns false (and logs) when the file cannot be read; the queue then
    // works in memory only and leaves the file as it is.
    bool Open();
    void Close();

    // Appends records (each one line, no '\n'); over the bound the oldest are dropped, with one
    // warning for the life of this queue. Returns false when the file could not be written:
    // the records stay in memory and the next write rewrites the file with all of them.
    bool Append(const std::vector<std::string>& records);
    bool Append(const std::string& record);

    // The oldest `maxCount` records, oldest first, without removing them.
    std::vector<std::string> Peek(std::size_t maxCount) const;
    // Removes the `count` oldest records (delivered or given up).
    bool Remove(std::size_t count);

    // Pushes written data to the storage device (pause, quit).
    void Sync();
    // Rewrites the file with only the live records.
    bool Compact();

    std::size_t Size() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }
    std::size_t MaxRecords() const { return maxRecords_; }
    // Records dropped because of the bound since this queue was opened.
    std::size_t Dropped() const { return dropped_; }
    const std::string& FilePath() const { return filePath_; }

  private:
    bool WriteLines(const std::string& text);
    bool EnsureOpenForAppend();
    void DropOldest(std::size_t count);
    void NoteDropped(std::size_t count);
    void CompactIfWorthIt();

    std::string filePath_;
    std::size_t maxRecords_;
    std::deque<std::string> records_;
    // A write failed, so the file no longer matches memory; the next write rewrites it whole.
    bool dirty_ = false;
    // The file could not be read: never touch it, keep the queue in memory.
    bool memoryOnly_ = false;
    std::size_t deadLines_ = 0;  // lines in the file that no longer describe a live record
    std::size_t dropped_ = 0;
    bool warnedDrop_ = false;
    bool opened_ = false;
    int fd_ = -1;
};

}  // namespace knead

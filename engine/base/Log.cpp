// Logger implementation: one mutex, stderr output, a stack of captures.
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>

namespace knead {

namespace {
// Guards the three variables below. Write holds it while it calls each capture's Add, so nothing
// reached from Add may log: std::mutex is not recursive.
std::mutex g_mutex;
// Not owned: a capture enters itself in its constructor and leaves in its destructor.
std::vector<LogCapture*> g_captures;
LogLevel g_printLevel = LogLevel::Info;
bool g_quiet = false;
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the cases above, such as one cast from an integer.
    return "?";
}

// Captures are fed before the filter, so with the print level at Warning an Info line is still
// captured though not printed, and quiet mode silences stderr alone.
void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (LogCapture* c : g_captures) c->Add(level, text);
    if (g_quiet || level < g_printLevel) return;
    // The precision bounds the read, as a string_view need not end in a null.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

void Log::SetPrintLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_printLevel = level;
}

LogLevel Log::PrintLevel() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_printLevel;
}

void Log::SetQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_quiet = quiet;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_captures.push_back(this);
}

// Waits for a Write in progress, so no capture is destroyed during its Add. Erasing by pointer
// lets captures end in any order.
LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

// Locks are taken in the order g_mutex, then mutex_; the readers below take only mutex_, so they
// cannot deadlock with Write.
void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

// Returns a copy, which stays valid while other threads go on logging.
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

// An empty fragment matches as soon as one line is held.
bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace knead

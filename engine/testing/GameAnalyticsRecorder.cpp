// The recording game-analytics client.
#include "engine/testing/GameAnalyticsRecorder.h"

namespace knead {

// Stands in for a game-analytics client by storing calls in memory for a test to read back. Each
// method takes the one mutex, and the getters return copies, so a test can walk a result while
// other threads go on recording.
void GameAnalyticsRecorder::Initialize() {
    std::lock_guard<std::mutex> lock(mutex_);
    initialized_ = true;
    calls_.push_back("Initialize");
}

bool GameAnalyticsRecorder::IsInitialized() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialized_;
}

void GameAnalyticsRecorder::AddProgressionEvent(ProgressionStatus status,
                                                const std::string& progression) {
    std::lock_guard<std::mutex> lock(mutex_);
    progressions_.push_back({status, progression});
    calls_.push_back(std::string(ProgressionStatusText(status)) + " " + progression);
}

// Flushes are counted apart and add no entry to Calls().
void GameAnalyticsRecorder::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++flushes_;
}

std::vector<GameAnalyticsRecorder::Progression> GameAnalyticsRecorder::Progressions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return progressions_;
}

std::vector<std::string> GameAnalyticsRecorder::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

int GameAnalyticsRecorder::Flushes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
}

// Empties the records but leaves initialized_ as it was, so a test can clear between steps without
// initializing again.
void GameAnalyticsRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    progressions_.clear();
    calls_.clear();
    flushes_ = 0;
}

}  // namespace knead

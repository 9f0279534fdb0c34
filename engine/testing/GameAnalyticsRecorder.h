// A game-analytics client that only records the calls made to it, for tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/services/analytics/GameAnalyticsClient.h"

namespace knead {

class GameAnalyticsRecorder : public GameAnalyticsClient {
  public:
    struct Progression {
        ProgressionStatus status;
        std::string progression;
    };

    void Initialize() override;
    bool IsInitialized() const override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void Flush() override;

    std::vector<Progression> Progressions() const;
    // Every call in order: "Initialize", "start MAIN", "complete 3".
    std::vector<std::string> Calls() const;
    int Flushes() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Progression> progressions_;
    std::vector<std::string> calls_;
    bool initialized_ = false;
    int flushes_ = 0;
};

}  // namespace knead

// The product-analytics component: starts the client, sends the session events, and offers
// one operation per named event to the rest of the game.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/services/analytics/ProductAnalyticsClient.h"

namespace knead {

class AmplitudeHelper : public Component {
  public:
    // Designer-set; empty uses the per-build key setting ("analytics_key").
    std::string apiKey;

    // The first AmplitudeHelper created; null before that.
    static AmplitudeHelper* Inctance() { return inctance.Get(); }

    void SendEvent(const std::string& eventName);
    void SendEvent(const std::string& eventName, const AnalyticsProperties& eventProps);

    void TutorialStarted();
    void TutorialNStarted(int number);
    void TutorialNCompleted(int number);
    void TutorialCompleted();
    void LevelStarted(int level_id);
    void LevelCompleted(int level_id);
    void LevelFailed(int level_id);
    void LevelRestart(int level_id);
    void LevelPartNStarted(int level_id, int number);
    void LevelPartNFinished(int level_id, int number);
    void UsedBooster(int level_id);
    void InterstitialStarted(const std::string& placement);
    void InterstitialComplete(const std::string& placement);
    void RewardedStarted(const std::string& placement);
    void RewardedComplete(const std::string& placement);
    void BannerStarted();
    void BannerCompleted();
    void PurchaseSuccess();
    void PurchaseInappSuccess();
    void PurchaseSubscriptionSuccess();
    void SubscriptionShow();

    void Reflect(Fields& f) override { f("apiKey", apiKey); }
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnAppPause(bool paused) override;
    void OnQuit() override;

  private:
    void Init();
    void SessionFirst();
    void SessionStart();

    static Ref<AmplitudeHelper> inctance;
    std::shared_ptr<ProductAnalyticsClient> _amplitude;
};

}  // namespace knead

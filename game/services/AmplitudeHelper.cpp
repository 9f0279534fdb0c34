// AmplitudeHelper: client start-up, session events and the named product-analytics events.
#include "game/services/AmplitudeHelper.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/io/PrefStore.h"
#include "engine/app/AppInfo.h"
#include "engine/app/Settings.h"
#include "engine/services/analytics/AnalyticsSinks.h"
#include "game/core/ScenesLoader.h"

namespace knead {

// Turns game happenings into named analytics events and passes them to a client object that is
// fetched and configured on the first frame. The named operations all end in one of the two
// SendEvent overloads, which drop the event while there is no client, so nothing sent before
// OnFirstFrame gets through. Pausing flushes the analytics and quitting shuts them down, both only
// from the instance held in the static reference.
KNEAD_REGISTER_COMPONENT(AmplitudeHelper);

Ref<AmplitudeHelper> AmplitudeHelper::inctance;

namespace {
// How long quitting may wait for the analytics workers; what is not sent by then stays queued.
constexpr std::chrono::milliseconds kQuitBudget{1500};

// Numbered("tutorial_", 3, "_started") gives "tutorial_3_started"; the number is written without
// padding.
std::string Numbered(const char* before, int number, const char* after) {
    return std::string(before) + std::to_string(number) + after;
}
}  // namespace

void AmplitudeHelper::OnCreate() {
    // The first instance takes the slot, and one created while it is still filled leaves it alone.
    if (!inctance) inctance = this;
    GetSceneObject().DontDestroyOnLoad();
}

// The order matters: both session events need the client that Init fetches, and SessionFirst must
// read the counter before SessionStart raises it, or it would never see zero.
void AmplitudeHelper::OnFirstFrame() {
    Init();
    SessionFirst();
    SessionStart();
}

void AmplitudeHelper::Init() {
    _amplitude = ProductAnalyticsClient::Instance();
    // With no client, _amplitude stays null and every later SendEvent does nothing.
    if (!_amplitude) return;
    // The address, logging and session tracking are set before Initialize, so they are in place
    // when the client starts.
    _amplitude->SetServerUrl(Setting("analytics_server"));
    _amplitude->SetLogging(true);
    _amplitude->TrackSessions(true);
    // The key comes from the build (or its run-time overrides) unless the scene sets one.
    _amplitude->Initialize(apiKey.empty() ? Setting("analytics_key") : apiKey);
}

// A counter that was never saved reads as 0, which marks the first run.
void AmplitudeHelper::SessionFirst() {
    if (Prefs::GetInt("session_count", 0) == 0) SendEvent("session_first");
}

void AmplitudeHelper::SessionStart() {
    // The event carries the number of earlier sessions: the first run sends 0 and stores 1, the
    // second sends 1 and stores 2.
    int n = Prefs::GetInt("session_count", 0);
    Prefs::SetInt("session_count", n + 1);
    // Saved at once: a crash later in the run must not make the next run a first session.
    Prefs::Save();
    SendEvent("session_start_custom",
              {{"session_count", n}, {"custom_id", DeviceUniqueIdentifier()}});
}

void AmplitudeHelper::OnAppPause(bool paused) {
    // Coming back from a pause does nothing here.
    if (paused && inctance == this) FlushAnalytics();
}

void AmplitudeHelper::OnQuit() {
    // The wait is bounded, so quitting is held up by at most about 1.5 seconds.
    if (inctance == this) ShutdownAnalytics(kQuitBudget);
}

void AmplitudeHelper::SendEvent(const std::string& eventName) {
    if (_amplitude) _amplitude->LogEvent(eventName);
}

void AmplitudeHelper::SendEvent(const std::string& eventName,
                                const AnalyticsProperties& eventProps) {
    if (_amplitude) _amplitude->LogEvent(eventName, eventProps);
}

void AmplitudeHelper::TutorialStarted() {
    SendEvent("tutorial_started");
}

void AmplitudeHelper::TutorialNStarted(int number) {
    SendEvent(Numbered("tutorial_", number, "_started"), {{"number", number}});
}

void AmplitudeHelper::TutorialNCompleted(int number) {
    SendEvent(Numbered("tutorial_", number, "_completed"), {{"number", number}});
}

void AmplitudeHelper::TutorialCompleted() {
    SendEvent("tutorial_completed");
}

void AmplitudeHelper::LevelStarted(int level_id) {
    SendEvent("level_started", {{"level_id", level_id}});
}

void AmplitudeHelper::LevelCompleted(int level_id) {
    SendEvent("level_completed", {{"level_id", level_id}});
}

namespace {
// The scene loader books completed levels without knowing the analytics; this tells them.
[[maybe_unused]] const bool kLevelCompletedHook = [] {
    ScenesLoader::SetLevelCompletedHook([](int level) {
        if (AmplitudeHelper* amp = AmplitudeHelper::Inctance()) amp->LevelCompleted(level);
    });
    return true;
}();
}  // namespace

void AmplitudeHelper::LevelFailed(int level_id) {
    SendEvent("level_failed", {{"level_id", level_id}});
}

void AmplitudeHelper::LevelRestart(int level_id) {
    SendEvent("level_restart", {{"level_id", level_id}});
}

// The part number goes into both the name and the properties, the level only into the properties:
// level 7, part 2 sends "level_part_2_started" with level_id 7 and number 2.
void AmplitudeHelper::LevelPartNStarted(int level_id, int number) {
    SendEvent(Numbered("level_part_", number, "_started"),
              {{"level_id", level_id}, {"number", number}});
}

void AmplitudeHelper::LevelPartNFinished(int level_id, int number) {
    SendEvent(Numbered("level_part_", number, "_finished"),
              {{"level_id", level_id}, {"number", number}});
}

void AmplitudeHelper::UsedBooster(int level_id) {
    SendEvent("used_booster", {{"level_id", level_id}});
}

void AmplitudeHelper::InterstitialStarted(const std::string& placement) {
    SendEvent("interstitial_started", {{"placement", placement}});
}

void AmplitudeHelper::InterstitialComplete(const std::string& placement) {
    SendEvent("interstitial_complete", {{"placement", placement}});
}

void AmplitudeHelper::RewardedStarted(const std::string& placement) {
    SendEvent("rewarded_started", {{"placement", placement}});
}

void AmplitudeHelper::RewardedComplete(const std::string& placement) {
    SendEvent("rewarded_complete", {{"placement", placement}});
}

void AmplitudeHelper::BannerStarted() {
    SendEvent("banner_started");
}
void AmplitudeHelper::BannerCompleted() {
    SendEvent("banner_completed");
}
void AmplitudeHelper::PurchaseSuccess() {
    SendEvent("purchase_success");
}
void AmplitudeHelper::PurchaseInappSuccess() {
    SendEvent("purchase_inapp_success");
}
void AmplitudeHelper::PurchaseSubscriptionSuccess() {
    SendEvent("purchase_subscription_success");
}
void AmplitudeHelper::SubscriptionShow() {
    SendEvent("subscription_show");
}

}  // namespace knead

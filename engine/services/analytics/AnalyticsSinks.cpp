// Choosing an analytics sink, and flushing both shared clients at pause and quit.
#include "engine/services/analytics/AnalyticsSinks.h"

#include "engine/base/Log.h"
#include "engine/app/AppInfo.h"
#include "engine/app/AppRunner.h"
#include "engine/services/analytics/GameAnalyticsClient.h"
#include "engine/services/analytics/JsonLinesSink.h"
#include "engine/services/analytics/NetworkSink.h"
#include "engine/services/analytics/ProductAnalyticsClient.h"

namespace knead {

namespace {
// At the end of every run the workers get a short deadline; what is not sent stays queued on
// disk for the next run.
struct EndOfRun {
    EndOfRun() {
        AddAppEndHook([] { ShutdownAnalytics(std::chrono::milliseconds(1500)); });
    }
};
EndOfRun g_endOfRun;
bool g_mainLoop = false;
}  // namespace

void SetAnalyticsOnMainLoop(bool mainLoop) { g_mainLoop = mainLoop; }

void PumpAnalytics() {
    ProductAnalyticsClient::Instance()->Pump();
    GameAnalyticsClient::Instance()->Pump();
}

std::shared_ptr<AnalyticsSink> OpenAnalyticsSink(const std::string& client,
                                                 const std::string& server,
                                                 const std::string& apiKey,
                                                 const AnalyticsTuning& given, bool* overNetwork) {
    AnalyticsTuning tuning = given;
    tuning.mainLoop = tuning.mainLoop || g_mainLoop;
    const std::string dir = tuning.dataDir.empty() ? DataDir() : tuning.dataDir;
    const std::string logName = "Analytics (" + client + ")";
    if (overNetwork) *overNetwork = false;
    if (!server.empty()) {
        ServerAddress address = ServerAddress::Parse(server);
        if (address.valid) {
            EnsureCurlReady();
            if (apiKey.empty())
                Log::Warning(logName + ": no API key is set; the server may refuse the events");
            Log::Info(logName + ": sending events to " + address.ForLog());
            NetworkSink::Config config;
            config.client = client;
            config.server = address;
            config.apiKey = apiKey;
            config.queuePath = dir + "/analytics-" + client + ".queue";
            config.appVersion = AppVersion();
            config.tuning = tuning;
            if (overNetwork) *overNetwork = true;
            return std::make_shared<NetworkSink>(std::move(config));
        }
        Log::Warning(logName + ": refusing the server address \"" + address.ForLog() + "\" (" +
                     address.problem + "); events go to the local log");
    }
    return JsonLinesSink::ForFile(dir + "/analytics.jsonl", tuning.mainLoop);
}

void FlushAnalytics() {
    ProductAnalyticsClient::Instance()->Flush();
    GameAnalyticsClient::Instance()->Flush();
}

void ShutdownAnalytics(std::chrono::milliseconds budget) {
    auto deadline = std::chrono::steady_clock::now() + budget;
    auto product = ProductAnalyticsClient::Instance();
    auto game = GameAnalyticsClient::Instance();
    // Both workers start finishing at once and share the one budget.
    product->BeginShutdown();
    game->BeginShutdown();
    product->Shutdown(deadline);
    game->Shutdown(deadline);
}

}  // namespace knead

// Main-thread cost of logging one analytics event: the network client (server address on a
// closed loopback port, so every delivery fails and backs off) and the JSON-lines client.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/analytics/DefaultProductAnalytics.h"

namespace knead {
namespace {

using Clock = std::chrono::steady_clock;

std::string MakeScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "knead-analytics-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
}

int ClosedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Times every call and reports the median, the 99th percentile and the longest as counters.
void LogEvents(benchmark::State& state, bool network) {
    Log::SetQuiet(true);
    const std::string dir = MakeScratchDir();
    AnalyticsTuning tuning;
    tuning.dataDir = dir;
    tuning.quitBudget = std::chrono::milliseconds(200);
    auto client = std::make_unique<DefaultProductAnalytics>(tuning);
    if (network)
        client->SetServerUrl("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) +
                             "/events");
    client->TrackSessions(true);
    client->Initialize("bench-key");

    std::vector<std::int64_t> ns;
    ns.reserve(static_cast<std::size_t>(state.max_iterations));
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        client->LogEvent("level_completed", {{"level_id", i++ & 1023}});
        ns.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
    }
    client->Shutdown(Clock::now() + tuning.quitBudget);
    client.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Log::SetQuiet(false);
    std::sort(ns.begin(), ns.end());
    if (!ns.empty()) {
        state.counters["median_ns"] = static_cast<double>(ns[ns.size() / 2]);
        state.counters["p99_ns"] = static_cast<double>(ns[ns.size() * 99 / 100]);
        state.counters["max_ns"] = static_cast<double>(ns.back());
    }
}

void BM_AnalyticsLogEvent_Network(benchmark::State& state) {
    LogEvents(state, true);
}
void BM_AnalyticsLogEvent_JsonLines(benchmark::State& state) {
    LogEvents(state, false);
}

// A fixed count keeps the local log and the queue file small; 60 events a second for an hour
// would be about as many.
BENCHMARK(BM_AnalyticsLogEvent_Network)->Iterations(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyticsLogEvent_JsonLines)->Iterations(200000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace knead

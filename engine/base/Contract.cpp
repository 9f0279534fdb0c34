// Reporting broken contracts through the logger.
#include "engine/base/Contract.h"

#include <atomic>
#include <string>

#include "engine/base/Log.h"

namespace knead {

namespace {
std::atomic<uint64_t> g_broken{0};
}

void ReportBrokenContract(const char* file, int line, std::string_view rule) {
    g_broken.fetch_add(1, std::memory_order_relaxed);
    std::string where(file ? file : "?");
    // Only the path below the source root: stable across checkouts.
    if (size_t at = where.rfind("engine/"); at != std::string::npos) where = where.substr(at);
    Log::Error("contract broken at " + where + ":" + std::to_string(line) + ": " + std::string(rule));
}

uint64_t BrokenContractCount() { return g_broken.load(std::memory_order_relaxed); }

}  // namespace knead

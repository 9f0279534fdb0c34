// Contract checks: rules the runtime's callers must keep (documented in docs/runtime.md) that
// the runtime would otherwise survive silently. With checks on (test, sanitizer and development
// builds) a broken rule is reported as an error naming the place and the rule, and counted, so
// tests see it; shipping builds compile the checks out and keep the graceful behaviour.
#pragma once

#include <cstdint>
#include <string_view>

#ifndef KNEAD_CONTRACT_CHECKS
#define KNEAD_CONTRACT_CHECKS 0
#endif

namespace knead {

// Reports a broken rule (always compiled, so tests can call it through the macro either way).
void ReportBrokenContract(const char* file, int line, std::string_view rule);
// How many rules were reported broken since the process started.
uint64_t BrokenContractCount();

}  // namespace knead

#if KNEAD_CONTRACT_CHECKS
#define KNEAD_CONTRACT(condition, rule)                                  \
    do {                                                                 \
        if (!(condition)) ::knead::ReportBrokenContract(__FILE__, __LINE__, (rule)); \
    } while (0)
#else
#define KNEAD_CONTRACT(condition, rule) \
    do {                                \
    } while (0)
#endif

// One analytics event as the clients hand it to their delivery worker, and its JSON forms.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace knead {

// Property values are 32-bit integers or texts.
using AnalyticsValue = std::variant<std::int32_t, std::string>;
using AnalyticsProperties = std::map<std::string, AnalyticsValue>;

enum class ProgressionStatus { Start, Complete };
const char* ProgressionStatusText(ProgressionStatus status);

struct AnalyticsEvent {
    enum class Client { Product, Game };

    Client client = Client::Product;
    std::string name;  // "progression" for game-analytics events
    AnalyticsProperties properties;
    bool hasProperties = false;
    ProgressionStatus status = ProgressionStatus::Start;  // game events
    std::string progression;                              // game events
    std::int64_t timeMs = 0;      // wall-clock time of the call, ms since 1970
    std::int64_t sessionId = -1;  // product events with session tracking on; -1 otherwise
    bool echo = false;            // the client's console logging was on for this event

    const char* ClientName() const { return client == Client::Product ? "product" : "game"; }

    // The line of analytics.jsonl: client, event and its payload, nothing else (no key, no id,
    // no time), so that the local log of a headless run is the same every time.
    nlohmann::ordered_json ToLogJson() const;
    // The queued and sent form: the log form's payload plus the event's id and time.
    nlohmann::ordered_json ToRecordJson(const std::string& id) const;
    // Short text for console logging: name and payload.
    std::string Describe() const;
};

nlohmann::ordered_json PropertiesToJson(const AnalyticsProperties& properties);

// A random UUID v4 for an event; fast (a per-thread generator seeded from the system's
// random source), so that it can be made for every event on the worker.
std::string NewEventId();

// Milliseconds since 1970 on the wall clock.
std::int64_t WallClockMs();

}  // namespace knead

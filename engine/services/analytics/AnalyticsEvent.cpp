// JSON forms of analytics events and their ids.
#include "engine/services/analytics/AnalyticsEvent.h"

#include <chrono>
#include <random>

namespace knead {

// Turns an analytics event into JSON and supplies the ids and timestamps that go with it. One
// helper writes the event name and payload, and the log form, the record form and the short text
// all go through it, so they agree on the payload and differ only in the fields put in front. The
// JSON type keeps insertion order, so the order of the assignments is the order of the keys in the
// output.
const char* ProgressionStatusText(ProgressionStatus status) {
    return status == ProgressionStatus::Start ? "start" : "complete";
}

nlohmann::ordered_json PropertiesToJson(const AnalyticsProperties& properties) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : properties) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            out[key] = *i;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

namespace {
// A product event logged with an empty property map still gets "properties": {}, while one logged
// without a map gets no such key; hasProperties keeps the two apart.
void AddPayload(nlohmann::ordered_json& j, const AnalyticsEvent& e) {
    j["event"] = e.name;
    if (e.client == AnalyticsEvent::Client::Game) {
        j["status"] = ProgressionStatusText(e.status);
        j["progression"] = e.progression;
    } else if (e.hasProperties) {
        j["properties"] = PropertiesToJson(e.properties);
    }
}
}  // namespace

nlohmann::ordered_json AnalyticsEvent::ToLogJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["client"] = ClientName();
    AddPayload(j, *this);
    return j;
}

nlohmann::ordered_json AnalyticsEvent::ToRecordJson(const std::string& id) const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = id;
    j["time"] = timeMs;
    if (sessionId >= 0) j["session_id"] = sessionId;
    AddPayload(j, *this);
    return j;
}

std::string AnalyticsEvent::Describe() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    AddPayload(j, *this);
    // By default dump() throws on text that is not valid UTF-8; the replace handler puts U+FFFD
    // there instead, so a bad event name cannot raise an exception here.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string NewEventId() {
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uint64_t hi = generator();
    std::uint64_t lo = generator();
    // Bits 12 to 15 of hi become 4, which is the 13th hex digit; the top two bits of lo become
    // binary 10, so the 17th digit is 8, 9, a or b.
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    static const char* digits = "0123456789abcdef";
    std::string out(36, '-');
    int pos = 0;
    auto put = [&](std::uint64_t v, int nibbles) {
        for (int i = nibbles - 1; i >= 0; --i) {
            // The dashes are already in the string, so pos steps over them. It carries on between
            // the two calls: hi ends at index 17, and lo starts by skipping the dash at 18.
            if (pos == 8 || pos == 13 || pos == 18 || pos == 23) ++pos;
            out[pos++] = digits[(v >> (4 * i)) & 0xF];
        }
    };
    put(hi, 16);
    put(lo, 16);
    return out;
}

std::int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace knead

// The JSON type used across the runtime: keys stay in insertion order.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace knead {
using Json = nlohmann::ordered_json;

// Parses like Json::parse(text, nullptr, false) (a discarded value on bad text), and names in
// `duplicateKey` the first key that one object of the text holds twice: the parser keeps the
// last one silently, so a caller that must not lose data quietly can tell.
template <class J = Json>
J ParseJsonNotingDuplicates(std::string_view text, std::string* duplicateKey) {
    std::vector<std::set<std::string>> open;
    auto note = [&](int, typename J::parse_event_t event, J& parsed) {
        using E = typename J::parse_event_t;
        if (event == E::object_start) open.emplace_back();
        else if (event == E::object_end && !open.empty()) open.pop_back();
        else if (event == E::key && !open.empty() && parsed.is_string() &&
                 !open.back().insert(parsed.template get<std::string>()).second && duplicateKey &&
                 duplicateKey->empty())
            *duplicateKey = parsed.template get<std::string>();
        return true;
    };
    return J::parse(text, note, false);
}
}  // namespace knead

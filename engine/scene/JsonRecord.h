// JSON records: compact text, keys in field order, from the record's Reflect list.
#pragma once

#include <string>

#include "engine/scene/Fields.h"

namespace knead {

template <class T>
std::string ToJsonText(const T& record) {
    Json j = Json::object();
    FieldContext ctx;
    Fields f = Fields::Writer(j, ctx);
    const_cast<T&>(record).Reflect(f);
    return j.dump();
}

// Fills the keys the text holds and leaves the others as they are. Text that is not a JSON
// object is an error: returns false with a message, and the record is untouched.
template <class T>
bool FromJsonText(const std::string& text, T& record, std::string* error = nullptr) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = j.is_discarded() ? "not valid JSON" : "not a JSON object";
        return false;
    }
    FieldContext ctx;
    ctx.source = "JSON record";
    Fields f = Fields::Reader(j, ctx);
    record.Reflect(f);
    return true;
}

}  // namespace knead

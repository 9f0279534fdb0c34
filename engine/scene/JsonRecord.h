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
// object is an error: returns false with a message, and the record is untouched. A record that
// loads but lost something on the way (a field of the wrong type or out of range, a key given
// twice, of which the last counts) gets `damage` (when given) saying what; it stays empty for
// a clean read.
template <class T>
bool FromJsonText(const std::string& text, T& record, std::string* error = nullptr, std::string* damage = nullptr) {
    std::string duplicate;
    Json j = ParseJsonNotingDuplicates(text, &duplicate);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = j.is_discarded() ? "not valid JSON" : "not a JSON object";
        return false;
    }
    FieldContext ctx;
    ctx.source = "JSON record";
    Fields f = Fields::Reader(j, ctx);
    record.Reflect(f);
    if (damage) {
        damage->clear();
        if (ctx.fieldErrors > 0)
            *damage = std::to_string(ctx.fieldErrors) + (ctx.fieldErrors == 1 ? " field" : " fields") +
                      " could not be read";
        if (!duplicate.empty())
            *damage += std::string(damage->empty() ? "" : ", ") + "the key \"" + duplicate + "\" appears twice";
    }
    return true;
}

}  // namespace knead

// Checks the shape of a scene or template document before any object is built from it, so a
// hand-edited or damaged file gives one error naming the file, the object and the field.
#pragma once

#include <string>

#include "engine/base/Json.h"

namespace knead {

// True when every entry of "objects" and of its "components" has the JSON types the loader
// reads (and a layer in 0..31, numbers that fit). Otherwise false, with the first fault in
// `error` as "<file>: object "<name>" (entry <i>): field "<key>" <what is wrong>".
bool CheckSceneDocument(const Json& doc, const std::string& file, std::string& error);

}  // namespace knead

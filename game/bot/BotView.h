// What the bot sees: interface elements found by their path in the scene and world objects
// projected through the main camera, in screen pixels. Nothing here changes the game.
#pragma once

#include <optional>
#include <string>

#include "engine/base/Math.h"

namespace knead {

class SceneObject;
class World;

namespace botview {

// The object at a path from a root object, "Canvas/StartWindow/StartButton"; null when there
// is none (inactive objects are found too).
SceneObject* Find(World& world, const std::string& path);
// Active in the hierarchy.
bool IsShown(const SceneObject* object);
// Centre of an interface element on the screen, when it is shown, has an area and the point
// is not covered by anything else that takes the pointer.
std::optional<Vec2> TapPoint(World& world, SceneObject* element);
std::optional<Vec2> TapPoint(World& world, const std::string& path);
// Where a world position shows on the screen through the main camera; none behind the camera
// or off the screen.
std::optional<Vec2> Project(Vec3 world);
// The screen in pixels.
Vec2 ScreenSize();

}  // namespace botview
}  // namespace knead

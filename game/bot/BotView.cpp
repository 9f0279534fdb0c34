// Finding what to press.
#include "game/bot/BotView.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"

namespace knead::botview {

// Turns scene paths and world positions into screen pixels, answering null or nullopt when there
// is nothing to press. A path leads to an object, which must be shown and cover at least a pixel
// each way; a raycast at its centre must then land on it. Projection is a separate way in and
// needs only the main camera.
SceneObject* Find(World& world, const std::string& path) {
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (SceneObject* root : world.RootObjects()) {
        if (root->name != rootName || root->IsDestroyPending()) continue;
        if (slash == std::string::npos) return root;
        // A miss under this root does not end the search, since a later root of the same name may
        // hold the rest of the path.
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->GetSceneObject();
    }
    return nullptr;
}

bool IsShown(const SceneObject* object) { return object && object->ActiveInHierarchy() && !object->IsDestroyPending(); }

namespace {
// The walk starts at the object itself, so an element counts as under itself; a hit on its child
// graphic counts too.
bool IsUnder(const SceneObject* object, const SceneObject* ancestor) {
    for (const Transform* t = &object->GetTransform(); t; t = t->Parent())
        if (&t->GetSceneObject() == ancestor) return true;
    return false;
}
}  // namespace

std::optional<Vec2> TapPoint(World& world, SceneObject* element) {
    if (!IsShown(element)) return std::nullopt;
    RectTransform* rect = element->GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    UiRect r = rect->ScreenRect();
    if (r.width < 1 || r.height < 1) return std::nullopt;
    Vec2 centre = r.Center();
    Graphic* hit = world.System<UiEventSystem>().Raycast(centre);
    if (!hit || !IsUnder(&hit->GetSceneObject(), element)) return std::nullopt;
    return centre;
}

std::optional<Vec2> TapPoint(World& world, const std::string& path) { return TapPoint(world, Find(world, path)); }

Vec2 ScreenSize() { return Screen::Size(); }

std::optional<Vec2> Project(Vec3 world) {
    Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    Vec2 size = ScreenSize();
    Vec3 p = camera->WorldToScreenPoint(world, size);
    // The far edges are exclusive: on a screen 1080 wide, x = 1079.5 passes and x = 1080 does not.
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return std::nullopt;
    return Vec2{p.x, p.y};
}

}  // namespace knead::botview

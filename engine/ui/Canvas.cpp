// Canvas scaling, root placement and the draw order shared by hit testing and the renderer.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"

namespace knead {

// Works out how a canvas maps onto the screen and in what order graphics are drawn. Enabling and
// disabling keeps a shared registry of canvases current; CollectDrawOrder filters it by world,
// sorts what is left, places the root canvases and walks each tree through CollectTree. The scale
// comes from the root canvas, so nested canvases share its units.
KNEAD_REGISTER_COMPONENT(Canvas);

namespace {
// Enabled canvases in the order they were enabled (all worlds; filtered when collecting).
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

void Canvas::Reflect(Fields& f) {
    f("referenceResolution", referenceResolution)("matchWidthOrHeight", matchWidthOrHeight)("fitInside", fitInside)(
        "sortOrder", sortOrder)("overrideSorting", overrideSorting);
}

void Canvas::OnEnable() {
    auto& r = Registry();
    // Adding only when absent keeps a canvas from being drawn twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    Vec2 ref = root->referenceResolution;
    Vec2 screen = Screen::Size();
    if (ref.x <= 0 || ref.y <= 0) return 1.0f;
    if (root->fitInside) return std::min(screen.x / ref.x, screen.y / ref.y);
    float byWidth = std::log2(screen.x / ref.x);
    float byHeight = std::log2(screen.y / ref.y);
    float m = Clamp01(root->matchWidthOrHeight);
    return std::exp2(byWidth + (byHeight - byWidth) * m);
}

Vec2 Canvas::Size() const {
    float s = ScaleFactor();
    Vec2 screen = Screen::Size();
    return {screen.x / s, screen.y / s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 pixels) const {
    return pixels / ScaleFactor();
}
Vec2 Canvas::CanvasToScreen(Vec2 units) const {
    return units * ScaleFactor();
}

bool Canvas::IsRootCanvas() const {
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetSceneObject().GetComponent<Canvas>()) return false;
    return true;
}

const Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (const Canvas* c = t->GetSceneObject().GetComponent<Canvas>()) root = c;
    return root;
}

int Canvas::EffectiveSortOrder() const {
    const Canvas* c = this;
    // A canvas that is not a root has another above it, so Find from the parent cannot return null
    // here.
    while (!c->overrideSorting && !c->IsRootCanvas()) {
        const Transform* p = c->GetTransform().Parent();
        c = Find(p->GetSceneObject());
    }
    return c->sortOrder;
}

void Canvas::ApplyScreen() const {
    if (!IsRootCanvas()) return;
    Transform& t = GetTransform();
    float s = ScaleFactor();
    Vec2 screen = Screen::Size();
    Vec3 wantScale{s, s, 1};
    Vec3 scale = t.LocalScale();
    if (scale.x != wantScale.x || scale.y != wantScale.y || scale.z != wantScale.z)
        t.SetLocalScale(wantScale);
    Quat q = t.LocalRotation();
    if (q.x != 0 || q.y != 0 || q.z != 0 || q.w != 1) t.SetLocalRotation(Quat::Identity());
    // RectTransform centres a root canvas's rect on its origin, so half the screen size puts the
    // bottom left corner at pixel 0, 0.
    Vec3 wantPos{screen.x * 0.5f, screen.y * 0.5f, 0};
    // Under a parent the position goes through an inverse matrix: compare loosely, or every
    // call would rewrite it and bump the transform's version.
    if ((t.Position() - wantPos).SqrLength() > 1e-6f) t.SetPosition(wantPos);
}

Canvas* Canvas::Find(const SceneObject& object) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (Canvas* c = t->GetSceneObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

void Canvas::CollectTree(const SceneObject& object, const SceneObject& canvasObject,
                         std::vector<Graphic*>& out) {
    if (!object.ActiveInHierarchy()) return;
    // The canvas the walk started from skips this test; otherwise an overriding canvas would drop
    // its own tree.
    if (&object != &canvasObject) {
        if (const Canvas* nested = object.GetComponent<Canvas>()) {
            // A disabled canvas hides its tree; an overriding one is drawn on its own turn.
            if (!nested->IsEnabled() || nested->overrideSorting) return;
        }
    }
    // An object's graphics go in before those of its children, so children are drawn over their
    // parent.
    for (const auto& c : object.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled())
            out.push_back(g);
    for (const Transform* child : object.GetTransform().Children())
        CollectTree(child->GetSceneObject(), canvasObject, out);
}

void Canvas::CollectDrawOrder(const World& world, std::vector<Graphic*>& out) {
    out.clear();
    // Reused between calls: hit tests run for every pointer event.
    static std::vector<Canvas*> roots;
    roots.clear();
    for (Canvas* c : Registry()) {
        const SceneObject& o = c->GetSceneObject();
        if (&o.GetWorld() != &world || !c->IsActiveAndEnabled()) continue;
        // A nested canvas that does not override is reached by the walk of the canvas above it;
        // listing it here too would add its graphics twice.
        if (!c->IsRootCanvas() && !c->overrideSorting) continue;
        // Any disabled canvas above hides this one too.
        bool hidden = false;
        for (const Transform* t = o.GetTransform().Parent(); t && !hidden; t = t->Parent())
            if (const Canvas* above = t->GetSceneObject().GetComponent<Canvas>())
                hidden = !above->IsEnabled();
        if (!hidden) roots.push_back(c);
    }
    // The sort must stay stable: canvases of equal order keep the registry's enable order.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->EffectiveSortOrder() < b->EffectiveSortOrder();
    });
    for (Canvas* c : roots) {
        if (c->IsRootCanvas()) c->ApplyScreen();
        CollectTree(c->GetSceneObject(), c->GetSceneObject(), out);
    }
}

}  // namespace knead

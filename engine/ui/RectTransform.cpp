// Rect transform layout: anchors, pivot and size against the parent's rect or the canvas.
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace knead {

// Lays out an object inside its parent's rect and keeps that layout and the Transform's local
// position in agreement. Queries that depend on position call Sync, which settles ancestors first,
// then either writes the position or takes over an outside move. Sizes are computed on demand from
// the parent, up to a root canvas, which takes its size from the screen.
KNEAD_REGISTER_COMPONENT(RectTransform);

namespace {
const Canvas* RootCanvasOn(const SceneObject& o) {
    const Canvas* c = o.GetComponent<Canvas>();
    return c && c->IsRootCanvas() ? c : nullptr;
}
}  // namespace

void RectTransform::Reflect(Fields& f) {
    // A copy must see where the transform is now, so writing syncs first; reading makes the
    // read anchored position win over the transform's position at the next sync.
    if (f.GetMode() == Fields::Mode::Write) Sync();
    f("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)(
        "anchoredPosition", anchoredPosition_)("sizeDelta", sizeDelta);
    if (f.GetMode() == Fields::Mode::Read) applied_ = false;
}

Vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    // Without this, a transform moved since the last sync would win and overwrite the position
    // just set.
    applied_ = false;
    Sync();
}

UiRect RectTransform::ParentLocalRect() const {
    const Transform* p = GetTransform().Parent();
    if (!p) return {};
    const SceneObject& po = p->GetSceneObject();
    if (const RectTransform* prt = po.GetComponent<RectTransform>()) return prt->LocalRect();
    if (const Canvas* c = RootCanvasOn(po)) {
        Vec2 s = c->Size();
        return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }
    return {};
}

Vec2 RectTransform::Size() const {
    if (const Canvas* c = RootCanvasOn(GetSceneObject())) return c->Size();
    Vec2 ps = ParentSize();
    // A parent 400 wide with anchors 0.25 and 0.75 spans 200; a sizeDelta of -20 makes the size
    // 180.
    return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

void RectTransform::SetSize(Vec2 size) {
    Vec2 ps = ParentSize();
    sizeDelta = {size.x - ps.x * (anchorMax.x - anchorMin.x),
                 size.y - ps.y * (anchorMax.y - anchorMin.y)};
}

Vec2 RectTransform::EffectivePivot() const {
    return RootCanvasOn(GetSceneObject()) ? Vec2{0.5f, 0.5f} : pivot;
}

UiRect RectTransform::LocalRect() const {
    Vec2 s = Size();
    Vec2 pv = EffectivePivot();
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

void RectTransform::Sync() const {
    const SceneObject& o = GetSceneObject();
    // A root canvas is placed by the screen alone; its anchors and anchored position are ignored.
    if (const Canvas* c = RootCanvasOn(o)) {
        c->ApplyScreen();
        return;
    }
    Transform& t = GetTransform();
    if (const Transform* p = t.Parent()) {
        const SceneObject& po = p->GetSceneObject();
        if (const RectTransform* prt = po.GetComponent<RectTransform>())
            prt->Sync();
        else if (const Canvas* pc = RootCanvasOn(po))
            pc->ApplyScreen();
    }
    UiRect pr = ParentLocalRect();
    // The reference point lies between the anchors at the pivot's fraction. For a parent from x
    // -200 to 200, anchors 0.25 and 0.75 and pivot 1, it is -200 + 400 * 0.75 = 100.
    Vec2 ref{pr.x + pr.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
             pr.y + pr.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
    Vec3 lp = t.LocalPosition();
    // Compares with the last written position, not the wanted one, so a resized parent is not
    // mistaken for a move: the local position still equals written_, and the layout below is
    // applied again.
    if (applied_ && (lp.x != written_.x || lp.y != written_.y)) {
        // Moved from outside since the last sync: that move is the new anchored position.
        anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
        written_ = {lp.x, lp.y};
        return;
    }
    Vec2 want = ref + anchoredPosition_;
    // Writes only on a difference, and keeps z, which the layout does not control.
    if (lp.x != want.x || lp.y != want.y) t.SetLocalPosition({want.x, want.y, lp.z});
    written_ = want;
    applied_ = true;
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
    // Must come before the matrix is read, or the corners could reflect an outdated position.
    Sync();
    UiRect r = LocalRect();
    const Mat4& m = GetTransform().LocalToWorld();
    const Vec3 local[4] = {{r.XMin(), r.YMin(), 0},
                           {r.XMin(), r.YMax(), 0},
                           {r.XMax(), r.YMax(), 0},
                           {r.XMax(), r.YMin(), 0}};
    for (int i = 0; i < 4; ++i) {
        Vec3 w = m.MultiplyPoint3x4(local[i]);
        out[i] = {w.x, w.y};
    }
}

UiRect RectTransform::ScreenRect() const {
    Vec2 c[4];
    GetScreenCorners(c);
    // Rotation can put any corner at an extreme, so all four are compared.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace knead

// Stamping and smearing into an editable texture, and the brushes and tools that drive them.
#include "game/painting/TextureMorphing.h"

#include <cfenv>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"
#include "game/painting/PaintKernels.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(TextureMorphing);
KNEAD_REGISTER_COMPONENT(TextureAddPixels);
KNEAD_REGISTER_COMPONENT(TextureMixer);
KNEAD_REGISTER_COMPONENT(Test);
KNEAD_REGISTER_COMPONENT(TestMixing);

namespace {

// RGB24 textures have no alpha: a lerp toward any alpha leaves it as 1.
inline int Channels(const Texture& t) { return t.BytesPerPixel(); }

// Rounds to the nearest integer, halves to even.
inline int RoundHalfEven(float v) {
    float r = std::nearbyint(v);  // the default rounding mode is to-nearest-even
    return static_cast<int>(r);
}

// The brush square of centre (x, y) and radius r, clipped to the texture.
struct Square {
    int i0, i1, j0, j1;
    bool empty;
};
inline Square BrushSquare(float x, float y, float r, int w, int h) {
    Square s{};
    s.i0 = std::max(0, static_cast<int>(std::floor(x - r)));
    s.i1 = std::min(w - 1, static_cast<int>(std::floor(x + r)));
    s.j0 = std::max(0, static_cast<int>(std::floor(y - r)));
    s.j1 = std::min(h - 1, static_cast<int>(std::floor(y + r)));
    s.empty = s.i0 > s.i1 || s.j0 > s.j1;
    return s;
}

paint::Brush BrushOn(Texture& t, float x, float y, float r, float power, const Square& s) {
    const int ch = Channels(t);
    return {t.Data(), ch, static_cast<size_t>(t.Width()) * static_cast<size_t>(ch), t.Width(), t.Height(), x, y, r,
            power, s.i0, s.i1, s.j0, s.j1};
}

TextureMorphing* SurfaceOf(Collider* c) {
    return c ? c->GetSceneObject().GetComponent<TextureMorphing>() : nullptr;
}

}  // namespace

std::shared_ptr<Texture> TextureMorphing::CopyTxture(const Material* orig) {
    std::shared_ptr<Texture> src = orig ? orig->MainTexture() : nullptr;
    if (!src) return nullptr;
    auto t = std::make_shared<Texture>(src->Width(), src->Height(), src->Format(), false);
    for (int x = 0; x < src->Width(); ++x)
        for (int y = 0; y < src->Height(); ++y) t->SetPixel32(x, y, src->GetPixel32(x, y));
    t->Apply();
    return t;
}

std::shared_ptr<Texture> TextureMorphing::EmptyTexture() const {
    int ew = std::max(0, EmptyTextureResolution.x), eh = std::max(0, EmptyTextureResolution.y);
    auto t = std::make_shared<Texture>(ew, eh, TextureFormat::RGBA32, false);
    Color32 c = ToColor32(FillWithColor);
    for (int x = 0; x < ew; ++x)
        for (int y = 0; y < eh; ++y) t->SetPixel32(x, y, c);
    t->Apply();
    return t;
}

void TextureMorphing::OnFirstFrame() {
    if (!MyRenderer) MyRenderer = GetComponent<Renderer>();
    Renderer* r = MyRenderer.Get();
    Orig = r ? r->SharedMaterial() : nullptr;
    Txture = FillWithMaterialTexture ? CopyTxture(Orig.get()) : EmptyTexture();
    w = Txture ? Txture->Width() : 0;
    h = Txture ? Txture->Height() : 0;
    started_ = true;
}

void TextureMorphing::InsertPixels(Vec2 UV, float radius, Color CL, float power) {
    if (w <= 0 || !Txture || radius <= 0) return;
    float X = UV.x * static_cast<float>(w), Y = UV.y * static_cast<float>(h);
    Square s = BrushSquare(X, Y, radius, w, h);
    if (s.empty) return;
    // Channels clamped to 0..1 (a NaN one counts as 0), so every lerp stays inside 0..255.
    auto channel = [](float v) { return v >= 0.0f ? std::min(v, 1.0f) * 255.0f : 0.0f; };
    const float target[4] = {channel(CL.r), channel(CL.g), channel(CL.b), channel(CL.a)};
    // Pixels outside the circle lerp by 0 and keep their colour: only the chords are visited.
    paint::StampCircle(BrushOn(*Txture, X, Y, radius, power, s), target);
    // Only the brush square changed: the backend uploads just that.
    Txture->ApplyRect({s.i0, s.j0, s.i1 - s.i0 + 1, s.j1 - s.j0 + 1});
}

void TextureMorphing::Morph(Vec2 T, Vec2 Dir, float power, float radius, float falloff) {
    (void)falloff;
    if (Dir.SqrLength() < 1.0f || w <= 0 || !Txture || radius <= 0) return;
    const int dx = RoundHalfEven(Dir.x), dy = RoundHalfEven(Dir.y);
    Square s = BrushSquare(T.x, T.y, radius, w, h);
    if (s.empty) return;
    // Some visited pixel has its target inside the texture: the pass writes.
    bool wrote = std::max(s.i0 + dx, 0) <= std::min(s.i1 + dx, w - 1) &&
                 std::max(s.j0 + dy, 0) <= std::min(s.j1 + dy, h - 1);
    if (!wrote) return;
    paint::SmearCircle(BrushOn(*Txture, T.x, T.y, radius, power, s), dx, dy);
    // The pixels written are the brush square's, moved along the stroke.
    Txture->ApplyRect({s.i0 + dx, s.j0 + dy, s.i1 - s.i0 + 1, s.j1 - s.j0 + 1});
    SettingMyMaterial();
}

void TextureMorphing::Morph_UV(Vec2 UV, Vec2 LastPos, float power, float radius) {
    Vec2 size{static_cast<float>(w), static_cast<float>(h)};
    Vec2 dir{(UV.x - LastPos.x) * size.x, (UV.y - LastPos.y) * size.y};
    if (dir.SqrLength() > 1.0f) Morph(Vec2{UV.x * size.x, UV.y * size.y}, dir, power, radius);
    SettingMyMaterial();
}

void TextureMorphing::SettingMyMaterial() {
    Renderer* r = MyRenderer.Get();
    if (!r || !Orig) return;
    // Every smear shows a fresh copy of Orig's state. While the renderer still shows the copy
    // installed last time, the copy is refreshed in place, so a stroke allocates nothing.
    if (!shown_ || r->SharedMaterial() != shown_) {
        shown_ = Orig->Clone(Orig->name);
    } else {
        shown_->CopyPropertiesFrom(*Orig);
    }
    shown_->SetMainTexture(Txture);
    shown_->SetMainColor(Color(1, 1, 1, 1));
    r->SetSharedMaterial(shown_);
}

void TextureMorphing::OnFrame() {
    if (Rad <= 0 || !started_) return;
    Camera* cam = Camera::Main();
    if (!cam) return;
    auto* events = World::Current().FindSystem<UiEventSystem>();
    Vec2 pointer = events ? events->PointerPosition() : Vec2{};
    bool held = events && events->IsPressed();
    RaycastHit hit;
    if (!Physics::Raycast(cam->ScreenPointToRay(pointer, Screen::Size()), 100.0f, Layers, hit)) return;
    if (!hit.collider || &hit.collider->GetSceneObject() != &GetSceneObject()) return;
    Vec2 P{hit.textureCoord.x * static_cast<float>(w), hit.textureCoord.y * static_cast<float>(h)};
    if (held) {
        Vec2 D = P - LstPos;
        if (D.SqrLength() > 1.0f) {
            Morph(LstPos, D, Pow, Rad);
            SettingMyMaterial();
        }
    }
    LstPos = P;
}

void TextureAddPixels::OnFrame() {
    Ray ray{GetTransform().Position() + Vec3(0, 2, 0), Vec3::Down()};
    RaycastHit hit;
    if (!Physics::Raycast(ray, 3.0f, Layers, hit)) return;
    if (TextureMorphing* surface = SurfaceOf(hit.collider))
        surface->InsertPixels(hit.textureCoord, rad, PixelColor, pow * Time::DeltaTime());
}

void TextureMixer::OnFrame() {
    Ray ray{GetTransform().Position(), GetTransform().Forward()};
    RaycastHit hit;
    if (!Physics::Raycast(ray, 4.0f, Layers, hit)) {
        touched = false;
        return;
    }
    TextureMorphing* surface = SurfaceOf(hit.collider);
    if (!surface) return;
    Vec2 P{hit.textureCoord.x * static_cast<float>(surface->w), hit.textureCoord.y * static_cast<float>(surface->h)};
    if (!touched) {
        LstPos = P;
        touched = true;
    }
    surface->Morph(P, P - LstPos, pow * Time::DeltaTime(), rad);
    LstPos = P;
}

}  // namespace knead

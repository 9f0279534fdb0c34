// Stamping and smearing into an editable texture, and the brushes and tools that drive them.
#include "game/painting/TextureMorphing.h"

#include <cfenv>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"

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

namespace {

// The pixels of row (or column) `k` of a brush square whose weight can be above zero: those
// with (c - centre)^2 < r^2 - d^2. Returns an empty range when the chord misses the row.
inline bool Chord(float centre, float r2, float d2, int lo, int hi, int& from, int& to) {
    float half2 = r2 - d2;
    if (half2 <= 0.0f) return false;
    float half = std::sqrt(half2);
    from = std::max(lo, static_cast<int>(std::floor(centre - half)));
    to = std::min(hi, static_cast<int>(std::ceil(centre + half)));
    return from <= to;
}

// Lerp of `ch` channels toward `target` (0..255 each) by t in 0..1. Both ends lie in 0..255,
// so the result needs no clamping, only rounding.
template <int CH>
inline void LerpFixed(uint8_t* px, const float* target, float t) {
    for (int c = 0; c < CH; ++c) {
        float old = px[c];
        px[c] = static_cast<uint8_t>(old + (target[c] - old) * t + 0.5f);
    }
}

template <int CH>
void StampRows(uint8_t* data, size_t stride, const Square& s, float X, float Y, float r, float power,
               const float* target) {
    const float r2 = r * r, invR2 = 1.0f / r2;
    for (int j = s.j0; j <= s.j1; ++j) {
        float dy = static_cast<float>(j) - Y;
        float dy2 = dy * dy;
        int from, to;
        if (!Chord(X, r2, dy2, s.i0, s.i1, from, to)) continue;
        uint8_t* px = data + static_cast<size_t>(j) * stride + static_cast<size_t>(from) * CH;
        for (int i = from; i <= to; ++i, px += CH) {
            float dx = static_cast<float>(i) - X;
            float t = (1.0f - (dx * dx + dy2) * invR2) * power;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            LerpFixed<CH>(px, target, t);
        }
    }
}

template <int CH>
void SmearColumns(uint8_t* data, size_t stride, const Square& s, Vec2 T, float r, float power, int dx, int dy,
                  int w, int h) {
    const float r2 = r * r, invR2 = 1.0f / r2;
    // Column by column, i ascending, and j ascending within a column; reads see earlier writes.
    for (int i = s.i0; i <= s.i1; ++i) {
        const int ti = i + dx;
        if (ti < 0 || ti >= w) continue;
        float ddx = static_cast<float>(i) - T.x;
        float ddx2 = ddx * ddx;
        // Targets inside the texture, and weights above zero.
        int from = std::max(s.j0, -dy), to = std::min(s.j1, h - 1 - dy);
        int cf, ct;
        if (from > to || !Chord(T.y, r2, ddx2, from, to, cf, ct)) continue;
        const uint8_t* src = data + static_cast<size_t>(cf) * stride + static_cast<size_t>(i) * CH;
        uint8_t* dst = data + static_cast<size_t>(cf + dy) * stride + static_cast<size_t>(ti) * CH;
        for (int j = cf; j <= ct; ++j, src += stride, dst += stride) {
            float ddy = static_cast<float>(j) - T.y;
            float t = (1.0f - (ddx2 + ddy * ddy) * invR2) * power;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            float from4[4];
            for (int c = 0; c < CH; ++c) from4[c] = src[c];
            LerpFixed<CH>(dst, from4, t);
        }
    }
}

}  // namespace

void TextureMorphing::InsertPixels(Vec2 UV, float radius, Color CL, float power) {
    if (w <= 0 || !Txture || radius <= 0) return;
    float X = UV.x * static_cast<float>(w), Y = UV.y * static_cast<float>(h);
    Square s = BrushSquare(X, Y, radius, w, h);
    if (s.empty) return;
    const float target[4] = {Clamp01(CL.r) * 255.0f, Clamp01(CL.g) * 255.0f, Clamp01(CL.b) * 255.0f,
                             Clamp01(CL.a) * 255.0f};
    const int ch = Channels(*Txture);
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(ch);
    // Pixels outside the circle lerp by 0 and keep their colour: only the chords are visited.
    if (ch == 4) StampRows<4>(Txture->Data(), stride, s, X, Y, radius, power, target);
    else StampRows<3>(Txture->Data(), stride, s, X, Y, radius, power, target);
    Txture->Apply();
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
    const int ch = Channels(*Txture);
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(ch);
    if (ch == 4) SmearColumns<4>(Txture->Data(), stride, s, T, radius, power, dx, dy, w, h);
    else SmearColumns<3>(Txture->Data(), stride, s, T, radius, power, dx, dy, w, h);
    Txture->Apply();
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
    std::shared_ptr<Material> m = Orig->Clone(Orig->name);
    m->SetMainTexture(Txture);
    m->SetMainColor(Color(1, 1, 1, 1));
    r->SetSharedMaterial(m);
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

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

// Row by row over the chords of the brush circle; the kernels do each row's pixels.
void StampRows(uint8_t* data, int ch, size_t stride, const Square& s, float X, float Y, float r,
               float power, const float* target) {
    const float r2 = r * r, invR2 = 1.0f / r2;
    for (int j = s.j0; j <= s.j1; ++j) {
        float dy = static_cast<float>(j) - Y;
        float dy2 = dy * dy;
        int from, to;
        if (!Chord(X, r2, dy2, s.i0, s.i1, from, to)) continue;
        uint8_t* px = data + static_cast<size_t>(j) * stride + static_cast<size_t>(from) * ch;
        paint::StampSpan(px, ch, from, to, paint::RowBrush{X, dy2, invR2, power}, target);
    }
}

// The smear is defined column by column (i ascending, then j ascending) with reads seeing
// earlier writes. Every pixel is written at most once (by its one source), so only the order
// between a pixel's write and its read as a source matters: the read sees the write exactly
// when the source's source comes first in that order, i.e. when dx > 0, or dx == 0 and dy > 0.
// Rows are visited in whichever order keeps that, so a whole row can go at once; with dy == 0
// the dependency runs along the row and the kernel takes it in small ascending groups.
void SmearRows(uint8_t* data, int ch, size_t stride, const Square& s, Vec2 T, float r, float power,
               int dx, int dy, int w, int h) {
    if (dx == 0 && dy == 0) return;  // every pixel lerps toward itself
    const float r2 = r * r, invR2 = 1.0f / r2;
    // Sources whose targets lie inside the texture.
    const int i0 = std::max(s.i0, -dx), i1 = std::min(s.i1, w - 1 - dx);
    const int j0 = std::max(s.j0, -dy), j1 = std::min(s.j1, h - 1 - dy);
    if (i0 > i1 || j0 > j1) return;
    const bool readsSeeWrites = dx > 0 || (dx == 0 && dy > 0);
    // With dy != 0 a row reads itself and writes row j + dy; that row's own reads go before
    // or after, as above. With dy == 0 rows are independent.
    const bool ascending = dy == 0 || readsSeeWrites == (dy > 0);
    // Groups never read a pixel that an earlier member of the same group was to have written.
    const int step = dy != 0 || dx < 0 ? paint::kSmearBlock : std::min(dx, paint::kSmearBlock);
    const ptrdiff_t shift = static_cast<ptrdiff_t>(dy) * static_cast<ptrdiff_t>(stride) +
                            static_cast<ptrdiff_t>(dx) * ch;
    for (int k = 0; k <= j1 - j0; ++k) {
        const int j = ascending ? j0 + k : j1 - k;
        float ddy = static_cast<float>(j) - T.y;
        float ddy2 = ddy * ddy;
        int from, to;
        if (!Chord(T.x, r2, ddy2, i0, i1, from, to)) continue;
        uint8_t* src = data + static_cast<size_t>(j) * stride + static_cast<size_t>(from) * ch;
        paint::SmearSpan(src + shift, src, ch, from, to, step,
                         paint::RowBrush{T.x, ddy2, invR2, power});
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
    StampRows(Txture->Data(), ch, stride, s, X, Y, radius, power, target);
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
    const int ch = Channels(*Txture);
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(ch);
    SmearRows(Txture->Data(), ch, stride, s, T, radius, power, dx, dy, w, h);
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

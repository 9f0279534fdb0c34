// UI drawing. Graphics come in the canvases' draw order; each becomes triangles in screen
// pixels through its transform (so scaled and rotated UI, such as a window popping in, draws
// as it is laid out), and graphics share one draw call until a picture differs from the call's:
// the two glyph atlases are bound beside the picture, and each vertex says which it samples. UI colours are sRGB
// and blend as such, the way the art was picked.
#include "engine/backends/gl/GlUiRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/Asset.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/backends/gl/GlShaderSource.h"
#include "engine/backends/gl/GlTextureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace knead {

namespace {

constexpr int kFirstArrayUnit = 3;  // units 0-2: the call's picture and the two glyph atlases

std::string FindFont(const char* file) {
    std::error_code ec;
    std::string content = AssetStore::FullPath(std::string("fonts/") + file);
    if (std::filesystem::is_regular_file(content, ec)) return content;
    return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}

float ColumnLength(const Mat4& m, int col) {
    float x = m.m[col * 4], y = m.m[col * 4 + 1];
    return std::sqrt(x * x + y * y);
}

}  // namespace

GlUiRenderer::GlUiRenderer() = default;

GlUiRenderer::~GlUiRenderer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (white_) glDeleteTextures(1, &white_);
}

bool GlUiRenderer::Init(bool gles, GlTextureCache& textures, std::string& error) {
    textures_ = &textures;
    if (!program_.Build(gles, glsl::kUiVertex, glsl::kUiFragment, {}, error)) {
        error = "UI shader: " + error;
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));  // x, y, layer
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
    glBindVertexArray(0);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    std::string fontError;
    if (!regular_.Load(FindFont("DejaVuSans.ttf"), fontError)) Log::Warning("UI text will not show: " + fontError);
    if (!bold_.Load(FindFont("DejaVuSans-Bold.ttf"), fontError)) {
        Log::Warning("bold UI text falls back to the regular face: " + fontError);
        bold_.Load(FindFont("DejaVuSans.ttf"), fontError);
    }
    // Makes the atlas textures now, so the first frame's batches name them.
    regular_.Flush();
    bold_.Flush();
    return true;
}

void GlUiRenderer::Begin(Kind kind, GLuint picture) {
    kind_ = kind;
    layer_ = 0;
    if (mergeGraphics_ && !batches_.empty()) {
        Batch& last = batches_.back();
        if (kind != kPicture) return;
        if (last.picture == 0 || last.picture == picture) {
            last.picture = picture;
            return;
        }
    }
    batches_.push_back({kind == kPicture ? picture : 0, {}, vertices_.size(), 0});
}

void GlUiRenderer::BeginPicture(const std::shared_ptr<Texture>& sprite) {
    const GlUiPictureArrays::Place place = pictureArrays_ ? arrays_.Get(sprite) : GlUiPictureArrays::Place{};
    if (!place.array) {
        const GLuint tex = sprite ? textures_->Get(sprite, false, true) : 0;
        Begin(tex ? kPicture : kPlain, tex);
        return;
    }
    auto slotIn = [&](const Batch& b) {
        for (int s = 0; s < kArraySlots; ++s)
            if (b.arrays[static_cast<size_t>(s)] == place.array || b.arrays[static_cast<size_t>(s)] == 0) return s;
        return -1;
    };
    int slot = mergeGraphics_ && !batches_.empty() ? slotIn(batches_.back()) : -1;
    if (slot < 0) {
        batches_.push_back({0, {}, vertices_.size(), 0});
        slot = 0;
    }
    batches_.back().arrays[static_cast<size_t>(slot)] = place.array;
    kind_ = kArray + slot;
    layer_ = static_cast<float>(place.layer);
}

void GlUiRenderer::Triangle(const Mat4& m, Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color col) {
    auto put = [&](Vec2 p, Vec2 uv) {
        Vec3 w = m.MultiplyPoint3x4({p.x, p.y, 0});
        vertices_.push_back({w.x, w.y, layer_, uv.x, uv.y, col.r, col.g, col.b, col.a, static_cast<float>(kind_)});
    };
    put(a, ua);
    put(b, ub);
    put(c, uc);
    batches_.back().count += 3;
}

void GlUiRenderer::Quad(const Mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                        Color c) {
    if (x1 <= x0 || y1 <= y0) return;
    Triangle(m, {x0, y0}, {x1, y0}, {x1, y1}, {u0, v0}, {u1, v0}, {u1, v1}, c);
    Triangle(m, {x0, y0}, {x1, y1}, {x0, y1}, {u0, v0}, {u1, v1}, {u0, v1}, c);
}

bool GlUiRenderer::AddAroundCovers(const Mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                                   float v1, size_t order, Color c) {
    // The corners as Quad places them; only a rect that stays one on screen is cut.
    const Vec3 c00 = m.MultiplyPoint3x4({x0, y0, 0}), c10 = m.MultiplyPoint3x4({x1, y0, 0});
    const Vec3 c01 = m.MultiplyPoint3x4({x0, y1, 0}), c11 = m.MultiplyPoint3x4({x1, y1, 0});
    if (c00.x != c01.x || c10.x != c11.x || c00.y != c10.y || c01.y != c11.y || c11.x <= c00.x || c11.y <= c00.y)
        return false;
    pieces_.assign(1, Cover{c00.x, c00.y, c11.x, c11.y});
    bool cut = false;
    for (size_t k = 0; k < covers_.size(); ++k) {
        if (coverOrder_[k] <= order) continue;  // drawn before this one: it does not hide it
        const Cover& h = covers_[k];
        for (size_t p = pieces_.size(); p-- > 0;) {
            const Cover q = pieces_[p];
            if (h.x1 <= q.x0 || h.x0 >= q.x1 || h.y1 <= q.y0 || h.y0 >= q.y1) continue;
            cut = true;
            pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(p));
            const float mx0 = std::max(q.x0, h.x0), mx1 = std::min(q.x1, h.x1);
            if (q.x0 < h.x0) pieces_.push_back({q.x0, q.y0, h.x0, q.y1});
            if (h.x1 < q.x1) pieces_.push_back({h.x1, q.y0, q.x1, q.y1});
            if (q.y0 < h.y0) pieces_.push_back({mx0, q.y0, mx1, h.y0});
            if (h.y1 < q.y1) pieces_.push_back({mx0, h.y1, mx1, q.y1});
        }
    }
    if (!cut) return false;
    // The pieces in window pixels; their outer edges are the rect's own, so they land on the
    // same pixels, and the inner ones lie under the opaque graphic. Texture coordinates follow
    // the pixels across the rect.
    const Mat4 window = Mat4::Identity();
    const float w = c11.x - c00.x, h = c11.y - c00.y;
    auto u = [&](float x) { return x == c00.x ? u0 : x == c11.x ? u1 : u0 + (x - c00.x) / w * (u1 - u0); };
    auto v = [&](float y) { return y == c00.y ? v0 : y == c11.y ? v1 : v0 + (y - c00.y) / h * (v1 - v0); };
    for (const Cover& q : pieces_) Quad(window, q.x0, q.y0, q.x1, q.y1, u(q.x0), v(q.y0), u(q.x1), v(q.y1), c);
    return true;
}

void GlUiRenderer::AddImage(const Image& image, size_t order) {
    const RectTransform* rt = image.GetRectTransform();
    if (!rt) return;
    Color c = image.DrawColor();
    if (c.a <= 0.0f) return;
    rt->Sync();
    const Mat4& m = image.GetTransform().LocalToWorld();
    UiRect r = rt->LocalRect();
    BeginPicture(image.sprite);

    if (image.type == ImageType::Sliced && image.sprite) {
        float tw = static_cast<float>(image.sprite->Width()), th = static_cast<float>(image.sprite->Height());
        // Margins in texture pixels, drawn one reference unit per pixel and squeezed evenly
        // when the rect is smaller than the two margins together.
        float l = image.border.x, b = image.border.y, rr = image.border.z, t = image.border.w;
        float sx = (l + rr) > r.width && l + rr > 0 ? r.width / (l + rr) : 1.0f;
        float sy = (b + t) > r.height && b + t > 0 ? r.height / (b + t) : 1.0f;
        float xs[4] = {r.x, r.x + l * sx, r.XMax() - rr * sx, r.XMax()};
        float ys[4] = {r.y, r.y + b * sy, r.YMax() - t * sy, r.YMax()};
        // The middle is stretched, never squeezed: when it is drawn smaller than its part of
        // the picture, only that many texels around the picture's centre are shown (one a unit,
        // like the margins). Squeezing all of it into a thin row would sample a tiny mip level
        // that averages in the margins: a grey line through a pill just taller than its margins.
        auto middle = [](float from, float to, float extent, float size, float out[2]) {
            float half = std::min(to - from, std::max(extent, 0.0f)) * 0.5f, centre = (from + to) * 0.5f;
            out[0] = (centre - half) / size;
            out[1] = (centre + half) / size;
        };
        float us[3][2] = {{0, l / tw}, {0, 0}, {1 - rr / tw, 1}};
        float vs[3][2] = {{0, b / th}, {0, 0}, {1 - t / th, 1}};
        middle(l, tw - rr, xs[2] - xs[1], tw, us[1]);
        middle(b, th - t, ys[2] - ys[1], th, vs[1]);
        // A middle of one colour that opaque graphics drawn after it hide in part (a window's
        // panel under its cards) is drawn as the pieces still seen: any texture coordinates in
        // it sample that colour.
        const int mx0 = static_cast<int>(l), mx1 = image.sprite->Width() - static_cast<int>(rr);
        const int my0 = static_cast<int>(b), my1 = image.sprite->Height() - static_cast<int>(t);
        const bool cutMiddle = !covers_.empty() && mx0 < mx1 && my0 < my1 && Texels(image.sprite, mx0, my0, mx1, my1).uniform;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && cutMiddle &&
                    AddAroundCovers(m, xs[1], ys[1], xs[2], ys[2], us[1][0], vs[1][0], us[1][1], vs[1][1], order, c))
                    continue;
                Quad(m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i][0], vs[j][0], us[i][1], vs[j][1], c);
            }
        return;
    }
    if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Radial360) {
        float amount = image.FillAmount();
        if (amount <= 0) return;
        Vec2 centre = r.Center();
        float hw = r.width * 0.5f, hh = r.height * 0.5f;
        if (hw <= 0 || hh <= 0) return;
        // A fan from the centre to the rect's edge, starting at the top; the corners are
        // included exactly so a full fill is the whole rect.
        float sign = image.fillClockwise ? 1.0f : -1.0f;
        float sweep = amount * 2.0f * kPi;
        auto edge = [&](float angle) {
            float dx = std::sin(angle) * sign, dy = std::cos(angle);
            float k = 1.0f / std::max(std::fabs(dx) / hw, std::fabs(dy) / hh);
            return Vec2{centre.x + dx * k, centre.y + dy * k};
        };
        auto uvOf = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
        float cornerAngles[4] = {std::atan2(hw, hh), kPi - std::atan2(hw, hh), kPi + std::atan2(hw, hh),
                                 2 * kPi - std::atan2(hw, hh)};
        float prev = 0;
        Vec2 prevPoint = edge(0);
        auto step = [&](float a) {
            Vec2 p = edge(a);
            Triangle(m, centre, prevPoint, p, uvOf(centre), uvOf(prevPoint), uvOf(p), c);
            prevPoint = p;
            prev = a;
        };
        for (float ca : cornerAngles)
            if (ca > prev && ca < sweep) step(ca);
        step(sweep);
        return;
    }
    // Plain colour that opaque graphics drawn after it hide in part (a window's dimmed backdrop
    // under its panel): only the parts still seen are drawn.
    if (kind_ == kPlain && image.type == ImageType::Simple &&
        AddAroundCovers(m, r.x, r.y, r.XMax(), r.YMax(), 0, 0, 1, 1, order, c))
        return;
    UiRect f = image.FilledLocalRect();
    float u0 = r.width > 0 ? (f.x - r.x) / r.width : 0, u1 = r.width > 0 ? (f.XMax() - r.x) / r.width : 1;
    float v0 = r.height > 0 ? (f.y - r.y) / r.height : 0, v1 = r.height > 0 ? (f.YMax() - r.y) / r.height : 1;
    Quad(m, f.x, f.y, f.XMax(), f.YMax(), u0, v0, u1, v1, c);
}

const GlUiRenderer::Opacity& GlUiRenderer::Texels(const std::shared_ptr<Texture>& picture, int x0, int y0, int x1,
                                                  int y1) {
    const Texture& t = *picture;
    for (auto it = opacity_.begin(); it != opacity_.end();) {
        if (it->picture.expired()) {
            it = opacity_.erase(it);
            continue;
        }
        if (it->picture.lock() == picture && it->version == t.uploadVersion && it->x0 == x0 && it->y0 == y0 &&
            it->x1 == x1 && it->y1 == y1)
            return *it;
        ++it;
    }
    const size_t bpp = static_cast<size_t>(t.BytesPerPixel());
    bool readable = t.isReadable && x0 < x1 && y0 < y1 && x0 >= 0 && y0 >= 0 && x1 <= t.Width() && y1 <= t.Height() &&
                    t.DataSize() >= static_cast<size_t>(t.Width()) * static_cast<size_t>(t.Height()) * bpp;
    bool opaque = readable, uniform = readable;
    if (readable) {
        const uint8_t* first = t.Data() + (static_cast<size_t>(y0) * static_cast<size_t>(t.Width()) + static_cast<size_t>(x0)) * bpp;
        for (int y = y0; y < y1 && (opaque || uniform); ++y) {
            const uint8_t* row = t.Data() + static_cast<size_t>(y) * static_cast<size_t>(t.Width()) * bpp;
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x) * bpp;
                if (bpp == 4 && p[3] != 255) opaque = false;
                if (uniform && !std::equal(p, p + bpp, first)) uniform = false;
            }
        }
    }
    opacity_.push_back({picture, t.uploadVersion, x0, y0, x1, y1, opaque, uniform});
    return opacity_.back();
}

bool GlUiRenderer::OpaqueTexels(const std::shared_ptr<Texture>& picture, int x0, int y0, int x1, int y1) {
    return Texels(picture, x0, y0, x1, y1).opaque;
}

void GlUiRenderer::AddCover(const Image& image, size_t order) {
    // Kept this far inside the opaque part: the picture's filtering and mip levels near its
    // edges, and the stretch of a scaled scene onto the window, may reach that far.
    constexpr float kInset = 6.0f;
    const RectTransform* rt = image.GetRectTransform();
    if (!coversOn_ || !rt || image.DrawColor().a < 1.0f) return;
    if (image.type != ImageType::Simple && image.type != ImageType::Sliced) return;
    rt->Sync();
    const Mat4& m = image.GetTransform().LocalToWorld();
    // Not turned or mirrored: the rect stays a rect on screen.
    if (std::fabs(m.m[1]) > 1e-6f || std::fabs(m.m[4]) > 1e-6f || m.m[0] <= 0 || m.m[5] <= 0) return;
    UiRect r = rt->LocalRect();
    float x0 = r.x, y0 = r.y, x1 = r.XMax(), y1 = r.YMax();
    if (image.sprite) {
        const int w = image.sprite->Width(), h = image.sprite->Height();
        if (image.type == ImageType::Sliced) {
            // The middle patch, where the margins leave room for one; the margins are drawn
            // one unit a texel (squeezed evenly when the rect is smaller than both).
            const float l = image.border.x, b = image.border.y, rr = image.border.z, t = image.border.w;
            const float sx = (l + rr) > r.width && l + rr > 0 ? r.width / (l + rr) : 1.0f;
            const float sy = (b + t) > r.height && b + t > 0 ? r.height / (b + t) : 1.0f;
            x0 = r.x + l * sx;
            x1 = r.XMax() - rr * sx;
            y0 = r.y + b * sy;
            y1 = r.YMax() - t * sy;
            if (!OpaqueTexels(image.sprite, static_cast<int>(l), static_cast<int>(b), w - static_cast<int>(rr),
                              h - static_cast<int>(t)))
                return;
        } else if (!OpaqueTexels(image.sprite, 0, 0, w, h)) {
            return;
        }
    }
    Vec3 a = m.MultiplyPoint3x4({x0, y0, 0}), b = m.MultiplyPoint3x4({x1, y1, 0});
    Cover c{a.x + kInset, a.y + kInset, b.x - kInset, b.y - kInset};
    if (c.x1 > c.x0 && c.y1 > c.y0) {
        covers_.push_back(c);
        coverOrder_.push_back(order);
    }
}

void GlUiRenderer::BreakLines(GlFont& font, std::string_view text, int bakeSize, float maxWidth) {
    glyphs_.clear();
    lines_.clear();
    size_t lineStart = 0;
    float pen = 0;
    uint32_t prevCp = 0;
    size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0;
    auto endLine = [&](size_t end, float width) { lines_.push_back({lineStart, end - lineStart, width}); };
    size_t pos = 0;
    while (pos < text.size()) {
        uint32_t cp = NextCodePoint(text, pos);
        if (cp == '\r') continue;
        if (cp == '\n') {
            endLine(glyphs_.size(), pen);
            lineStart = glyphs_.size();
            pen = 0;
            prevCp = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        if (prevCp) pen += font.Kerning(prevCp, cp, static_cast<float>(bakeSize));
        const GlGlyph& g = font.Glyph(cp, bakeSize);
        if (cp == ' ') {
            lastSpace = glyphs_.size();
            widthAtSpace = pen;
        }
        glyphs_.push_back({&g, pen});
        pen += g.advance;
        prevCp = cp;
        if (maxWidth >= 0 && cp != ' ' && pen > maxWidth && lastSpace != SIZE_MAX && lastSpace >= lineStart) {
            // Break at the last space: the words after it move to a new line.
            endLine(lastSpace, widthAtSpace);
            lineStart = lastSpace + 1;
            float shift = lineStart < glyphs_.size() ? glyphs_[lineStart].penX : pen;
            for (size_t i = lineStart; i < glyphs_.size(); ++i) glyphs_[i].penX -= shift;
            pen -= shift;
            lastSpace = SIZE_MAX;
        }
    }
    // Trailing spaces do not count toward the width used for alignment.
    float width = pen;
    for (size_t i = glyphs_.size(); i > lineStart && glyphs_[i - 1].glyph && !glyphs_[i - 1].glyph->visible; --i)
        width = glyphs_[i - 1].penX;
    endLine(glyphs_.size(), width);
}

bool GlUiRenderer::TextGeometry(const Text& text, float& unitsPerPixel, int& bakeSize, UiRect& rect,
                                float& firstBaseline, float& lineHeight) {
    const RectTransform* rt = text.GetRectTransform();
    GlFont& font = Font(text.bold);
    if (!rt || !font.IsLoaded() || text.text.empty() || text.fontSize <= 0) return false;
    rt->Sync();
    const Mat4& m = text.GetTransform().LocalToWorld();
    // Glyphs are rasterised at the size the canvas scale gives them on screen, so they are
    // sharp at rest; a label scaling in an animation stretches those glyphs instead of
    // filling the atlas with every size it passes through.
    const Canvas* canvas = text.GetCanvas();
    float bakeScale = canvas ? canvas->ScaleFactor() : std::max(ColumnLength(m, 1), 1e-4f);
    bakeSize = static_cast<int>(std::lround(text.fontSize * bakeScale));
    bakeSize = Clamp(bakeSize, 4, 320);
    unitsPerPixel = text.fontSize / static_cast<float>(bakeSize);
    rect = rt->LocalRect();
    float maxWidth = text.wordWrap ? rect.width / unitsPerPixel : -1.0f;
    BreakLines(font, text.text, bakeSize, maxWidth);
    lineHeight = font.LineHeight(static_cast<float>(bakeSize)) * unitsPerPixel;
    float ascent = font.Ascent(static_cast<float>(bakeSize)) * unitsPerPixel;
    float descent = font.Descent(static_cast<float>(bakeSize)) * unitsPerPixel;
    float block = lineHeight * static_cast<float>(lines_.size() - 1) + (ascent - descent);
    int row = static_cast<int>(text.alignment) / 3;  // 0 top, 1 middle, 2 bottom
    float top = row == 0 ? rect.YMax() : row == 1 ? rect.y + rect.height * 0.5f + block * 0.5f : rect.y + block;
    firstBaseline = top - ascent;
    return true;
}

void GlUiRenderer::LayoutText(const Text& text, std::vector<GlyphBox>& out) {
    out.clear();
    float upp, baseline, lineHeight;
    int bake;
    UiRect rect;
    if (!TextGeometry(text, upp, bake, rect, baseline, lineHeight)) return;
    int column = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float w = line.width * upp;
        float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - w) * 0.5f : rect.XMax() - w;
        float y = baseline - lineHeight * static_cast<float>(li);
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const GlGlyph& g = *glyphs_[i].glyph;
            if (!g.visible) continue;
            float gx = x + glyphs_[i].penX * upp;
            out.push_back({gx + g.x0 * upp, y + g.y0 * upp, gx + g.x1 * upp, y + g.y1 * upp});
        }
    }
}

void GlUiRenderer::AddText(const Text& text) {
    Color c = text.DrawColor();
    if (c.a <= 0.0f) return;
    float upp, baseline, lineHeight;
    int bake;
    UiRect rect;
    if (!TextGeometry(text, upp, bake, rect, baseline, lineHeight)) return;
    const Mat4& m = text.GetTransform().LocalToWorld();
    Begin(text.bold ? kBoldGlyph : kRegularGlyph);
    int column = static_cast<int>(text.alignment) % 3;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float w = line.width * upp;
        float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - w) * 0.5f : rect.XMax() - w;
        float y = baseline - lineHeight * static_cast<float>(li);
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const GlGlyph& g = *glyphs_[i].glyph;
            if (!g.visible) continue;
            float gx = x + glyphs_[i].penX * upp;
            // The bitmap's top row sits at v0.
            Quad(m, gx + g.x0 * upp, y + g.y0 * upp, gx + g.x1 * upp, y + g.y1 * upp, g.u0, g.v1, g.u1, g.v0, c);
        }
    }
}

void GlUiRenderer::Prewarm(const World& world) {
    prewarmedWorld_ = &world;
    prewarmedLoads_ = world.SceneLoads();
    std::vector<std::shared_ptr<Texture>> pictures;
    for (Image* image : world.FindComponents<Image>(true))
        if (image->sprite) pictures.push_back(image->sprite);
    std::vector<bool> placed(pictures.size(), false);
    if (pictureArrays_) arrays_.Prewarm(pictures, placed);
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!placed[i]) textures_->Get(pictures[i], false, true);
}

void GlUiRenderer::Prepare(const World& world) {
    prepared_ = &world;
    if (prewarmedWorld_ != &world || prewarmedLoads_ != world.SceneLoads()) Prewarm(world);
    Canvas::CollectDrawOrder(world, order_);
    vertices_.clear();
    batches_.clear();
    covers_.clear();
    coverOrder_.clear();
    if (order_.empty()) return;
    regular_.BeginFrame();
    bold_.BeginFrame();
    for (size_t i = 0; i < order_.size(); ++i)
        if (!hidden_.Contains(order_[i]->GetTransform()))
            if (const auto* image = dynamic_cast<const Image*>(order_[i])) AddCover(*image, i);
    for (size_t i = 0; i < order_.size(); ++i) {
        Graphic* g = order_[i];
        if (hidden_.Contains(g->GetTransform())) continue;
        if (const auto* image = dynamic_cast<const Image*>(g)) AddImage(*image, i);
        else if (const auto* text = dynamic_cast<const Text*>(g)) AddText(*text);
    }
    regular_.Flush();
    bold_.Flush();
}

void GlUiRenderer::Draw(const World& world, int width, int height) {
    drawCalls_ = 0;
    if (prepared_ != &world) Prepare(world);
    prepared_ = nullptr;
    if (vertices_.empty()) return;

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > capacity_) capacity_ = bytes * 2;
    // A fresh store each frame (orphaning) so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    if (counters_) {
        ++counters_->programChanges;
        counters_->stateChanges += 4;  // depth test, depth writes, culling, blending
    }
    program_.SetMat4("uProjection", Mat4::Orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1));
    program_.SetInt("uMainTex", 0);
    program_.SetInt("uRegularGlyphs", 1);
    program_.SetInt("uBoldGlyphs", 2);
    // The atlases may have grown since the frame's first glyphs: texels hold either way.
    program_.SetVec2("uGlyphUvScale", {1.0f / static_cast<float>(regular_.AtlasSize()),
                                       1.0f / static_cast<float>(bold_.AtlasSize())});
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, regular_.Texture());
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, bold_.Texture());
    if (counters_) counters_->stateChanges += 2;
    static const char* const kSlotNames[kArraySlots] = {"uPictures0", "uPictures1", "uPictures2", "uPictures3"};
    for (int s = 0; s < kArraySlots; ++s) program_.SetInt(kSlotNames[s], kFirstArrayUnit + s);
    GLuint bound = 0xFFFFFFFFu;
    std::array<GLuint, kArraySlots> boundArrays;
    boundArrays.fill(0xFFFFFFFFu);
    for (const Batch& b : batches_) {
        if (!b.count) continue;
        const GLuint picture = b.picture ? b.picture : white_;
        if (picture != bound) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, picture);
            bound = picture;
            if (counters_) ++counters_->stateChanges;
        }
        for (size_t s = 0; s < b.arrays.size(); ++s) {
            // A free slot keeps what it had: no vertex of the call samples it.
            if (!b.arrays[s] || b.arrays[s] == boundArrays[s]) continue;
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kFirstArrayUnit + static_cast<int>(s)));
            glBindTexture(GL_TEXTURE_2D_ARRAY, b.arrays[s]);
            boundArrays[s] = b.arrays[s];
            if (counters_) ++counters_->stateChanges;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++drawCalls_;
        if (counters_) {
            counters_->AddDraw(static_cast<int64_t>(b.count / 3));
            ++counters_->uiDrawCalls;
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace knead

// Draws the screen-space canvases on top of the scene: images (simple, nine-sliced, filled),
// and text labels laid out with the DejaVu fonts. Consecutive graphics share one draw call: the
// program samples both glyph atlases and up to kArraySlots (four) picture arrays
// (GlUiPictureArrays) at once, and each vertex says which. A call ends when a graphic's picture
// is in none of its arrays and every slot is taken (or, for a picture too big for an array, when
// it is another texture than the call's).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/backends/gl/GlFont.h"
#include "engine/backends/gl/GlFrameCounters.h"
#include "engine/backends/gl/GlProgram.h"
#include "engine/backends/gl/GlUiPictureArrays.h"
#include "engine/backends/gl/HiddenSubtrees.h"
#include "engine/ui/UiRect.h"

namespace knead {

class World;
class Graphic;
class Image;
class Text;
class GlTextureCache;
class Texture;

class GlUiRenderer {
public:
    GlUiRenderer();
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    // Builds the program and loads the fonts (from the content folder's fonts/, else the
    // system's DejaVu folder); false with a message when the program does not build. A missing
    // font is one warning: text is then not drawn.
    bool Init(bool gles, GlTextureCache& textures, std::string& error);
    // Builds the frame's batches: lays the text out and uploads what the canvases show and the
    // driver does not have yet (pictures, new glyphs). The renderer calls it before it draws the
    // scene: an upload made after the scene's draws were issued has the driver finish those
    // draws first (a software driver waits for the whole scene so far).
    void Prepare(const World& world);
    // Draws every canvas of the world over a viewport of this many pixels (preparing the frame
    // first when Prepare was not called for it).
    void Draw(const World& world, int width, int height);
    // Uploads the picture of every image in the world, shown or not, so a window that opens
    // during play does not wait for its uploads (Draw calls it when the scene changed).
    void Prewarm(const World& world);

    // Window rectangles (pixels, x0 y0 x1 y1 from the bottom left) that the frame prepared last
    // covers with fully opaque UI: plain colour or wholly opaque pictures at full alpha, the
    // opaque middle of a nine-sliced panel, not turned, each drawn a few pixels in from its
    // edges. The scene under them is never seen (GlSceneRenderer::SetOccluders).
    struct Cover {
        float x0, y0, x1, y1;
    };
    // Plain colour that a cover of a graphic drawn after it hides is drawn as the pieces left.
    const std::vector<Cover>& Covers() const { return covers_; }
    // Off: no covers (the scene is drawn whole under the UI, plain colour whole under it too),
    // for tests that compare; on by default.
    void SetCovers(bool on) { coversOn_ = on; }

    // Lays a label out: glyph boxes in the rect's own units (for tests that check where text
    // lands). Empty when the font is missing.
    struct GlyphBox {
        float x0, y0, x1, y1;
    };
    void LayoutText(const Text& text, std::vector<GlyphBox>& out);

    // Leaves the graphics at and below these objects out of the frames prepared until the list
    // is emptied (the default); see GlSceneRenderer::SetHiddenSubtrees.
    void SetHiddenSubtrees(std::vector<const Transform*> roots) { hidden_.Set(std::move(roots)); }

    GlFont& Font(bool bold) { return bold ? bold_ : regular_; }
    // Where the pass adds its draws and changes (null: nowhere); the caller clears it.
    void SetCounters(GlFrameCounters* counters) { counters_ = counters; }
    // Bytes of the glyph atlases and the vertex buffer.
    int64_t TextureBytes() const { return regular_.TextureBytes() + bold_.TextureBytes() + arrays_.Bytes(); }
    int64_t BufferBytes() const { return static_cast<int64_t>(capacity_); }
    int DrawCallsLastFrame() const { return drawCalls_; }
    // Off: every graphic is drawn with a call of its own (the same program and vertices), for
    // tests that compare the merged draws' picture with it. On by default.
    void SetMergeGraphics(bool on) { mergeGraphics_ = on; }
    // Off: every picture is sampled from its own texture, as before the arrays (tests compare).
    void SetPictureArrays(bool on) { pictureArrays_ = on; }
    static constexpr int kArraySlots = 4;

private:
    // What a quad samples (the shader's aKind): kArray + s is the array in slot s of its call.
    enum Kind { kPicture = 0, kRegularGlyph = 1, kBoldGlyph = 2, kPlain = 3, kArray = 4 };
    struct Vertex {
        float x, y;
        float layer;  // of the array the quad samples
        float u, v, r, g, b, a;
        float kind;  // a Kind; glyphs carry atlas texels, divided by the atlas's side when drawn
    };
    struct Batch {
        GLuint picture;  // the texture of kPicture quads; 0: none yet
        std::array<GLuint, kArraySlots> arrays;  // 0: a free slot
        size_t first, count;
    };
    struct Glyph {
        const GlGlyph* glyph;
        float penX;  // bake pixels from the line start
    };

    // `order`: the graphic's place in the frame's draw order.
    void AddImage(const Image& image, size_t order);
    void AddCover(const Image& image, size_t order);
    // A rect (local units, with its texture coordinates) drawn as the pieces that covers of
    // graphics after it leave; false (nothing added) when none of them reaches it.
    bool AddAroundCovers(const Mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                         size_t order, Color c);
    // Whether the picture is opaque over the texels [x0, x1) x [y0, y1) (cached per version).
    bool OpaqueTexels(const std::shared_ptr<Texture>& picture, int x0, int y0, int x1, int y1);
    void AddText(const Text& text);
    void Quad(const Mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c);
    void Triangle(const Mat4& m, Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color col);
    // Starts the graphic's quads: in the last call when it can draw them, else in a new one.
    void Begin(Kind kind, GLuint picture = 0);
    // Starts an image's quads with its picture (none: plain colour).
    void BeginPicture(const std::shared_ptr<Texture>& sprite);
    // Lines of `text` at a bake size, broken to fit `maxWidth` bake pixels (negative: no
    // wrapping); each line is a range into glyphs_ and its width.
    void BreakLines(GlFont& font, std::string_view text, int bakeSize, float maxWidth);
    bool TextGeometry(const Text& text, float& unitsPerPixel, int& bakeSize, UiRect& rect, float& firstBaseline,
                      float& lineHeight);

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, white_ = 0;
    size_t capacity_ = 0;
    GlTextureCache* textures_ = nullptr;
    GlFont regular_, bold_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Graphic*> order_;
    std::vector<Glyph> glyphs_;
    struct Line {
        size_t first, count;
        float width;
    };
    std::vector<Line> lines_;
    int drawCalls_ = 0;
    bool mergeGraphics_ = true;
    bool pictureArrays_ = true;
    bool coversOn_ = true;
    int kind_ = kPlain;  // of the quads being added
    float layer_ = 0;
    GlUiPictureArrays arrays_;
    std::vector<Cover> covers_;
    std::vector<size_t> coverOrder_;  // each cover's graphic's place in the draw order
    std::vector<Cover> pieces_;
    struct Opacity {
        std::weak_ptr<Texture> picture;
        uint64_t version;
        int x0, y0, x1, y1;
        bool opaque;
        bool uniform;  // every texel the same
    };
    std::vector<Opacity> opacity_;
    // What the picture's texels [x0, x1) x [y0, y1) are (cached per version).
    const Opacity& Texels(const std::shared_ptr<Texture>& picture, int x0, int y0, int x1, int y1);
    GlFrameCounters* counters_ = nullptr;
    HiddenSubtrees hidden_;
    const World* prepared_ = nullptr;  // the world whose batches Prepare built, until drawn
    const World* prewarmedWorld_ = nullptr;
    uint64_t prewarmedLoads_ = 0;  // World::SceneLoads() when it was done
};

}  // namespace knead

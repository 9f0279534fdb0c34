// A paintable surface: an editable copy of its texture that brushes stamp into and smearing
// tools (or a finger) drag along a stroke.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/assets/Texture.h"

namespace knead {

struct Vec2Int {
    int32_t x = 0, y = 0;
    void Reflect(Fields& f) { f("x", x)("y", y); }
};

class TextureMorphing : public Component {
public:
    bool FillWithMaterialTexture = false;
    Color FillWithColor{0, 0, 0, 0};
    Vec2Int EmptyTextureResolution;
    std::shared_ptr<Texture> Txture;
    int32_t w = 0;
    int32_t h = 0;
    std::shared_ptr<Material> MyMat;  // not used
    std::shared_ptr<Material> Orig;
    Ref<Renderer> MyRenderer;
    uint32_t Layers = 0;
    float Rad = 0;
    float Pow = 0;
    Vec2 LstPos;

    // A new unmipped texture of the same size and format with every pixel copied, uploaded.
    static std::shared_ptr<Texture> CopyTxture(const Material* orig);
    // A new RGBA32 texture of EmptyTextureResolution filled with FillWithColor, uploaded.
    std::shared_ptr<Texture> EmptyTexture() const;

    // Stamps CL with a soft round brush of `radius` pixels at the texture coordinate UV.
    void InsertPixels(Vec2 UV, float radius, Color CL, float power);
    // Smears the brush square around TexturePos (pixels) along Dir (pixels).
    void Morph(Vec2 TexturePos, Vec2 Dir, float power, float radius, float falloff = 0);
    void Morph_UV(Vec2 UV, Vec2 LastPos, float power, float radius);
    // Shows the editable texture: a fresh copy of Orig with Txture and opaque white.
    void SettingMyMaterial();

    void Reflect(Fields& f) override {
        f("FillWithMaterialTexture", FillWithMaterialTexture)("FillWithColor", FillWithColor)(
            "EmptyTextureResolution", EmptyTextureResolution)("MyMat", MyMat)("MyRenderer", MyRenderer)(
            "Layers", Layers)("Rad", Rad)("Pow", Pow);
    }
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool started_ = false;
    std::shared_ptr<Material> shown_;  // the copy of Orig the renderer shows, refreshed per smear
};

// Stamps its colour into the surface straight below it, every frame.
class TextureAddPixels : public Component {
public:
    Color PixelColor{0, 0, 0, 0};
    uint32_t Layers = 0;
    float rad = 0;
    float pow = 0;

    void Reflect(Fields& f) override { f("PixelColor", PixelColor)("Layers", Layers)("rad", rad)("pow", pow); }
    void OnFrame() override;
};

// Smears the surface ahead of it along the path it moved since the last frame.
class TextureMixer : public Component {
public:
    uint32_t Layers = 0;
    float rad = 0;
    float pow = 0;
    Vec2 LstPos;
    bool touched = false;

    void Reflect(Fields& f) override { f("Layers", Layers)("rad", rad)("pow", pow); }
    void OnFrame() override;
};

// Marker components with no behaviour.
class Test : public Component {};
class TestMixing : public Component {};

}  // namespace knead

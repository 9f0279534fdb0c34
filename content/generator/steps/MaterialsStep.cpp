// Every material asset (materials/NAME.mat.json), in the palette of the art direction.
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/MaterialAsset.h"
#include "lib/Palette.h"

namespace knead::content {

namespace {

using namespace palette;

// Colour, gloss and metal are the only properties set here. The asset comes back by value, so a
// caller can chain more setters onto the result, as the wood-textured counter and board do.
MaterialAsset Standard(const std::string& name, Color c, float gloss = 0.3f, float metal = 0.0f) {
    MaterialAsset m(name);
    m.SetColor("_Color", c).SetFloat("_Glossiness", gloss).SetFloat("_Metallic", metal);
    return m;
}

// Replaces whatever alpha the palette colour carries with the alpha argument, so kStoveGlass
// becomes 0.72 opaque whatever it held before. Metal stays at Standard's default of 0.
MaterialAsset Glass(const std::string& name, Color c, float alpha, float gloss = 0.9f) {
    MaterialAsset m = Standard(name, Color{c.r, c.g, c.b, alpha}, gloss);
    return m.SetTransparent();
}

// The dough look: _Color is the raw dough, Color_2 the baked tint; _Blend runs 0 (raw) to 1
// (baked) and is usually set per renderer by the baking.
MaterialAsset Dough(const std::string& name, Color raw, Color baked, float blend = 0.0f) {
    MaterialAsset m(name, "Dough");
    // Color_2 is spelled without the leading underscore the other property names carry, so keep
    // the spelling when editing.
    m.SetColor("_Color", raw)
        .SetColor("Color_2", baked)
        .SetFloat("_Blend", blend)
        .SetFloat("_Glossiness", 0.12f);
    m.SetTexture("_MainTex", "textures/dough_paint.png");
    return m;
}

void WriteMaterials(ContentContext& ctx) {
    auto write = [&](const MaterialAsset& m) { MaterialLibrary::Write(ctx, m); };

    // Kitchen furniture.
    write(Standard("CounterTop", kCounterWood, 0.25f).SetTexture("_MainTex", "textures/wood.png"));
    write(Standard("Cabinet", Color::Hex(0xF3E9DD), 0.35f));
    write(Standard("CabinetHandle", Color::Hex(0xC9B9A6), 0.6f, 0.6f));
    write(Standard("Board", kBoard, 0.2f).SetTexture("_MainTex", "textures/wood.png"));
    for (size_t i = 0; i < Rooms().size(); ++i) {
        const RoomDef& r = Rooms()[i];
        std::string n = std::to_string(i);
        write(Standard("Wall_" + n, r.wall, 0.05f));
        write(Standard("Floor_" + n, r.floor, 0.2f).SetTexture("_MainTex", "textures/wood.png"));
        write(Standard("Trim_" + n, r.trim, 0.3f));
        write(Standard("Backsplash_" + n, r.backsplash, 0.5f));
        write(Standard("StoveBase_" + n, r.stoveBase, 0.45f));
        write(Standard("StoveButtons_" + n, r.stoveButtons, 0.5f, 0.3f));
        write(Standard("StoveDoor_" + n, r.stoveDoor, 0.45f));
        write(Standard("StoveHandle_" + n, r.stoveHandle, 0.7f, 0.7f));
    }
    // Smoked but clear enough to watch the loaf bake behind it.
    write(Glass("StoveGlass", kStoveGlass, 0.3f, 0.85f));
    write(Standard("StoveInside", Color::Hex(0x5E4C43), 0.1f));
    write(MaterialAsset("StoveGlow", "Unlit").SetColor("_Color", Color::Hex(0xF59A45)));

    // Bowls.
    write(Standard("Bowl_Ceramic", kCeramic, 0.6f));
    write(Standard("Bowl_Copper", Color::Hex(0xD08A5A), 0.7f, 0.85f));
    write(Standard("Bowl_CopperInside", Color::Hex(0xE8E6E2), 0.75f, 0.8f));
    // Seen through, the far wall's inside shows: both faces.
    write(Glass("Bowl_Glass", Color::Hex(0xDDEFF5), 0.35f).SetDoubleSided());
    write(Standard("Bowl_Enamel_Mint", Color::Hex(0x8ED1BE), 0.65f));
    write(Standard("Bowl_Enamel_Coral", Color::Hex(0xF2907F), 0.65f));
    write(Standard("Bowl_Enamel_Sky", Color::Hex(0x86B8E8), 0.65f));
    write(Standard("Bowl_Enamel_Inside", Color::Hex(0xFBF8F2), 0.65f));
    write(Standard("Bowl_Enamel_Rim", Color::Hex(0x3E4A6B), 0.65f));

    // Knives: blade and handle colours per shop item.
    struct KnifeColours {
        const char* blade;
        Color bladeColor;
        float metal;
        const char* handle;
        Color handleColor;
    };
    const KnifeColours knives[] = {
        {"Steel", kSteel, 0.9f, "Walnut", Color::Hex(0x8A5A3C)},
        {"Steel", kSteel, 0.9f, "Coral", Color::Hex(0xE86F5F)},
        {"Rose", Color::Hex(0xE8B4A8), 0.8f, "Mint", Color::Hex(0x7CCFB4)},
        {"Dark", Color::Hex(0x5B606B), 0.7f, "Cream", Color::Hex(0xF1E3C8)},
        {"Gold", Color::Hex(0xE0B85A), 0.9f, "Navy", Color::Hex(0x3E4A6B)},
    };
    for (const auto& k : knives) {
        if (!MaterialLibrary::Find(std::string("KnifeBlade_") + k.blade)) {
            write(Standard(std::string("KnifeBlade_") + k.blade, k.bladeColor, 0.85f, k.metal));
        }
        write(Standard(std::string("KnifeHandle_") + k.handle, k.handleColor, 0.4f));
    }
    write(Standard("KnifeRivet", Color::Hex(0xD9DDE1), 0.8f, 0.9f));

    // Props.
    write(Glass("JugGlass", Color::Hex(0xE6F4F8), 0.3f).SetDoubleSided());
    write(Glass("Water", kWater, 0.55f, 0.95f)
              .SetTexture("_BumpMap", "textures/water_normal_0.png")
              .AddKeyword("_NORMALMAP"));
    write(Glass("JugWater", kWater, 0.6f, 0.95f)
              .SetTexture("_BumpMap", "textures/water_normal_0.png")
              .AddKeyword("_NORMALMAP"));
    write(Standard("MixerBody", Color::Hex(0x8FD6C4), 0.55f));
    write(Standard("MixerTrim", Color::Hex(0xFBF8F2), 0.5f));
    write(Standard("MixerMetal", Color::Hex(0xD5DAE0), 0.85f, 0.9f));
    write(Standard("FlourBoxLabel", Color::Hex(0xFFF8EC), 0.2f));
    write(MaterialAsset("Contour", "Unlit")
              .SetColor("_Color", Color{1, 1, 1, 0.85f})
              .SetTransparent());
    write(MaterialAsset("DoughPaint")
              .SetColor("_Color", Color::White())
              .SetFloat("_Glossiness", 0.1f)
              .SetTexture("_MainTex", "textures/dough_paint.png"));
    // The water's lump slots; the flour choice swaps in the flour's ready dough (by this name).
    write(Dough("Lumps", Flours()[0].dough, Flours()[0].crust));

    // Per flour: the heap, the ready dough, the loaf crust (bakedBlend) and crumb.
    for (const FlourDef& f : Flours()) {
        write(Standard("Flour_" + f.key, f.flour, 0.05f));
        write(Standard("FlourBox_" + f.key, f.box, 0.3f));
        write(Dough("Dough_" + f.key, f.dough, f.crust));
        write(Dough("Crust_" + f.key, f.dough, f.crust));
        write(Standard("Crumb_" + f.key, f.crumb, 0.05f)
                  .SetTexture("_MainTex", "textures/crumb.png"));
    }
    for (const FillingDef& f : Fillings()) {
        float gloss =
            (f.file == "blueberry" || f.file == "cranberry" || f.file == "raisin") ? 0.55f : 0.25f;
        write(Standard("Filling_" + f.key, f.color, gloss));
    }

    // Particles (additive look decided by the shader).
    write(MaterialAsset("Particle_Flour", "Particle")
              .SetColor("_Color", Color::Hex(0xFFF9EE))
              .SetTexture("_MainTex", "textures/particle_dot.png")
              .SetTransparent());
    write(MaterialAsset("Particle_Water", "Particle")
              .SetColor("_Color", Color::Hex(0xBFE6F7))
              .SetTexture("_MainTex", "textures/particle_dot.png")
              .SetTransparent());
    write(MaterialAsset("Particle_Crumb", "Particle")
              .SetColor("_Color", Color::Hex(0xE7C48C))
              .SetTexture("_MainTex", "textures/particle_crumb.png")
              .SetTransparent());
    write(MaterialAsset("Particle_Sparkle", "Particle")
              .SetColor("_Color", Color::Hex(0xFFF1B8))
              .SetTexture("_MainTex", "textures/particle_sparkle.png")
              .SetTransparent());
    write(MaterialAsset("Particle_Smoke", "Particle")
              .SetColor("_Color", Color{0.55f, 0.5f, 0.47f, 0.6f})
              .SetTexture("_MainTex", "textures/particle_dot.png")
              .SetTransparent());
}

}  // namespace

// The number places this step between the music (310) and the prop meshes (520) and recipe
// catalogue (650), which both refer to these materials by name.
KNEAD_CONTENT_STEP("materials", 400, WriteMaterials);

}  // namespace knead::content

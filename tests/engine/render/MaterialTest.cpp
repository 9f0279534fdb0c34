// Materials: per-renderer copies, property blocks, and the material file.
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/assets/Texture.h"

using namespace knead;
using namespace knead::rendertest;

namespace {

// Checks that a change to a material stays where it was made: in a renderer's copy, a property
// block, a clone or the shared material itself. The tests that need a shared material build it
// with Dough(), and their later assertions repeat its values, so a colour or float changed here
// must be changed there too. The renderer tests assign sharedMaterials directly in a fresh World.
// The file tests write JSON into a temporary folder, point AssetStore at it and load the material
// by its relative path.
std::shared_ptr<Material> Dough() {
    auto m = std::make_shared<Material>("Dough", "Dough");
    m->SetColor("_Color", Color(1, 0.9f, 0.8f));
    m->SetColor("Color_2", Color(0.8f, 0.6f, 0.4f));
    m->SetFloat("_Blend", 0.0f);
    m->EnableKeyword("_NORMALMAP");
    return m;
}

}  // namespace

TEST(RendererMaterials, InstancesAreMadeOnceAndLeaveTheSharedMaterialAlone) {
    World w;
    auto dough = Dough();
    auto crust = std::make_shared<Material>("Crust");
    SceneObject* o = w.CreateObject("dough");
    auto* r = o->AddComponent<SkinnedMesh>();
    // Two slots, so the two forms can be compared: GetMaterial returns the copy in slot 0,
    // Materials() the copies for both.
    r->sharedMaterials = {dough, crust};

    std::shared_ptr<Material> first = r->GetMaterial();
    ASSERT_NE(first, nullptr);
    // shared_ptr comparison is by address, so these checks ask whether it is the same object, not
    // whether the contents match.
    EXPECT_NE(first, dough);
    EXPECT_EQ(first->name, "Dough (Instance)");
    EXPECT_EQ(first->shader, "Dough");
    EXPECT_TRUE(first->IsKeywordEnabled("_NORMALMAP"));
    EXPECT_TRUE(first->assetPath.empty());

    // Asking again, in either form, returns the same copies: no "(Instance) (Instance)".
    EXPECT_EQ(r->GetMaterial(), first);
    auto& all = r->Materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(all[1]->name, "Crust (Instance)");
    EXPECT_EQ(r->Materials()[1], all[1]);
    EXPECT_EQ(r->SharedMaterial(), first);  // the copy is what the renderer draws now

    // Dough() started with _Blend 0 and a brown Color_2, so a write that leaked through would show
    // up as 1 or black.
    first->SetColor("Color_2", Color(0, 0, 0));
    first->SetFloat("_Blend", 1.0f);
    ExpectNear(dough->GetColor("Color_2"), Color(0.8f, 0.6f, 0.4f));
    EXPECT_EQ(dough->GetFloat("_Blend"), 0.0f);
    EXPECT_EQ(dough->name, "Dough");

    // Reassigning the renderer's own copy keeps it; a new shared material is copied afresh.
    r->SetMaterial(first);
    EXPECT_EQ(r->GetMaterial(), first);
    r->SetMaterial(dough);
    EXPECT_EQ(r->SharedMaterial(), dough);
    // The test still holds first, so its address cannot be reused, and a different pointer proves
    // that a new copy was made.
    auto second = r->GetMaterial();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->name, "Dough (Instance)");
}

TEST(RendererMaterials, EachRendererGetsItsOwnCopy) {
    World w;
    auto dough = Dough();
    auto* a = w.CreateObject("a")->AddComponent<MeshRenderer>();
    auto* b = w.CreateObject("b")->AddComponent<MeshRenderer>();
    a->sharedMaterials = {dough};
    b->sharedMaterials = {dough};
    EXPECT_NE(a->GetMaterial(), b->GetMaterial());
    // A copy taken from another renderer is not this one's own: it is copied again.
    auto* c = w.CreateObject("c")->AddComponent<MeshRenderer>();
    c->SetMaterial(a->GetMaterial());
    // The suffix is added to the source's name, so copying "Dough (Instance)" gives it twice. The
    // single suffix on a shows that its material was not renamed.
    EXPECT_EQ(c->GetMaterial()->name, "Dough (Instance) (Instance)");
    EXPECT_EQ(a->GetMaterial()->name, "Dough (Instance)");

    auto* empty = w.CreateObject("empty")->AddComponent<MeshRenderer>();
    // With no materials there is nothing to copy, so callers must be ready for null.
    EXPECT_EQ(empty->GetMaterial(), nullptr);
    EXPECT_TRUE(empty->Materials().empty());
}

TEST(RendererMaterials, PropertyBlocksOverrideWithoutTouchingTheMaterial) {
    World w;
    auto dough = Dough();
    auto* r = w.CreateObject("dough")->AddComponent<SkinnedMesh>();
    r->sharedMaterials = {dough};

    PropertyBlock block;
    r->GetPropertyBlock(block);
    EXPECT_TRUE(block.IsEmpty());
    // An unset float reads as 0, so HasFloat is what tells it from one set to 0.
    EXPECT_FALSE(block.HasFloat("_Blend"));
    EXPECT_EQ(block.GetFloat("_Blend"), 0.0f);

    block.SetFloat("_Blend", 0.7f);
    block.SetColor("Color_2", Color(0.1f, 0.2f, 0.3f));
    r->SetPropertyBlock(block);
    block.SetFloat("_Blend", 0.1f);  // the renderer keeps its own copy of the block

    PropertyBlock back;
    r->GetPropertyBlock(back);
    EXPECT_FLOAT_EQ(back.GetFloat("_Blend"), 0.7f);
    ExpectNear(back.GetColor("Color_2"), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(dough->GetFloat("_Blend"), 0.0f);
    ExpectNear(dough->GetColor("Color_2"), Color(0.8f, 0.6f, 0.4f));
    EXPECT_EQ(r->SharedMaterial(), dough);  // no copy was made for the override

    // A slot's own block sits over the renderer-wide one.
    PropertyBlock slot0;
    slot0.SetFloat("_Blend", 0.25f);
    r->SetPropertyBlock(slot0, 0);
    PropertyBlock readSlot;
    r->GetPropertyBlock(readSlot, 0);
    EXPECT_FLOAT_EQ(readSlot.GetFloat("_Blend"), 0.25f);
    // readSlot still holds 0.25 and the renderer-wide block holds 0.7. Reading empty shows that
    // the call replaces old contents and does not fall back to the renderer-wide block.
    r->GetPropertyBlock(readSlot, 3);  // a slot never set reads empty
    EXPECT_TRUE(readSlot.IsEmpty());

    back.Clear();
    // Setting an emptied block counts as removing it. Slot 0's block was not cleared separately,
    // yet the answer is still false.
    r->SetPropertyBlock(back);
    EXPECT_FALSE(r->HasPropertyBlock());
}

TEST(MaterialValues, MissingPropertiesAndKeywords) {
    Material m("Plain");
    EXPECT_EQ(m.shader, "Standard");
    // HasProperty tells an unset colour from one set to white, which MainColor alone cannot.
    EXPECT_FALSE(m.HasProperty("_Color"));
    ExpectNear(m.MainColor(), Color::White());
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.0f);
    EXPECT_EQ(m.MainTexture(), nullptr);
    m.SetMainColor(Color(0.5f, 0.5f, 0.5f, 0.5f));
    // The main colour is stored under "_Color", so both ways of access reach the same value.
    EXPECT_TRUE(m.HasProperty("_Color"));
    ExpectNear(m.GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 0.5f));
    m.EnableKeyword("_NORMALMAP");
    m.EnableKeyword("_NORMALMAP");
    // Enabling is not counted: after two calls the keyword is held once, and one disable removes
    // it.
    EXPECT_EQ(m.Keywords().size(), 1u);
    m.DisableKeyword("_NORMALMAP");
    EXPECT_FALSE(m.IsKeywordEnabled("_NORMALMAP"));

    auto tex = std::make_shared<Texture>(2, 2);
    m.SetMainTexture(tex);
    auto copy = m.Clone("Copy");
    EXPECT_EQ(copy->name, "Copy");
    EXPECT_EQ(copy->MainTexture(), tex);  // pictures are shared, not copied
    copy->SetFloat("_Blend", 1);
    // The clone has its own property table, so a key added to it does not appear in the source.
    EXPECT_FALSE(m.HasProperty("_Blend"));
}

TEST(MaterialFile, LoadsEveryPartAndItsTextures) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    // This must follow ScopedContent, whose constructor empties the store. With the texture
    // already stored under this path, no picture file is needed.
    AssetStore::Put("textures/wood.png", std::make_shared<Texture>(4, 4));
    dir.Write("materials/Dough.mat.json", R"({"name": "Dough", "shader": "Dough",
        "colors": {"_Color": [1, 0.5, 0.25, 1], "Color_2": "#804020"},
        "floats": {"_Blend": 0.0, "_Glossiness": 0.2},
        "textures": {"_MainTex": "textures/wood.png"},
        "keywords": ["_NORMALMAP"], "transparent": true, "doubleSided": true})");
    LogCapture log;
    auto m = AssetStore::Load<Material>("materials/Dough.mat.json");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(m->name, "Dough");
    EXPECT_EQ(m->shader, "Dough");
    EXPECT_TRUE(m->transparent);
    EXPECT_TRUE(m->doubleSided);
    EXPECT_TRUE(m->Clone("copy")->doubleSided);
    ExpectNear(m->MainColor(), Color(1, 0.5f, 0.25f, 1));
    ExpectNear(m->GetColor("Color_2"), Color::Hex(0x804020));
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.2f);
    // The same pointer shows that the material got its texture through the store rather than
    // loading another.
    EXPECT_EQ(m->MainTexture(), AssetStore::Load<Texture>("textures/wood.png"));
    EXPECT_TRUE(m->IsKeywordEnabled("_NORMALMAP"));
    EXPECT_EQ(m->assetPath, "materials/Dough.mat.json");
    EXPECT_EQ(AssetStore::Load<Material>("materials/Dough.mat.json"), m);  // loaded once, shared
}

TEST(MaterialFile, NameDefaultsToTheFileAndAMissingPictureLeavesTheSlotEmpty) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    dir.Write("materials/Wood.mat.json", R"({"textures": {"_MainTex": "textures/none.png"}})");
    LogCapture log;
    auto m = AssetStore::Load<Material>("materials/Wood.mat.json");
    ASSERT_NE(m, nullptr);
    // The whole ".mat.json" ending is dropped, giving "Wood" and not "Wood.mat".
    EXPECT_EQ(m->name, "Wood");
    EXPECT_EQ(m->shader, "Standard");
    EXPECT_EQ(m->MainTexture(), nullptr);
    // The picture's own error names the picture.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    // With exactly one error logged, the material adds none of its own for the empty slot.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "textures/none.png"));
}

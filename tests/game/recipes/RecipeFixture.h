// A small level built in code: the level with its recipe catalogue (five flours, six fillings,
// each flour with its own loaf materials per shape), the three shape sets, the bowl's bodies,
// the painters, the slicing control and the two choice windows with the order card.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/core/GameManager.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/painting/TextureMorphing.h"
#include "game/props/FillingController.h"
#include "game/props/SlicedBreadController.h"
#include "game/props/WaterMeshController.h"
#include "game/recipes/OrderDataHandler.h"
#include "game/ui/UI_FillingButton.h"
#include "game/ui/UI_FillingChoice.h"
#include "game/ui/UI_FlourButton.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"

namespace knead::test {

// Builds the scene the recipe tests run in and keeps plain pointers to the parts they read back.
// SetUp() opens a fresh preference store and fixes the seed; the test then calls Build() itself,
// so it can choose the catalogue sizes and whether a game manager exists, and runs FirstFrame() if
// it needs an order. Build() wires the level and the canvas while both are inactive and switches
// them on at the end. Each material, texture and entry is a new object, which lets the tests tell
// them apart by pointer.
inline std::shared_ptr<Material> NamedMaterial(const std::string& name, Color main = Color::White()) {
    auto m = std::make_shared<Material>(name, "Dough");
    m->SetMainColor(main);
    return m;
}

// GoogleTest makes a new fixture object for each test, so the world, the catalogue and the
// pointers are not shared between tests. The pointers set by Build() are null until it has run.
class RecipeFixture : public ::testing::Test {
protected:
    // The two sizes differ, so index 5 is past the end for flours but still valid for fillings.
    static constexpr int kFlours = 5;
    static constexpr int kFillings = 6;

    void SetUp() override {
        // For a parameterised test the name holds a slash, as in SomeTest/3, so the path gets one
        // more level. create_directories() makes both.
        dir_ = std::filesystem::temp_directory_path() /
               ("knead-recipes-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left behind, since old preferences would change
        // the starting state.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Prefs::Open((dir_ / "prefs.json").string());
        // Gives tests that do not seed for themselves a repeatable sequence.
        Random::Seed(1);
    }
    void TearDown() override {
        // The store is closed before its folder is deleted, so it is not left open on a file that
        // is gone.
        Prefs::Close();
        std::filesystem::remove_all(dir_);
    }

    // Builds the scene; `withGameManager` false leaves the persistent singleton out.
    void Build(bool withGameManager = true, int flours = kFlours, int fillings = kFillings) {
        // Without it gm stays null, and a test that passes false must not touch gm.
        if (withGameManager) gm = world.CreateObject("GameManager")->AddComponent<GameManager>();

        SceneObject* levelObject = world.CreateObject("Level");
        // Stays inactive until the references below are set, so the level does not start up half
        // wired.
        levelObject->SetActive(false);
        handler = levelObject->AddComponent<OrderDataHandler>();
        level = levelObject->AddComponent<LevelManager>();
        level->orderDataHandler = handler;

        flourMix = Painter("FlourMix");
        handler->flourMixingTexture = flourMix;
        // The chained assignment gives the handler and the test the same painter, so a colour set
        // by the handler can be read through the fixture.
        handler->flourColor = flourColorPainter = Painter("FlourColor");
        handler->fillingColor = fillingColorPainter = Painter("FillingColor");
        handler->FlourEffectsPoint = &world.CreateObject("FlourEffectsPoint")->GetTransform();

        // Entries are added in index order, so handler->flour[3] is the one made by Flour(3), with
        // its names and colours.
        for (int i = 0; i < flours; ++i) handler->flour.push_back(Flour(i));
        for (int i = 0; i < fillings; ++i) handler->filling.push_back(Filling(i));

        // The sets and the names run in step: s = 2 fills ovalShape with ModelingOval, TargetOval,
        // LoafOval and ContourOval. None of these objects is switched off here, so a set found
        // hidden later was hidden by the handler.
        BreadShapeData* sets[3] = {&handler->roundShape, &handler->squareShape, &handler->ovalShape};
        const char* names[3] = {"Round", "Square", "Oval"};
        for (int s = 0; s < 3; ++s) {
            sets[s]->doughModeling = Dough(std::string("Modeling") + names[s]);
            sets[s]->doughModelingResult = Dough(std::string("Target") + names[s]);
            sets[s]->slicedBreadController =
                world.CreateObject(std::string("Loaf") + names[s])->AddComponent<SlicedBreadController>();
            sets[s]->conturGO = world.CreateObject(std::string("Contour") + names[s]);
        }

        level->doughMixingStart = flourBody = Dough("FlourBody");
        level->doughMixingReady = readyBody = Dough("ReadyBody");
        SceneObject* waterObject = world.CreateObject("Water");
        water = waterObject->AddComponent<WaterMeshController>();
        SkinnedMesh* waterMesh = waterObject->AddComponent<SkinnedMesh>();
        // The slot order matters: 0 is the water and 1 the lumps, and the tests read them by
        // number.
        waterMesh->sharedMaterials = {NamedMaterial("Water"), NamedMaterial("Lumps")};
        water->skinnedMeshRenderer = waterMesh;
        level->waterController = water;

        SceneObject* canvas = world.CreateObject("Canvas");
        // The windows, the card and the slicing control are created under this canvas, so they
        // stay inactive in the hierarchy until it is switched on.
        canvas->SetActive(false);
        ui = canvas->AddComponent<UI_MainManager>();
        slicing = world.CreateObject("Slicing", &canvas->GetTransform())->AddComponent<UI_SlicingJoystick>();
        slicing->crumbsPS = world.CreateObject("Crumbs")->AddComponent<ParticleEffect>();
        ui->slicingJoystick = slicing;
        flourWindow = world.CreateObject("FlourChoice", &canvas->GetTransform())->AddComponent<UI_FlourChoice>();
        fillingWindow = world.CreateObject("FillingChoice", &canvas->GetTransform())->AddComponent<UI_FillingChoice>();
        // These point at the windows' own fields, so assigning through them in the loop fills
        // button_1 to button_3.
        Ref<UI_FlourButton>* flourButtons[3] = {&flourWindow->button_1, &flourWindow->button_2, &flourWindow->button_3};
        Ref<UI_FillingButton>* fillingButtons[3] = {&fillingWindow->button_1, &fillingWindow->button_2,
                                                    &fillingWindow->button_3};
        for (int i = 0; i < 3; ++i) {
            *flourButtons[i] = world.CreateObject("FlourButton", &flourWindow->GetTransform())->AddComponent<UI_FlourButton>();
            *fillingButtons[i] =
                world.CreateObject("FillingButton", &fillingWindow->GetTransform())->AddComponent<UI_FillingButton>();
        }
        SceneObject* cardObject = world.CreateObject("OrderCard", &canvas->GetTransform());
        card = cardObject->AddComponent<UI_OrderCard>();
        card->flourIcon = world.CreateObject("FlourIcon", &cardObject->GetTransform())->AddComponent<Image>();
        card->fillingIcon = world.CreateObject("FillingIcon", &cardObject->GetTransform())->AddComponent<Image>();
        ui->flourChoiceWindow = flourWindow;
        ui->fillingChoiceWindow = fillingWindow;
        ui->orderCard = card;

        // Must stay the last step: the handler, the sets, the bodies and the windows are in place
        // by now. The level is switched on before the canvas.
        levelObject->SetActive(true);
        canvas->SetActive(true);
    }

    // The level's first frame: the order is drawn.
    void FirstFrame() { world.RunFrame(1.0f / 60.0f); }

    TextureAddPixels* Painter(const std::string& name) {
        return world.CreateObject(name)->AddComponent<TextureAddPixels>();
    }

    // Makes a body with a single material slot. Each call creates its own Dough_Wheat material, so
    // a slot that still holds it can be told from one that a pick has changed.
    DoughController* Dough(const std::string& name) {
        SceneObject* o = world.CreateObject(name);
        DoughController* dough = o->AddComponent<DoughController>();
        SkinnedMesh* mesh = o->AddComponent<SkinnedMesh>();
        mesh->sharedMaterials = {NamedMaterial("Dough_Wheat")};
        dough->skinnedMeshRenderer = mesh;
        return dough;
    }

    // Makes an entry that belongs to no catalogue until Build() adds it. A test that calls this
    // directly gets a well-formed entry that the handler should refuse.
    std::shared_ptr<FlourData> Flour(int i) {
        auto data = std::make_shared<SO_FlourData>();
        data->assetPath = "flour_" + std::to_string(i);
        data->Icon = std::make_shared<Texture>(4, 4);
        // One channel grows by 0.1 per entry, so neighbouring flours differ in colour; Flour(9),
        // the highest used, gives 0.9 and stays in range.
        data->colorForMixing = Color{0.1f * static_cast<float>(i), 0.5f, 0.5f, 1};
        data->flourMaterial = NamedMaterial("Flour_" + std::to_string(i), Color{0.9f, 0.1f * static_cast<float>(i), 0.2f, 1});
        data->readyDoughMaterial = NamedMaterial("Dough_" + std::to_string(i));
        data->crumbsColors = ColorSource(Color{0.2f, 0.1f * static_cast<float>(i), 0.3f, 1});
        std::shared_ptr<SO_ShapeMaterials>* shapes[3] = {&data->roundMaterials, &data->squareMaterials,
                                                         &data->ovalMaterials};
        const char* names[3] = {"Round", "Square", "Oval"};
        // Flour 2 with s = 1 gets Crust_2Square and Crumb_2Square, so no two flours or shapes
        // share a loaf material.
        for (int s = 0; s < 3; ++s) {
            *shapes[s] = std::make_shared<SO_ShapeMaterials>();
            (*shapes[s])->bakedBlend = NamedMaterial("Crust_" + std::to_string(i) + names[s]);
            (*shapes[s])->slicedInside = NamedMaterial("Crumb_" + std::to_string(i) + names[s]);
        }
        auto entry = std::make_shared<FlourData>();
        entry->mainData = data;
        return entry;
    }

    // A filling whose pieces sit under its own parent object, hidden until it is chosen.
    std::shared_ptr<FillingData> Filling(int i) {
        auto data = std::make_shared<SO_FillingData>();
        data->assetPath = "filling_" + std::to_string(i);
        data->Icon = std::make_shared<Texture>(4, 4);
        // Here the green channel moves with i, so filling 4 has (0.3, 0.4, 0.6).
        data->colorForMixing = Color{0.3f, 0.1f * static_cast<float>(i), 0.6f, 1};
        auto entry = std::make_shared<FillingData>();
        entry->mainData = data;
        SceneObject* parent = world.CreateObject("Filling_" + std::to_string(i));
        for (int p = 0; p < 3; ++p)
            world.CreateObject("Piece", &parent->GetTransform())->AddComponent<FillingController>();
        // Hides the parent only. The three pieces keep their own active flags, so showing the
        // parent brings them back unless a test has switched one off.
        parent->SetActive(false);
        entry->FillingGO = parent;
        return entry;
    }

    // Reads buttons 1 to 3 in order, and a button without an offer gives null. Needs Build(), and
    // an offer is there only after the first frame.
    std::vector<std::shared_ptr<FlourData>> OfferedFlours() const {
        return {flourWindow->button_1->data, flourWindow->button_2->data, flourWindow->button_3->data};
    }
    std::vector<std::shared_ptr<FillingData>> OfferedFillings() const {
        return {fillingWindow->button_1->data, fillingWindow->button_2->data, fillingWindow->button_3->data};
    }

    // The plain pointers below refer to objects created in this world and are valid only while it
    // lives. It is destroyed with the fixture, after TearDown() has closed the store.
    World world;
    GameManager* gm = nullptr;
    LevelManager* level = nullptr;
    OrderDataHandler* handler = nullptr;
    TextureAddPixels* flourMix = nullptr;
    TextureAddPixels* flourColorPainter = nullptr;
    TextureAddPixels* fillingColorPainter = nullptr;
    DoughController* flourBody = nullptr;
    DoughController* readyBody = nullptr;
    WaterMeshController* water = nullptr;
    UI_MainManager* ui = nullptr;
    UI_SlicingJoystick* slicing = nullptr;
    UI_FlourChoice* flourWindow = nullptr;
    UI_FillingChoice* fillingWindow = nullptr;
    UI_OrderCard* card = nullptr;

private:
    std::filesystem::path dir_;
};

}  // namespace knead::test

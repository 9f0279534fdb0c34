// Dressing the kitchen for a pick: a flour's materials and colours per shape, a filling's pieces
// replacing the level's list, the shape sets and the stove's decor materials.
#include "game/recipes/DecorHandler.h"
#include "tests/game/recipes/RecipeFixture.h"

using namespace knead;
using namespace knead::test;

namespace {

// Checks what the recipe handler changes in the scene when a shape, flour, filling or decor is
// picked. A test calls Build(), makes its pick on the handler, and reads the result back from the
// fixture's bodies, painters and level rather than from a return value. A shape has to be picked
// before a flour where the loaf is checked, because the flour's loaf material goes to the body of
// the current set. Materials are compared as shared pointers, so a different material with the
// same look does not pass.
class DressingTest : public RecipeFixture {
protected:
    static std::shared_ptr<Material> Slot0(DoughController* dough) {
        return dough->skinnedMeshRenderer->sharedMaterials.at(0);
    }
};

// Ties a shape to two member pointers: the flour's materials for that shape and the handler's set
// for it. One test body can then reach the right fields for each shape without a switch.
struct ShapeMaterialsCase {
    BreadShape shape;
    std::shared_ptr<SO_ShapeMaterials> SO_FlourData::*materials;
    BreadShapeData OrderDataHandler::*set;
};

// WithParamInterface is mixed in instead of deriving from TestWithParam, which would bring in a
// second ::testing::Test base.
class FlourShapeTest : public DressingTest, public ::testing::WithParamInterface<ShapeMaterialsCase> {};

}  // namespace

TEST_P(FlourShapeTest, TheFloursLoafMaterialsFollowTheOrdersShape) {
    Build();
    const ShapeMaterialsCase& c = GetParam();
    handler->SettingBreadShape(c.shape);
    // Takes the catalogue's own pointer. The handler matches entries by identity, so a freshly
    // made flour would be ignored here.
    std::shared_ptr<FlourData> flour = handler->flour[2];
    handler->SettingFlour(flour);
    DoughController* modeling = (handler->*c.set).doughModeling.Get();
    // For Oval and flour 2 this must be the very material the fixture named Crust_2Oval.
    EXPECT_EQ(Slot0(modeling), ((*flour->mainData).*c.materials)->bakedBlend);
    EXPECT_EQ(level->doughModeling.Get(), modeling);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FlourShapeTest,
    ::testing::Values(ShapeMaterialsCase{BreadShape::Round, &SO_FlourData::roundMaterials, &OrderDataHandler::roundShape},
                      ShapeMaterialsCase{BreadShape::Square, &SO_FlourData::squareMaterials, &OrderDataHandler::squareShape},
                      ShapeMaterialsCase{BreadShape::Oval, &SO_FlourData::ovalMaterials, &OrderDataHandler::ovalShape}));

TEST_F(DressingTest, AFlourPutsItsDoughMaterialsPaintAndCrumbsInPlace) {
    Build();
    handler->SettingBreadShape(BreadShape::Square);
    std::shared_ptr<FlourData> flour = handler->flour[3];
    // Starts hidden, so finding it active later proves that the pick switched it on.
    SceneObject* box = world.CreateObject("ExtraBox");
    box->SetActive(false);
    flour->flourObjects.push_back(box);
    // Uses the index overload; index 3 is the same entry as the pointer above, so both ways of
    // picking are covered between the tests.
    handler->SettingFlour(3);

    const SO_FlourData& data = *flour->mainData;
    EXPECT_TRUE(box->ActiveSelf());
    EXPECT_EQ(Slot0(flourBody), data.flourMaterial);
    EXPECT_EQ(Slot0(readyBody), data.readyDoughMaterial);
    // The lumps in the water take the ready dough; the water itself keeps its material.
    auto& waterSlots = water->skinnedMeshRenderer->sharedMaterials;
    EXPECT_EQ(waterSlots.at(1), data.readyDoughMaterial);
    EXPECT_NE(waterSlots.at(0), data.readyDoughMaterial);
    // For flour 3 the material's main colour is (0.9, 0.3, 0.2) and the mixing colour is (0.3,
    // 0.5, 0.5), so swapping the two painters would fail.
    EXPECT_EQ(flourMix->PixelColor, data.flourMaterial->MainColor());
    EXPECT_EQ(flourColorPainter->PixelColor, data.colorForMixing);
    EXPECT_EQ(slicing->crumbsPS->startColor.color, data.crumbsColors.color);
}

TEST_F(DressingTest, AnEntryOutsideTheCatalogueChangesNothing) {
    Build();
    handler->SettingBreadShape(BreadShape::Round);
    auto before = Slot0(flourBody);
    handler->SettingFlour(-1);
    // With five flours the valid indexes are 0 to 4, so 5 is the first one past the end.
    handler->SettingFlour(kFlours);
    handler->SettingFlour(Flour(9));  // same content, not a catalogue entry
    handler->SettingFlour(std::shared_ptr<FlourData>());
    EXPECT_EQ(Slot0(flourBody), before);
    // The fixture gives this painter no colour, so anything but zero would mean that a refused
    // pick got through.
    EXPECT_EQ(flourColorPainter->PixelColor, Color(0, 0, 0, 0));
    handler->SettingFilling(kFillings);
    handler->SettingFilling(Filling(9));
    EXPECT_TRUE(level->fillingControllers.empty());
}

TEST_F(DressingTest, AFillingReplacesTheLevelsPiecesWithItsActiveOnes) {
    Build();
    // A piece left over from an earlier pick must not stay in the list.
    auto stale = world.CreateObject("Stale")->AddComponent<FillingController>();
    level->fillingControllers.push_back(stale);
    std::shared_ptr<FillingData> filling = handler->filling[4];
    // A piece switched off by the designer is not one of the level's pieces.
    SceneObject* parent = filling->FillingGO.Get();
    // The parent is still hidden at this point and the pick will show it. The piece's own inactive
    // flag is what has to keep it out of the list.
    Transform* hidden = parent->GetTransform().Children().at(2);
    hidden->GetSceneObject().SetActive(false);

    handler->SettingFilling(filling);

    EXPECT_TRUE(parent->ActiveSelf());
    // Three pieces less the hidden one leave two, and the stale one is gone. ASSERT stops the test
    // on a wrong size, since the next checks index the list.
    ASSERT_EQ(level->fillingControllers.size(), 2u);
    EXPECT_EQ(level->fillingControllers[0].Get(),
              parent->GetTransform().Children().at(0)->GetSceneObject().GetComponent<FillingController>());
    EXPECT_EQ(level->fillingControllers[1].Get(),
              parent->GetTransform().Children().at(1)->GetSceneObject().GetComponent<FillingController>());
    EXPECT_EQ(fillingColorPainter->PixelColor, filling->mainData->colorForMixing);
}

TEST_F(DressingTest, TheOvalSetIsShownAndOneBodyIsShapedAndBaked) {
    Build();
    handler->SettingBreadShape(BreadShape::Oval);
    const BreadShapeData& oval = handler->ovalShape;
    EXPECT_EQ(handler->currentShapeData.type, BreadShape::Oval);
    EXPECT_TRUE(oval.doughModeling->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(oval.slicedBreadController->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(oval.conturGO->ActiveSelf());
    // A fresh scene does not hide the other sets, so their being inactive here is the work of the
    // pick.
    for (const BreadShapeData* other : {&handler->roundShape, &handler->squareShape}) {
        EXPECT_FALSE(other->doughModeling->GetSceneObject().ActiveSelf());
        EXPECT_FALSE(other->slicedBreadController->GetSceneObject().ActiveSelf());
        EXPECT_FALSE(other->conturGO->ActiveSelf());
    }
    EXPECT_EQ(level->doughModeling.Get(), oval.doughModeling.Get());
    // Shaping and baking must share one body, so that the loaf the player shaped is the loaf that
    // bakes.
    EXPECT_EQ(level->doughBaking.Get(), level->doughModeling.Get());
    EXPECT_EQ(level->doughModelingResult.Get(), oval.doughModelingResult.Get());
    EXPECT_EQ(level->sliceBread.Get(), oval.slicedBreadController.Get());
}

TEST_F(DressingTest, AShapeOutsideTheThreeTouchesNoSet) {
    Build();
    // A valid pick first, so there is a visible set that the bad value could disturb.
    handler->SettingBreadShape(BreadShape::Square);
    handler->SettingBreadShape(static_cast<BreadShape>(7));
    // The current set becomes an empty one whose type reads Round, so the type alone does not show
    // that a set is chosen; the null doughModeling does.
    EXPECT_EQ(handler->currentShapeData.type, BreadShape::Round);
    EXPECT_FALSE(handler->currentShapeData.doughModeling);
    // The scene and the level keep the last valid pick even though currentShapeData has been
    // cleared.
    EXPECT_TRUE(handler->squareShape.conturGO->ActiveSelf());
    EXPECT_EQ(level->doughModeling.Get(), handler->squareShape.doughModeling.Get());
}

TEST_F(DressingTest, ADecorPutsItsMaterialsOnTheStoveOnlyWithALevel) {
    auto decor = std::make_shared<SO_SpecDecorMaterials>();
    decor->stoveBase = NamedMaterial("StoveBase_1");
    decor->stoveButtons = NamedMaterial("StoveButtons_1");
    decor->stoveDoor = {NamedMaterial("StoveDoor_1"), NamedMaterial("StoveGlass")};
    decor->stoveDoorHandle = NamedMaterial("StoveHandle_1");
    DecorHandler* model = world.CreateObject("Decor")->AddComponent<DecorHandler>();
    model->specMaterials = decor;
    model->SetupMaterials();  // no level yet: nothing to do, nothing breaks

    Build();
    MeshRenderer* parts[4];
    const char* names[4] = {"StoveBase", "StoveButtons", "StoveDoor", "StoveDoorHandle"};
    for (int i = 0; i < 4; ++i) parts[i] = world.CreateObject(names[i])->AddComponent<MeshRenderer>();
    // The stove parts can be assigned only after Build(), which creates the handler.
    handler->stoveBase = parts[0];
    handler->stoveButtons = parts[1];
    handler->stoveDoor = parts[2];
    handler->stoveDoorHandle = parts[3];
    model->SetupMaterials();
    EXPECT_EQ(parts[0]->SharedMaterial(), decor->stoveBase);
    EXPECT_EQ(parts[1]->SharedMaterial(), decor->stoveButtons);
    // The door has two materials, so its whole slot list is compared, order included; the other
    // parts have one.
    EXPECT_EQ(parts[2]->sharedMaterials, decor->stoveDoor);
    EXPECT_EQ(parts[3]->SharedMaterial(), decor->stoveDoorHandle);
}

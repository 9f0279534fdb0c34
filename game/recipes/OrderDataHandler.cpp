// The catalogue's lookups, the random offers, the shape sets and the stove materials.
#include "game/recipes/OrderDataHandler.h"

#include "engine/base/Random.h"
#include "engine/scene/TypeRegistry.h"
#include "game/painting/TextureMorphing.h"
#include "game/recipes/CatalogueDresser.h"

namespace knead {

// Holds the catalogue and turns a choice, given as an index or as a shared entry, into a dressed
// kitchen. A shape is chosen first: it fills the level's dough and loaf references and the current
// shape, which the flour step then reads to pick materials. Choices by entry are resolved to an
// index and go through the index version, so both take the same path. Unknown entries and bad
// indexes change nothing.
KNEAD_REGISTER_COMPONENT(OrderDataHandler);

namespace {

// Draws without replacement from 0 … count-1, so the offers are always distinct.
std::vector<int> ThreeDistinct(size_t count) {
    std::vector<int> pool;
    pool.reserve(count);
    for (size_t i = 0; i < count; ++i) pool.push_back(static_cast<int>(i));
    std::vector<int> result;
    result.reserve(3);
    // With fewer than three entries the pool runs dry and the result is shorter, so callers must
    // check its size.
    for (int k = 0; k < 3 && !pool.empty(); ++k) {
        int r = Random::Below(static_cast<int>(pool.size()));
        result.push_back(pool[static_cast<size_t>(r)]);
        // Removing the drawn index closes the gap: from 0 1 2 3 4, drawing position 1 gives 1 and
        // leaves 0 2 3 4, where position 1 now gives 2.
        pool.erase(pool.begin() + r);
    }
    return result;
}

template <class T>
std::shared_ptr<T> At(const std::vector<std::shared_ptr<T>>& list, int index) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // value.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

template <class T>
int IndexOf(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& entry) {
    // A null entry would otherwise match an empty catalogue slot.
    if (!entry) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == entry) return static_cast<int>(i);
    return -1;
}

}  // namespace

void OrderDataHandler::Reflect(Fields& f) {
    f("flourMixingTexture", flourMixingTexture)("flour", flour)("flourColor", flourColor)(
        "FlourEffectsPoint", FlourEffectsPoint)("roundShape", roundShape)("squareShape", squareShape)(
        "ovalShape", ovalShape)("filling", filling)("fillingColor", fillingColor)("stoveBase", stoveBase)(
        "stoveButtons", stoveButtons)("stoveDoor", stoveDoor)("stoveDoorHandle", stoveDoorHandle);
}

void OrderDataHandler::OnCreate() {
    // The type is not among a shape's reflected fields, so it has to be set in code.
    roundShape.type = BreadShape::Round;
    squareShape.type = BreadShape::Square;
    ovalShape.type = BreadShape::Oval;
}

void OrderDataHandler::SettingBreadShape(BreadShape breadShape) {
    BreadShapeData* sets[3] = {&roundShape, &squareShape, &ovalShape};
    int chosen = static_cast<int>(breadShape);
    if (chosen < 0 || chosen > 2) {
        // An unknown shape resets the current data, whose type is then Round, but leaves the three
        // scene sets and the level as they were.
        currentShapeData = BreadShapeData{};
        return;
    }
    // Written before the copy on the next line, so that the current data carries the right type.
    // That copy is separate: later edits to a set do not reach it.
    sets[chosen]->type = breadShape;
    currentShapeData = *sets[chosen];
    for (int i = 0; i < 3; ++i) {
        if (i == chosen) sets[i]->SettingShape();
        else sets[i]->OffShape();
    }
}

std::vector<int> OrderDataHandler::GetRandomFlourIndexes3() const { return ThreeDistinct(flour.size()); }

std::vector<int> OrderDataHandler::GetRandomFillingIndexes3() const { return ThreeDistinct(filling.size()); }

std::shared_ptr<FlourData> OrderDataHandler::GetFlourgData(int index) const { return At(flour, index); }

std::shared_ptr<FillingData> OrderDataHandler::GetFillingData(int index) const { return At(filling, index); }

void OrderDataHandler::SettingFlour(const std::shared_ptr<FlourData>& _data) {
    int index = IndexOf(flour, _data);
    if (index >= 0) SettingFlour(index);
}

void OrderDataHandler::SettingFlour(int index) {
    std::shared_ptr<FlourData> entry = GetFlourgData(index);
    if (!entry) return;
    CatalogueDresser* dresser = CatalogueDresser::Current();
    if (dresser && entry->mainData) dresser->SetPainterColor(flourColor.Get(), entry->mainData->colorForMixing);
    entry->SettingFlour(currentShapeData.type, flourMixingTexture.Get());
}

void OrderDataHandler::SettingFilling(const std::shared_ptr<FillingData>& _data) {
    int index = IndexOf(filling, _data);
    if (index >= 0) SettingFilling(index);
}

void OrderDataHandler::SettingFilling(int index) {
    if (std::shared_ptr<FillingData> entry = GetFillingData(index)) entry->SettingFilling(*this);
}

void OrderDataHandler::SetStoveMaterials(const SO_SpecDecorMaterials* stoveMaterials) {
    if (!stoveMaterials) return;
    if (CatalogueDresser* dresser = CatalogueDresser::Current())
        dresser->SetStoveMaterials(*this, *stoveMaterials);
}

}  // namespace knead

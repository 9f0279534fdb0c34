// The items the shops sell (knives, bowls, rooms) and where their generated files live, shared
// by the shop items step and the gameplay scene's shop builder.
#pragma once

#include <string>
#include <vector>

namespace knead::content::shop_items {

struct Item {
    std::string name;    // "Knife_0": template and icon names
    std::string mesh;    // the item's mesh ("knife_0", "bowl_copper", "room_1")
    std::string title;   // shown nowhere yet; documents what the item is
};

inline const std::vector<Item>& Knives() {
    static const std::vector<Item> items = {
        {"Knife_0", "knife_0", "chef's knife, steel and walnut"},
        {"Knife_1", "knife_1", "serrated bread knife, steel and coral"},
        {"Knife_2", "knife_2", "sheep's-foot blade, rose and mint"},
        {"Knife_3", "knife_3", "cleaver, dark and cream"},
        {"Knife_4", "knife_4", "slim slicer, gold and navy"},
    };
    return items;
}

inline const std::vector<Item>& Bowls() {
    static const std::vector<Item> items = {
        {"Bowl_0", "bowl_ceramic", "white ceramic"},
        {"Bowl_1", "bowl_copper", "copper"},
        {"Bowl_2", "bowl_glass", "glass"},
        {"Bowl_3", "bowl_enamel_mint", "mint enamel"},
        {"Bowl_4", "bowl_enamel_coral", "coral enamel"},
        {"Bowl_5", "bowl_enamel_sky", "sky enamel"},
    };
    return items;
}

// Room i uses room_i, stove_i and the palette's room i.
inline const std::vector<Item>& Rooms() {
    static const std::vector<Item> items = {
        {"Room_0", "room_0", "cream walls, wood counter"},
        {"Room_1", "room_1", "mint walls, white stone counter, mint stove"},
        {"Room_2", "room_2", "blush walls, dark walnut counter, blush stove with brass"},
    };
    return items;
}

inline std::string TemplatePath(const Item& item) { return "templates/shop/" + item.name + ".json"; }
inline std::string IconPath(const Item& item) { return "textures/ui/shop/" + item.name + ".png"; }
inline std::string DecorPath(int room) { return "data/decor/Room_" + std::to_string(room) + ".json"; }

// The tabbed shop's lists (SO_PurchasedList) and its cell template.
inline const char* kKnifeList = "data/shop/knives.json";
inline const char* kBowlList = "data/shop/bowls.json";
inline const char* kRoomList = "data/shop/rooms.json";
inline const char* kCellTemplate = "templates/shop/ShopCell.json";

// Size of a cell of every shop grid, in reference units.
inline constexpr float kCellSize = 270;

}  // namespace knead::content::shop_items

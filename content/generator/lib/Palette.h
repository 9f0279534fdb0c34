// The game's colours and the catalogue of flours, fillings, rooms, bowls and knives that the
// generator dresses (names here become asset names).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace knead::content::palette {

inline constexpr Color kWall = Color::Hex(0xF6E7D8);
inline constexpr Color kCounterWood = Color::Hex(0xE3B07F);
inline constexpr Color kBoard = Color::Hex(0xD49A63);
inline constexpr Color kStove = Color::Hex(0xE8E4DF);
inline constexpr Color kStoveGlass = Color::Hex(0x3B3B40);
inline constexpr Color kCeramic = Color::Hex(0xFAFAF7);
inline constexpr Color kBurnt = Color::Hex(0x6B3A1E);
inline constexpr Color kGold = Color::Hex(0xF6C445);
inline constexpr Color kGreen = Color::Hex(0x5CC15C);
inline constexpr Color kRed = Color::Hex(0xE5534B);
inline constexpr Color kStarEmpty = Color::Hex(0xD9D6D2);
inline constexpr Color kText = Color::Hex(0x5A524C);  // warm dark grey, never black
inline constexpr Color kTextLight = Color::Hex(0x9A918A);
inline constexpr Color kShadow = Color::Hex(0x6B4A36);  // shadows are warm, not black
inline constexpr Color kSteel = Color::Hex(0xDCE1E6);
inline constexpr Color kWater = Color::Hex(0x8CCBEA);

struct FlourDef {
    std::string key;   // "Wheat": material names (Flour_Wheat, Dough_Wheat, ...)
    std::string file;  // "wheat": file names (flour_box_wheat.glb, icons/flour_wheat.png)
    Color flour;       // the flour itself (art direction)
    Color box;         // its box
    Color dough;       // raw dough: pale and matte
    Color crust;       // baked crust
    Color crumb;       // the inside of the loaf
};

inline const std::vector<FlourDef>& Flours() {
    static const std::vector<FlourDef> flours = {
        {"Wheat", "wheat", Color::Hex(0xF3E5C6), Color::Hex(0xEDC77E), Color::Hex(0xF7EEDB),
         Color::Hex(0xD39448), Color::Hex(0xF8EED6)},
        {"Rye", "rye", Color::Hex(0xBFA27A), Color::Hex(0xB58D62), Color::Hex(0xD4C09F),
         Color::Hex(0x9C6B3D), Color::Hex(0xD8C4A0)},
        {"WholeGrain", "whole_grain", Color::Hex(0xC89B6D), Color::Hex(0xC27A45),
         Color::Hex(0xDCBD97), Color::Hex(0xAA7140), Color::Hex(0xE0C39E)},
        {"Corn", "corn", Color::Hex(0xF2C94C), Color::Hex(0xF4B937), Color::Hex(0xF6DC86),
         Color::Hex(0xDA9B30), Color::Hex(0xF8E296)},
        {"Buckwheat", "buckwheat", Color::Hex(0x9E8062), Color::Hex(0x93A87F), Color::Hex(0xBBA386),
         Color::Hex(0x80593A), Color::Hex(0xC2AC92)},
    };
    return flours;
}

struct FillingDef {
    std::string key;   // "Raisin": material Filling_Raisin
    std::string file;  // "raisin": meshes/filling_raisin.glb, icons/filling_raisin.png
    Color color;
};

inline const std::vector<FillingDef>& Fillings() {
    static const std::vector<FillingDef> fillings = {
        {"Raisin", "raisin", Color::Hex(0x5B2C3A)},
        {"Walnut", "walnut", Color::Hex(0xA0703F)},
        {"Chocolate", "chocolate", Color::Hex(0x4A2C20)},
        {"Cheese", "cheese", Color::Hex(0xF5C542)},
        {"Blueberry", "blueberry", Color::Hex(0x3A4A9F)},
        {"Cranberry", "cranberry", Color::Hex(0xB0213A)},
    };
    return fillings;
}

// The three bread shapes, in the order of the game's BreadShape values.
inline const std::vector<std::string>& ShapeNames() {
    static const std::vector<std::string> shapes = {"round", "square", "oval"};
    return shapes;
}

struct RoomDef {
    std::string name;  // "Cream"
    Color wall, floor, trim, backsplash;
    Color stoveBase, stoveButtons, stoveDoor, stoveHandle;
};

inline const std::vector<RoomDef>& Rooms() {
    static const std::vector<RoomDef> rooms = {
        {"Cream", kWall, Color::Hex(0xD9B48F), Color::Hex(0xFFF8F0), Color::Hex(0xFBEFE3), kStove,
         Color::Hex(0xBDB6AE), kStove, Color::Hex(0xB3AAA1)},
        {"Mint", Color::Hex(0xDCEFE3), Color::Hex(0xC7A283), Color::Hex(0xF6FBF7),
         Color::Hex(0xC5E6D5), Color::Hex(0xB9E0CE), Color::Hex(0xF4F1EC), Color::Hex(0xB9E0CE),
         Color::Hex(0xD9DDE1)},
        {"Blush", Color::Hex(0xF7E0DC), Color::Hex(0xB8927A), Color::Hex(0xFFF6F3),
         Color::Hex(0xF3C9C2), Color::Hex(0xF2C4BD), Color::Hex(0xFFF3EC), Color::Hex(0xF2C4BD),
         Color::Hex(0xDDB35C)},
    };
    return rooms;
}

}  // namespace knead::content::palette

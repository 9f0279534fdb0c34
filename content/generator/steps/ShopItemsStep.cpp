// The shops' goods: a template per knife, bowl and room (rooms with their stove materials and a
// counter top of their own), an icon per item, the tabbed shop's item lists and its cell.
#include <cmath>
#include <string>
#include <vector>

#include "lib/Canvas.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/JsonUtil.h"
#include "lib/MaterialAsset.h"
#include "lib/MeshBuilder.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "lib/Shapes.h"
#include "scenes/KitchenBuilder.h"
#include "steps/ShopItems.h"

namespace knead::content {

namespace {

using namespace palette;
using namespace shop_items;

// Turns the item tables into the files behind the shops: model templates, decor and list JSON, PNG
// icons and one shared cell template. WriteShopItems drives it and writes the counter covers
// first, because a room's template looks up the cover's mesh by name. A room's number selects its
// palette entry, counter look, stove materials and icon colours, so those tables have to keep the
// same order. Icons are painted back to front from distance functions that are negative inside a
// shape, with y growing downwards.
constexpr int kIcon = 160;

// A name the library doesn't know gives white instead of an error, so a misspelt material shows up
// as a white part of an icon.
Color MaterialColour(const std::string& material) {
    const MaterialAsset* m = MaterialLibrary::Find(material);
    return m ? m->MainColor() : Color::White();
}

Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Since y grows downwards, positive degrees turn clockwise on the picture: (90, 80) turned by 90
// about (80, 80) lands at (80, 90), below the centre.
Vec2 Turn(Vec2 p, Vec2 centre, float degrees) {
    float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    Vec2 d = p - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// ---- counter tops: each room brings its own, a thin slab over the kitchen's counter ----

struct CounterLook {
    Color colour;
    float gloss;
    bool grain;
};

// Indexed by room number modulo 3 for both the cover's material and the icon's counter, so the two
// agree; a fourth room would reuse the first look.
const CounterLook kCounters[] = {
    {kCounterWood, 0.25f, true},
    {Color::Hex(0xF4F1EC), 0.55f, false},
    {Color::Hex(0x8A5A3C), 0.3f, true},
};

// The qualifier is needed because both namespaces opened above have a Rooms(). The index isn't
// checked, so room has to be below the palette's room count.
std::string CounterMaterial(int room) { return "CounterCover_" + palette::Rooms()[static_cast<size_t>(room)].name; }

void WriteCounterCovers(ContentContext& ctx) {
    for (size_t r = 0; r < palette::Rooms().size(); ++r) {
        const CounterLook& look = kCounters[r % 3];
        MaterialAsset m(CounterMaterial(static_cast<int>(r)));
        m.SetColor("_Color", look.colour).SetFloat("_Glossiness", look.gloss).SetFloat("_Metallic", 0);
        if (look.grain) m.SetTexture("_MainTex", "textures/wood.png");
        MaterialLibrary::Write(ctx, m);
        // The mesh's own slot material (the first room's look); each room names its variant.
        if (r == 0) {
            m.name = "CounterCover";
            MaterialLibrary::Write(ctx, m);
        }
    }
    const MeshInfo& table = MeshRegistry::Get("table");
    Vec3 size = table.Size();
    MeshBuilder b("counter_cover");
    b.UseSlot("CounterCover");
    // 8 mm thick, its top 5 mm above the counter's: nothing standing on the counter sinks visibly.
    shapes::RoundedBox(b, {size.x + 0.012f, 0.008f, size.z + 0.012f}, 0.004f, 2, 1.0f);
    WriteMesh(ctx, b);
}

// ---- templates ----

void WriteModelTemplate(ContentContext& ctx, const Item& item, int room) {
    const MeshInfo& mesh = MeshRegistry::Get(item.mesh);
    SceneWriter t(item.name);
    int root = t.AddObject(item.name, 0);
    t.AddComponent(root, "MeshRenderer", Json{{"mesh", mesh.path}, {"materials", mesh.MaterialPaths()}});
    // Knives and bowls pass -1 and get just their mesh; 0 is a real room.
    if (room >= 0) {
        t.AddComponent(root, "DecorHandler", Json{{"specMaterials", DecorPath(room)}});
        const MeshInfo& cover = MeshRegistry::Get("counter_cover");
        float counterZ = KitchenBuilder::BowlPosition().z + 0.3f;
        // With the slab's origin at its middle, 1 mm up plus half of 8 mm puts the top 5 mm above
        // the counter and the underside 3 mm below its surface, so the faces don't share a plane.
        int slab = t.AddObject("CounterTop", root, {0, KitchenBuilder::kCounterTop + 0.001f, counterZ});
        t.AddComponent(slab, "MeshRenderer",
                       Json{{"mesh", cover.path},
                            {"materials", Json::array({MaterialAsset::PathOf(CounterMaterial(room))})}});
    }
    t.Write(ctx, TemplatePath(item));
}

// The stove parts of room N take that room's materials, slot for slot.
void WriteDecor(ContentContext& ctx, int room) {
    std::string n = std::to_string(room);
    // The door is an array because its mesh can have several slots, and the paths must stay in
    // slot order. The other parts take a single path.
    Json door = Json::array();
    for (const std::string& p : MeshRegistry::Get("stove_door_" + n).MaterialPaths()) door.push_back(p);
    ctx.WriteJson(DecorPath(room),
                  Json{{"stoveBase", MaterialAsset::PathOf("StoveBase_" + n)},
                       {"stoveButtons", MaterialAsset::PathOf("StoveButtons_" + n)},
                       {"stoveDoor", door},
                       {"stoveDoorHandle", MaterialAsset::PathOf("StoveHandle_" + n)}});
}

void WriteList(ContentContext& ctx, const char* path, const std::vector<Item>& items) {
    Json list = Json::array();
    for (const Item& item : items)
        list.push_back(Json{{"Icon", IconPath(item)}, {"prefab", TemplatePath(item)}});
    ctx.WriteJson(path, Json{{"list", list}});
}

// With equal anchors, size is the rect's own size; with anchors apart, it is added to the
// stretched area, so a negative value insets the rect.
Json Rect(Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    return Json{{"anchorMin", ToJson(anchorMin)},
                {"anchorMax", ToJson(anchorMax)},
                {"pivot", ToJson(pivot)},
                {"anchoredPosition", ToJson(pos)},
                {"sizeDelta", ToJson(size)}};
}

// A tabbed-shop cell: a white tile (grey while locked) with the item's picture, a lock badge,
// a green wash when selected and a tick on the item in use.
void WriteCellTemplate(ContentContext& ctx) {
    SceneWriter t("ShopCell");
    const Vec2 mid{0.5f, 0.5f};
    int cell = t.AddObject("ShopCell", 0);
    t.AddComponent(cell, "RectTransform", Rect(mid, mid, {0, 0}, {kCellSize, kCellSize}));
    int bg = t.AddComponent(cell, "Image",
                            Json{{"sprite", "textures/ui/panel.png"},
                                 {"type", 1},
                                 {"border", Json::array({64, 64, 64, 64})}});
    int button = t.AddComponent(cell, "Button");
    int selected = t.AddObject("Selected", cell);
    t.AddComponent(selected, "RectTransform", Rect({0, 0}, {1, 1}, {0, 0}, {-24, -24}));
    t.AddComponent(selected, "Image",
                   Json{{"sprite", "textures/ui/panel.png"},
                        {"type", 1},
                        {"border", Json::array({64, 64, 64, 64})},
                        {"color", ToJson(Color{kGreen.r, kGreen.g, kGreen.b, 0.45f})},
                        {"raycastTarget", false}});
    int lockIcon = t.AddObject("LockedPicture", cell);
    t.AddComponent(lockIcon, "RectTransform", Rect(mid, mid, {0, 28}, {170, 170}));
    int lockImage = t.AddComponent(lockIcon, "Image",
                                   Json{{"color", ToJson(Color{0.62f, 0.58f, 0.55f, 0.55f})},
                                        {"raycastTarget", false}});
    int badge = t.AddObject("Lock", lockIcon);
    t.AddComponent(badge, "RectTransform", Rect({1, 1}, {1, 1}, {18, 18}, {84, 84}, {1, 1}));
    t.AddComponent(badge, "Image", Json{{"sprite", "textures/ui/icon_lock.png"}, {"raycastTarget", false}});
    // A locked item wears its price: a dark pill along the cell's foot with a coin and the figure.
    int tag = t.AddObject("PriceTag", cell);
    t.AddComponent(tag, "RectTransform", Rect({0.5f, 0}, {0.5f, 0}, {0, 14}, {206, 68}, {0.5f, 0}));
    t.AddComponent(tag, "Image",
                   Json{{"sprite", "textures/ui/pill.png"},
                        {"type", 1},
                        {"border", Json::array({64, 0, 64, 0})},
                        {"color", ToJson(Color::Hex(0x6E625A))},
                        {"raycastTarget", false}});
    int tagCoin = t.AddObject("Coin", tag);
    t.AddComponent(tagCoin, "RectTransform", Rect({0, 0.5f}, {0, 0.5f}, {10, 0}, {54, 54}, {0, 0.5f}));
    t.AddComponent(tagCoin, "Image", Json{{"sprite", "textures/ui/coin.png"}, {"raycastTarget", false}});
    int tagText = t.AddObject("Price", tag);
    t.AddComponent(tagText, "RectTransform", Rect({0, 0}, {1, 1}, {30, 2}, {-70, 0}));
    int priceText = t.AddComponent(tagText, "Text",
                                   Json{{"text", "100"},
                                        {"fontSize", 44},
                                        {"alignment", 4},
                                        {"bold", true},
                                        {"wordWrap", false},
                                        {"color", ToJson(kGold)},
                                        {"raycastTarget", false}});
    int icon = t.AddObject("Picture", cell);
    t.AddComponent(icon, "RectTransform", Rect(mid, mid, {0, 6}, {190, 190}));
    int iconImage = t.AddComponent(icon, "Image", Json{{"raycastTarget", false}});
    int inUse = t.AddObject("InUse", cell);
    t.AddComponent(inUse, "RectTransform", Rect({1, 1}, {1, 1}, {-14, -14}, {84, 84}, {1, 1}));
    t.AddComponent(inUse, "Image", Json{{"sprite", "textures/ui/check.png"}, {"raycastTarget", false}});
    int sparkle = t.AddObject("Sparkle", cell);
    int effect = t.AddComponent(sparkle, "ParticleEffect",
                                Json{{"playOnEnable", false},
                                     {"looping", false},
                                     {"duration", 0.4},
                                     {"bursts", Json::array({Json{{"time", 0}, {"count", 14}}})},
                                     {"emissionRate", 0},
                                     {"material", "materials/Particle_Sparkle.mat.json"}});
    t.AddComponent(cell, "UI_ShopPageCell",
                   Json{{"button", button},
                        {"imageButton", bg},
                        {"colorNormalButton", "#FFFFFF"},
                        {"colorLockButton", "#E4DCD3"},
                        {"lockIcon", lockImage},
                        {"Icon", iconImage},
                        {"selectMarkGO", selected},
                        {"currentMarkGO", inUse},
                        {"buyEffectPS", effect},
                        {"priceTagGO", tag},
                        {"priceTMP", priceText}});
    t.Write(ctx, kCellTemplate);
}

// ---- icons ----

void KnifeIcon(ContentContext& ctx, int i, const Item& item) {
    const MeshInfo& mesh = MeshRegistry::Get(item.mesh);
    Color blade = MaterialColour(mesh.materials.at(0));
    Color handle = MaterialColour(mesh.materials.at(1));
    // Blade length and height (pixels), and how the back runs to the tip, per knife shape.
    struct Shape {
        // tipDrop is how far the back falls towards the edge at the tip: 0 keeps a nearly square
        // end, 1 runs down to a point.
        float length, height, tipDrop;
        bool serrated;
    };
    // Rows follow the order of Knives(), so the serrated row belongs to Knife_1 and the tall,
    // square one to Knife_3.
    const Shape shapes[] = {{92, 30, 1.0f, false}, {100, 20, 0.4f, true}, {84, 30, 0.15f, false},
                            {74, 46, 0.0f, false}, {104, 18, 0.7f, false}};
    const Shape& s = shapes[i % 5];
    Canvas c(kIcon, kIcon);
    const Vec2 centre{80, 80};
    const float angle = -35;
    // Centres the blade plus 48 pixels of handle. For the first knife 92 + 48 = 140, so it spans x
    // 10 to 150 with the heel at 58.
    float x0 = 80 - (s.length + 48) * 0.5f + 48;  // blade's heel
    float edgeY = 80 + s.height * 0.5f;
    std::vector<Vec2> bladePts = {{x0, edgeY - s.height}, {x0 + s.length * (1 - 0.3f * s.tipDrop), edgeY - s.height},
                                  {x0 + s.length, edgeY - s.height * (1 - s.tipDrop) * 0.9f},
                                  {x0 + s.length, edgeY - 2}, {x0 + s.length - 6, edgeY}, {x0, edgeY}};
    for (Vec2& p : bladePts) p = Turn(p, centre, angle);
    auto bladeSdf = [&](Vec2 p) {
        float d = sdf::Polygon(p, bladePts) - 1.5f;
        if (s.serrated) {
            // Little scallops bitten out of the edge.
            Vec2 q = Turn(p, centre, -angle);
            if (q.y > edgeY - 4) {
                // Notches repeat every 9 pixels and are 4 wide, where phase lies between 2.5 and
                // 6.5. At phase 4.5 on the edge the term is 2 * 4 * 0.3 = 2.4, positive and so
                // outside the blade; between notches it is negative and cuts nothing. Left of the
                // heel fmod gives a negative phase, which misses the notch.
                float phase = std::fmod(q.x - x0, 9.0f);
                d = std::max(d, -(std::abs(phase - 4.5f) - 2.0f) * (q.y - edgeY + 4) * 0.3f);
            }
        }
        return d;
    };
    c.SoftShadow([&](Vec2 p) { return bladeSdf(p - Vec2{0, 4}); }, Color{kShadow.r, kShadow.g, kShadow.b, 0.22f}, 6);
    c.Fill(bladeSdf, Shade(blade, 0.8f));
    // Adding 3 shrinks the shape, so the darker fill beneath stays visible as a rim.
    c.Fill([&](Vec2 p) { return bladeSdf(p) + 3; }, blade);
    Vec2 h0 = Turn({x0 - 50, edgeY - s.height * 0.45f}, centre, angle);
    Vec2 h1 = Turn({x0 - 4, edgeY - s.height * 0.45f}, centre, angle);
    c.Fill([&](Vec2 p) { return sdf::Segment(p, h0, h1, 10.5f); }, Shade(handle, 0.82f));
    c.Fill([&](Vec2 p) { return sdf::Segment(p, h0, h1, 8); }, handle);
    for (float t : {0.3f, 0.7f}) {
        Vec2 r = h0 + (h1 - h0) * t;
        c.Fill([&](Vec2 p) { return sdf::Circle(p, r, 2.6f); }, MaterialColour("KnifeRivet"));
    }
    ctx.WriteBytes(IconPath(item), c.EncodePng());
}

void BowlIcon(ContentContext& ctx, const Item& item) {
    const MeshInfo& mesh = MeshRegistry::Get(item.mesh);
    Color body = MaterialColour(mesh.materials.at(0));
    // Slots are read by their number: three are body, rim and inside; with two, the second is the
    // inside and the rim is a darker body; with one, both are shades of the body.
    Color inside = mesh.materials.size() > 2 ? MaterialColour(mesh.materials.at(2))
                   : mesh.materials.size() > 1 ? MaterialColour(mesh.materials.at(1))
                                               : Shade(body, 0.92f);
    Color rim = mesh.materials.size() > 2 ? MaterialColour(mesh.materials.at(1)) : Shade(body, 0.85f);
    bool glass = item.mesh.find("glass") != std::string::npos;
    if (glass) body.a = 0.55f, inside = Color{0.86f, 0.94f, 0.97f, 0.45f}, rim = Color::Hex(0xB8DCE8);
    Canvas c(kIcon, kIcon);
    const Vec2 top{80, 64};
    auto bowlSdf = [&](Vec2 p) {
        // The lower half of an ellipse under the rim line, on a little foot.
        float e = (Vec2{(p.x - 80) / 62, (p.y - 64) / 66}).Length() - 1;
        return sdf::Union(sdf::Intersect(e * 60, 64 - p.y), sdf::RoundedBox(p, {80, 128}, {24, 6}, 4));
    };
    c.SoftShadow([&](Vec2 p) { return sdf::RoundedBox(p, {80, 136}, {46, 4}, 4); },
                 Color{kShadow.r, kShadow.g, kShadow.b, 0.25f}, 8);
    c.Fill(bowlSdf, body);
    // A highlight band to read the material's sheen.
    c.Fill([&](Vec2 p) { return sdf::Intersect(bowlSdf(p) + 6, sdf::Segment(p, {44, 80}, {60, 108}, 4)); },
           Color{1, 1, 1, glass ? 0.7f : 0.45f});
    c.Fill([&](Vec2 p) { return (Vec2{(p.x - top.x) / 64, (p.y - top.y) / 16}).Length() * 16 - 16; }, rim);
    // Smaller than the rim by 7 pixels sideways and 4 up and down, which leaves a ring, so it must
    // be drawn after the rim.
    c.Fill([&](Vec2 p) { return (Vec2{(p.x - top.x) / 57, (p.y - top.y) / 12}).Length() * 12 - 12; }, inside);
    ctx.WriteBytes(IconPath(item), c.EncodePng());
}

void RoomIcon(ContentContext& ctx, int r, const Item& item) {
    const RoomDef& room = palette::Rooms()[static_cast<size_t>(r)];
    Canvas c(kIcon, kIcon);
    // Wall, floor and backsplash are cut to this shape; the backsplash's half width of 80 would
    // otherwise stick out past the tile's 68.
    auto tile = [](Vec2 p) { return sdf::RoundedBox(p, {80, 80}, {68, 68}, 18); };
    c.Fill(tile, room.wall);
    c.Fill([&](Vec2 p) { return sdf::Intersect(tile(p), 118 - p.y); }, room.floor);
    c.Fill([&](Vec2 p) { return sdf::Intersect(tile(p), sdf::RoundedBox(p, {80, 58}, {80, 14}, 0)); },
           room.backsplash);
    // The counter with its top, and the stove at the right with its dark window.
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {58, 100}, {42, 22}, 3); }, Color::Hex(0xF3E9DD));
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {58, 78}, {44, 4}, 2); }, kCounters[r % 3].colour);
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {119, 94}, {18, 30}, 4); }, Shade(room.stoveBase, 0.92f));
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {119, 100}, {12, 13}, 3); }, kStoveGlass);
    c.Fill([&](Vec2 p) { return sdf::Segment(p, {110, 84}, {128, 84}, 2); }, room.stoveHandle);
    for (float x : {110.f, 119.f, 128.f})
        c.Fill([&](Vec2 p) { return sdf::Circle(p, {x, 72}, 2.6f); }, room.stoveButtons);
    ctx.WriteBytes(IconPath(item), c.EncodePng());
}

void WriteShopItems(ContentContext& ctx) {
    WriteCounterCovers(ctx);
    for (size_t i = 0; i < Knives().size(); ++i) {
        WriteModelTemplate(ctx, Knives()[i], -1);
        KnifeIcon(ctx, static_cast<int>(i), Knives()[i]);
    }
    for (const Item& bowl : Bowls()) {
        WriteModelTemplate(ctx, bowl, -1);
        BowlIcon(ctx, bowl);
    }
    // The same r indexes the palette in the functions called here, so the shop can't list more
    // rooms than the palette has.
    for (size_t r = 0; r < shop_items::Rooms().size(); ++r) {
        WriteModelTemplate(ctx, shop_items::Rooms()[r], static_cast<int>(r));
        WriteDecor(ctx, static_cast<int>(r));
        RoomIcon(ctx, static_cast<int>(r), shop_items::Rooms()[r]);
    }
    WriteList(ctx, kKnifeList, Knives());
    WriteList(ctx, kBowlList, Bowls());
    WriteList(ctx, kRoomList, shop_items::Rooms());
    WriteCellTemplate(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("shop items", 620, WriteShopItems);

}  // namespace knead::content

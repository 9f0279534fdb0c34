// The generated gameplay scene's layout on the phone shapes the game meets (9:16, 19.5:9, 20:9
// and a 4:3 tablet), measured with the real fonts: every label inside its box, every window
// on the screen, the first-level hand clear of the ordered card's name, and every prop of the
// bowl view wholly on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/testing/VisibilityProbe.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/level/LevelManager.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"
#include "game/recipes/OrderDataHandler.h"
#include "game/ui/UI_FillingChoice.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UiLabels.h"
#include "support/MainSceneFixture.h"
#include "support/TextMetrics.h"

namespace knead {
namespace {

struct ScreenShape {
    const char* name;
    int width, height;
};
// Portrait, as the game is held.
const ScreenShape kScreens[] = {
    {"9:16", 1080, 1920}, {"19.5:9", 1080, 2340}, {"20:9", 1080, 2400}, {"4:3", 1080, 1440}, {"phone 390x844", 390, 844}};

// The panel picture's white face starts this far (reference units) inside its rect.
constexpr float kPanelInset = 20;

class MainLayoutTest : public testing::MainSceneFixture {
protected:
    // The nearest panel image on the text's own object or above it, if any.
    static const Image* PanelBehind(const Text& t) {
        for (const Transform* p = &t.GetTransform(); p; p = p->Parent()) {
            const Image* image = p->GetSceneObject().GetComponent<Image>();
            if (image && image->sprite && image->sprite->assetPath.find("ui/panel.png") != std::string::npos) return image;
        }
        return nullptr;
    }
    // Every shown label under `root` fits its box: each line as wide as the box at most, the
    // lines as tall as the box at most, and the box on the screen.
    void ExpectTextsFit(const std::string& root, const ScreenShape& screen) {
        SCOPED_TRACE(root);
        static const testing::TextMetrics metrics(KNEAD_TEST_CONTENT_DIR);
        ASSERT_TRUE(metrics.Loaded());
        int checked = 0;
        for (Text* t : Ui(root).GetComponentsInChildren<Text>()) {
            if (!t->IsActiveAndEnabled() || t->text.empty() || t->color.a <= 0) continue;
            SCOPED_TRACE("\"" + t->text + "\" in " + t->GetSceneObject().name);
            const RectTransform* rt = t->GetRectTransform();
            ASSERT_NE(rt, nullptr);
            UiRect local = rt->LocalRect();
            std::vector<float> lines = metrics.LineWidths(t->text, t->fontSize, t->bold, t->wordWrap, local.width);
            float widest = *std::max_element(lines.begin(), lines.end());
            EXPECT_LE(widest, local.width + 0.5f);
            // The first line's ascent to the last one's descent is about a line height each.
            EXPECT_LE(metrics.LineHeight(t->fontSize, t->bold) * static_cast<float>(lines.size()),
                      local.height * 1.2f + 0.5f);
            // On a panel (a card, a window's sheet) the text stays on the panel's white face,
            // inside the soft shadow round its edge.
            if (const Image* panel = PanelBehind(*t)) {
                SCOPED_TRACE("on the panel " + panel->GetSceneObject().name);
                const RectTransform* prt = panel->GetRectTransform();
                const Canvas* canvas = Canvas::Find(t->GetSceneObject());
                ASSERT_NE(canvas, nullptr);
                const float scale = canvas->ScaleFactor();
                UiRect face = prt->ScreenRect();
                UiRect box = rt->ScreenRect();
                float drawn = widest * scale;
                int column = static_cast<int>(t->alignment) % 3;
                float x0 = column == 0 ? box.x : column == 1 ? box.Center().x - drawn * 0.5f : box.XMax() - drawn;
                EXPECT_GE(x0, face.x + kPanelInset * scale - 0.5f);
                EXPECT_LE(x0 + drawn, face.XMax() - kPanelInset * scale + 0.5f);
            }
            UiRect r = rt->ScreenRect();
            EXPECT_GE(r.XMin(), -0.5f);
            EXPECT_LE(r.XMax(), screen.width + 0.5f);
            EXPECT_GE(r.YMin(), -0.5f);
            EXPECT_LE(r.YMax(), screen.height + 0.5f);
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    void OpenWindow(const std::string& path) {
        Ui(path).SetActive(true);
        Frames(30);  // pop-ins done
    }
    void CloseWindow(const std::string& path) {
        Ui(path).SetActive(false);
        Frames(1);
    }
};

TEST_F(MainLayoutTest, EveryLabelFitsItsBoxOnEveryScreen) {
    for (const ScreenShape& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        Open(screen.width, screen.height, 0, 1);
        ExpectTextsFit("StartWindow", screen);
        ExpectTextsFit("MoneyCanvas", screen);
        ExpectTextsFit("OrderCard", screen);
        Tap("StartWindow/SettingsButton");
        Frames(30);
        ExpectTextsFit("StartWindow/SettingsPanel", screen);
        Tap("StartWindow/SettingsPanel/Panel/CloseButton");

        for (const char* shop : {"KnifeShopWindow", "BowlShopWindow", "Shop", "InfoWindow"}) {
            OpenWindow(shop);
            ExpectTextsFit(shop, screen);
            CloseWindow(shop);
        }
        // Every catalogue entry's name on every card, not only the ones this level offers.
        LevelManager* level = LevelManager::Instance();
        ASSERT_TRUE(level && level->orderDataHandler);
        UI_MainManager* ui = UI_MainManager::Instance();
        auto everyName = [&](const char* path, auto& window, const auto& catalogue, const char* kind) {
            OpenWindow(path);
            for (const auto& entry : catalogue) {
                for (auto* b : {window.button_1.Get(), window.button_2.Get(), window.button_3.Get()})
                    b->nameLabel->text = ui_labels::EntryName(*entry->mainData, kind);
                ExpectTextsFit(path, screen);
            }
            CloseWindow(path);
        };
        everyName("FlourChoice", *ui->flourChoiceWindow, level->orderDataHandler->flour, "flour");
        everyName("FillingChoice", *ui->fillingChoiceWindow, level->orderDataHandler->filling, "filling");
        ui->finalWindow->Open(true, false, 100, 3);
        Frames(60);
        ExpectTextsFit("FinalWindow", screen);
    }
}

// On level 1 the hand points at the ordered card's picture and leaves its name readable.
TEST_F(MainLayoutTest, TheFirstLevelHandLeavesTheOrderedNameReadable) {
    for (const ScreenShape& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        Open(screen.width, screen.height, 0, 1);
        Tap("StartWindow/StartButton");
        Frames(30);
        for (const char* window : {"FlourChoice", "FillingChoice"}) {
            SCOPED_TRACE(window);
            if (std::string(window) == "FillingChoice") {
                CloseWindow("FlourChoice");
                OpenWindow(window);
            }
            UI_MainManager* ui = UI_MainManager::Instance();
            SceneObject* handObject = std::string(window) == "FlourChoice"
                                          ? ui->flourChoiceWindow->firstLevelHelperHand.Get()
                                          : ui->fillingChoiceWindow->firstLevelHelperHand.Get();
            ASSERT_NE(handObject, nullptr);
            SceneObject& hand = *handObject;
            ASSERT_TRUE(hand.ActiveInHierarchy());
            // The card the hand was given to: its icon is the hand's parent.
            Transform* icon = hand.GetTransform().Parent();
            ASSERT_NE(icon, nullptr);
            Transform* card = icon->Parent();
            Transform* name = card->Find("Name");
            ASSERT_NE(name, nullptr);
            UiRect handRect = RectOf(hand.GetTransform().Find("Picture")->GetSceneObject());
            UiRect nameRect = RectOf(name->GetSceneObject());
            bool apart = handRect.XMax() <= nameRect.XMin() || nameRect.XMax() <= handRect.XMin() ||
                         handRect.YMax() <= nameRect.YMin() || nameRect.YMax() <= handRect.YMin();
            EXPECT_TRUE(apart) << "hand " << handRect.x << "," << handRect.y << " " << handRect.width << "x"
                               << handRect.height << " over the name " << nameRect.x << "," << nameRect.y << " "
                               << nameRect.width << "x" << nameRect.height;
            // And it still points at the picture.
            UiRect iconRect = RectOf(icon->GetSceneObject());
            Vec2 tip{handRect.x + handRect.width * 0.43f, handRect.YMax() - handRect.height * 0.06f};
            EXPECT_TRUE(iconRect.Contains(tip));
        }
    }
}

// The bowl view as the level opens: what it shows of the counter is wholly on the screen (the
// bowl, the flour boxes and the jug always), and what it does not show is wholly off it, so
// nothing is cut at an edge.
TEST_F(MainLayoutTest, EveryPropOfTheBowlViewIsWhollyOnOrWhollyOffTheScreen) {
    const struct {
        const char* name;
        bool mustShow;
    } props[] = {{"Bowl", true}, {"FlourBoxes", true}, {"Jug", true}, {"Mixer", false}, {"Board", false}};
    for (const ScreenShape& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        Open(screen.width, screen.height, 0, 1);
        Camera* camera = Camera::Main();
        ASSERT_NE(camera, nullptr);
        const Vec2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
        for (const auto& prop : props) {
            SCOPED_TRACE(prop.name);
            SceneObject* o = world->Find(prop.name);
            ASSERT_NE(o, nullptr);
            int shown = 0;
            for (Renderer* r : o->GetComponentsInChildren<Renderer>()) {
                if (!r->IsActiveAndEnabled()) continue;
                std::shared_ptr<Mesh> mesh;
                if (auto* m = dynamic_cast<MeshRenderer*>(r)) mesh = m->mesh;
                if (auto* sk = dynamic_cast<SkinnedMesh*>(r)) mesh = sk->sharedMesh;
                if (!mesh) continue;
                SCOPED_TRACE(r->GetSceneObject().name);
                Vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
                const Mat4& m = r->GetTransform().LocalToWorld();
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (int c = 0; c < 8; ++c) {
                    Vec3 corner{c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
                    Vec3 px = camera->WorldToScreenPoint(m.MultiplyPoint(corner), size);
                    ASSERT_GT(px.z, 0.0f);
                    x0 = std::min(x0, px.x), x1 = std::max(x1, px.x), y0 = std::min(y0, px.y), y1 = std::max(y1, px.y);
                }
                bool inside = x0 >= 0 && y0 >= 0 && x1 <= size.x && y1 <= size.y;
                bool outside = x1 <= 0 || y1 <= 0 || x0 >= size.x || y0 >= size.y;
                EXPECT_TRUE(inside || outside) << "cut at the edge: " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
                if (prop.mustShow) {
                    EXPECT_TRUE(inside) << x0 << ".." << x1 << " x " << y0 << ".." << y1;
                }
                ++shown;
            }
            if (prop.mustShow) {
                EXPECT_GT(shown, 0);
            }
        }
    }
}

// On the counter and on the cards the flours' boxes are told apart by colour: every two boxes
// differ by well over a just-noticeable difference (rye's and buckwheat's were two near browns).
TEST_F(MainLayoutTest, EveryFlourBoxHasAColourOfItsOwn) {
    const char* flours[] = {"Wheat", "Rye", "WholeGrain", "Corn", "Buckwheat"};
    std::vector<Color> colours;
    for (const char* f : flours) {
        auto m = AssetStore::Load<Material>(std::string("materials/FlourBox_") + f + ".mat.json");
        ASSERT_NE(m, nullptr) << f;
        colours.push_back(m->MainColor());
    }
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j)
            EXPECT_GT(ColourDifference(colours[i], colours[j]), 15.0f) << flours[i] << " and " << flours[j];
}

}  // namespace
}  // namespace knead

// A small gameplay interface built in code: the game manager, a level with its audio manager
// and click sound, the registry on a canvas, the start window with its settings panel, both
// choice windows and the order card.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/level/LevelManager.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"
#include "game/services/AudioManager.h"
#include "game/services/VibrationManager.h"
#include "game/ui/UI_FillingChoice.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OnOffButton.h"
#include "game/ui/UI_OrderCard.h"
#include "game/ui/UI_StartWindow.h"

namespace knead::testing {

// Builds the interface in code, so screen tests need no scene file or content folder. SetUp
// prepares a fresh preferences file, a fixed random seed and an empty world; a test then calls
// Build, which wires everything under an inactive root and activates it at the end, so components
// wake with their references set. The raw pointers kept here belong to the world and dangle once
// it is reset, until Build runs again. Small helpers create catalogue entries, tell whether the
// click sound is playing and report what is visible.
class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("knead-screens-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Starts from no saved data even if a run with the same process id left its folder behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open((dir / "prefs.json").string());
        // A fixed seed makes random draws repeat from run to run, so a failure can be reproduced.
        Random::Seed(3);
        Screen::Reset();
        // The listener volume is shared by the whole process, so a test that mutes the sound would
        // affect the next one. It is restored here and again in TearDown.
        AudioListener::SetVolume(1.0f);
        world = std::make_unique<World>();
    }
    void TearDown() override {
        // Objects are destroyed while the preferences are still open, and the folder is removed
        // only after the store is closed.
        world.reset();
        Screen::Reset();
        AudioListener::SetVolume(1.0f);
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    template <class T>
    T* Add(SceneObject* o) {
        return o->AddComponent<T>();
    }
    SceneObject* Object(const std::string& name, SceneObject* parent) {
        return world->CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    }
    Button* AddButton(const std::string& name, SceneObject* parent) {
        return Add<Button>(Object(name, parent));
    }

    // The whole interface, created when its root becomes active, as a scene load would. Set
    // `level` to put a scenes loader on that level number (none when 0).
    void Build(int level = 0) {
        gm = world->CreateObject("GameManager")->AddComponent<GameManager>();
        // Inside this method the parameter hides the member of the same name, so this is the level
        // number and not the LevelManager that BuildLevel creates.
        if (level > 0) {
            // Level 1 means nothing completed yet, so it stores 0.
            gm->playerData.lastCompletedLevel = level - 1;
            SceneObject* l = world->CreateObject("ScenesLoader");
            // Held inactive so that the loader can be disabled before it wakes; added to an active
            // object, it would wake still enabled.
            l->SetActive(false);
            // Created, so it is the instance, but never started, so it loads no scene.
            l->AddComponent<ScenesLoader>()->SetEnabled(false);
            l->SetActive(true);
        }
        root = world->CreateObject("Root");
        root->SetActive(false);
        // The level comes first because the interface takes the audio listener created here.
        BuildLevel();
        BuildInterface();
        // The single moment at which the level and the interface wake, with all their references
        // already in place.
        root->SetActive(true);
    }

    void BuildLevel() {
        SceneObject* l = Object("Level", root);
        level = Add<LevelManager>(l);
        SceneObject* a = Object("Audio", root);
        audio = Add<AudioManager>(a);
        audio->game_sounds = nullptr;
        uiSource = Add<AudioSource>(Object("UiSource", a));
        // Neither source may start by itself when the root becomes active, or Clicked could be
        // true before any press.
        uiSource->playOnEnable = false;
        click = Add<AudioSource>(Object("Click", a));
        click->playOnEnable = false;
        // 4410 samples at 44100 Hz last 0.1 s. The clip also serves as the mark by which Clicked
        // recognises this sound.
        click->clip = std::make_shared<AudioClip>(4410, 1, 44100);
        audio->ui_audioSource = uiSource;
        audio->ui_sounds.ButtonClick = click;
        level->audioManager = audio;
        level->vibrationManager = Add<VibrationManager>(Object("Vibration", root));
        listener = Add<AudioListener>(Object("Listener", root));
    }

    // The button sits on the row itself with the two icons below it. The finished switch goes out
    // through the reference, which lets one helper fill either field of the start window.
    SceneObject* Switch(const std::string& name, SceneObject* panel, Ref<UI_OnOffButton>& out) {
        SceneObject* row = Object(name, panel);
        UI_OnOffButton* s = Add<UI_OnOffButton>(row);
        s->button = Add<Button>(row);
        s->OnIcon = Object("On", row);
        s->OffIcon = Object("Off", row);
        out = s;
        return row;
    }

    // Serves both windows because they use the same member names for buttons, hand and label. The
    // window type and its card type have to be passed as a matching pair.
    template <class Window, class ButtonT>
    Window* ChoiceWindow(const std::string& name, SceneObject* canvas, bool withSlots) {
        SceneObject* w = Object(name, canvas);
        Window* window = Add<Window>(w);
        // Pointers to the window's own fields, so that the loop fills button_1 to button_3 in
        // place.
        Ref<ButtonT>* buttons[3] = {&window->button_1, &window->button_2, &window->button_3};
        for (int i = 0; i < 3; ++i) {
            SceneObject* card = Object("Card_" + std::to_string(i + 1), w);
            ButtonT* b = Add<ButtonT>(card);
            b->button = Add<Button>(card);
            b->imageIcon = Add<Image>(Object("Icon", card));
            // Filling cards have no animation key or box slot in this setup, so the branch must be
            // dropped at compile time; a plain if would require those members on every card type.
            if constexpr (std::is_same_v<ButtonT, UI_FlourButton>) {
                b->animationKey = "BOX_" + std::to_string(i + 1);
                // The slots hang from the root and not from the cards, so closing the window does
                // not hide a box placed in one.
                if (withSlots) b->flourBoxPoint = &Object("Slot_" + std::to_string(i + 1), root)->GetTransform();
            }
            *buttons[i] = b;
        }
        window->firstLevelHelperHand = Object("Hand", w);
        window->firstLevelHelpLabel = Object("HelpLabel", w);
        return window;
    }

    void BuildInterface() {
        SceneObject* canvas = Object("Canvas", root);
        canvas->SetActive(false);  // the registry is set up before it is created
        ui = Add<UI_MainManager>(canvas);
        SceneObject* money = Object("MoneyCanvas", canvas);
        ui->moneyCanvas = money;
        ui->moneyTMP = Add<Text>(Object("Amount", money));

        SceneObject* w = Object("StartWindow", canvas);
        w->SetActive(false);
        start = Add<UI_StartWindow>(w);
        start->audioListener = listener;
        start->startButton = AddButton("StartButton", w);
        start->knifeShopButton = AddButton("KnifeShopButton", w);
        start->bowlShopButton = AddButton("BowlShopButton", w);
        start->mainShopButton = AddButton("MainShopButton", w);
        start->settingsButton = AddButton("SettingsButton", w);
        start->infoButton = AddButton("InfoButton", w);
        SceneObject* panel = Object("SettingsPanel", w);
        start->settingsWindowGO = panel;
        start->closeSettingsButton = AddButton("CloseButton", panel);
        Switch("SoundSwitch", panel, start->soundButton);
        Switch("VibrationSwitch", panel, start->vibrationButton);
        ui->startWindow = start;
        // Sets only the window's own flag; the canvas and the root above it are still inactive, so
        // nothing wakes yet.
        w->SetActive(true);

        flourChoice = ChoiceWindow<UI_FlourChoice, UI_FlourButton>("FlourChoice", canvas, true);
        fillingChoice = ChoiceWindow<UI_FillingChoice, UI_FillingButton>("FillingChoice", canvas, false);
        ui->flourChoiceWindow = flourChoice;
        ui->fillingChoiceWindow = fillingChoice;

        SceneObject* c = Object("OrderCard", canvas);
        card = Add<UI_OrderCard>(c);
        card->orderCardGO = Object("Card", c);
        // A sibling of the order card and not its child, so the target stays put while the card
        // glides towards it.
        card->targetPoint = Object("Target", canvas);
        card->flourIcon = Add<Image>(Object("FlourIcon", card->orderCardGO.Get()));
        card->fillingIcon = Add<Image>(Object("FillingIcon", card->orderCardGO.Get()));
        ui->orderCard = card;
        canvas->SetActive(true);
    }

    // Catalogue entries with their own pictures.
    std::shared_ptr<FlourData> Flour(const std::string& name) {
        auto d = std::make_shared<FlourData>();
        d->mainData = std::make_shared<SO_FlourData>();
        d->mainData->assetPath = "data/recipes/flour_" + name + ".json";
        // Each entry gets its own texture, so comparing sprites by pointer tells the cards apart
        // although the pictures have the same size.
        d->mainData->Icon = std::make_shared<Texture>(4, 4);
        return d;
    }
    std::shared_ptr<FillingData> Filling(const std::string& name) {
        auto d = std::make_shared<FillingData>();
        d->mainData = std::make_shared<SO_FillingData>();
        d->mainData->assetPath = "data/recipes/filling_" + name + ".json";
        d->mainData->Icon = std::make_shared<Texture>(4, 4);
        return d;
    }

    // Both halves are needed: a source can hold the clip while silent, or be playing another one.
    bool Clicked() const { return uiSource->IsPlaying() && uiSource->clip == click->clip; }
    void Silence() { uiSource->Stop(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(1.0f / 60);
    }
    // Null counts as not active, and so does an object whose own flag is on below an inactive
    // parent.
    static bool Active(const SceneObject* o) { return o && o->ActiveInHierarchy(); }
    template <class T>
    static bool Active(const Ref<T>& c) {
        return c && c->GetSceneObject().ActiveInHierarchy();
    }

    std::filesystem::path dir;
    // Owns every object the pointers below refer to.
    std::unique_ptr<World> world;
    SceneObject* root = nullptr;
    GameManager* gm = nullptr;
    LevelManager* level = nullptr;
    AudioManager* audio = nullptr;
    AudioSource* uiSource = nullptr;
    AudioSource* click = nullptr;
    AudioListener* listener = nullptr;
    UI_MainManager* ui = nullptr;
    UI_StartWindow* start = nullptr;
    UI_FlourChoice* flourChoice = nullptr;
    UI_FillingChoice* fillingChoice = nullptr;
    UI_OrderCard* card = nullptr;
};

}  // namespace knead::testing

// The first screen of every level: start, the three shops, settings with the sound and
// vibration switches, info, and the coin counter above it.
#pragma once

#include "engine/audio/AudioListener.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/ui/UI_OnOffButton.h"

namespace knead {

// Binds its own handlers at creation. The fields are designer-set scene references; they are
// public only so that scenes built in code (tests) can set them.
class UI_StartWindow : public Component {
public:
    Ref<AudioListener> audioListener;
    Ref<Button> startButton;
    Ref<Button> knifeShopButton;
    Ref<Button> bowlShopButton;
    Ref<Button> mainShopButton;
    Ref<Button> settingsButton;
    // The settings panel.
    Ref<SceneObject> settingsWindowGO;
    Ref<Button> closeSettingsButton;
    Ref<UI_OnOffButton> soundButton;
    Ref<UI_OnOffButton> vibrationButton;
    Ref<Button> infoButton;

    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    // Shows the coin counter whenever the window comes up.
    void OnEnable() override;

    // Sends the level-started event, clears the start screen away, glides the order card and
    // opens the flour choice.
    void OnClickStart();
    void OnClickSettings();
    // Flips the sound switch, saves it and applies it at once: switching off is silent.
    void OnClickSound();
    void OnClickVibration();
    // The output volume and both switches' icons from the save record.
    void UpdateSettingsView();

    void OnClickKnifeShop();
    void OnClickBowlShop();
    void OnClickMainShop();
    void OnClickCloseSettings();
    // Opens the info window; the one start-window button without a click sound.
    void OnClickInfo();

private:
    void FindAudioListener();
    void HideSettings();
    void HideOrderCard();
};

}  // namespace knead

// The info window: the terms-of-use and privacy-policy pages, and a close button.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

namespace knead {

class UI_InfoWindow : public Component {
public:
    Ref<Button> termsOfUseButton;
    Ref<Button> privacyPolicyButton;
    Ref<Button> closeButton;

    void Reflect(Fields& f) override {
        f("termsOfUseButton", termsOfUseButton)("privacyPolicyButton", privacyPolicyButton)(
            "closeButton", closeButton);
    }
    void OnFirstFrame() override;

    // The build settings that hold the two page addresses; when one is empty, the page that
    // ships with the game (in the content folder) opens instead.
    static constexpr const char* kTermsSetting = "terms_url";
    static constexpr const char* kPrivacySetting = "privacy_url";
    static constexpr const char* kTermsPage = "legal/terms.html";
    static constexpr const char* kPrivacyPage = "legal/privacy.html";
};

}  // namespace knead

// The info window's buttons. An address set in the build settings goes to the platform opener,
// which takes nothing but https addresses and never runs a shell; without one, the page that
// ships with the game opens.
#include "game/ui/UI_InfoWindow.h"

#include <string>

#include "engine/app/Settings.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/services/UrlOpener.h"
#include "game/shop/ShopLinks.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_InfoWindow);

namespace {
void Bind(const Ref<Button>& button, UiEvent::Listener listener) {
    if (!button) return;
    button->RemoveAllListeners();
    button->AddListener(std::move(listener));
}

void OpenPage(const char* setting, const char* bundled) {
    shop_links::PlayClick();
    std::string url = Setting(setting);
    if (url.empty())
        OpenBundledPage(bundled);
    else
        OpenUrl(url);
}
}  // namespace

void UI_InfoWindow::OnFirstFrame() {
    Bind(termsOfUseButton, [] { OpenPage(kTermsSetting, kTermsPage); });
    Bind(privacyPolicyButton, [] { OpenPage(kPrivacySetting, kPrivacyPage); });
    Bind(closeButton, [this] {
        shop_links::PlayClick();
        GetSceneObject().SetActive(false);
    });
}

}  // namespace knead

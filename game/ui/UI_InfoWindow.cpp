// The info window's buttons. The addresses come only from the build settings and go to the
// platform opener, which takes nothing but https addresses and never runs a shell.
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

void OpenPage(const char* setting) {
    shop_links::PlayClick();
    OpenUrl(Setting(setting));
}
}  // namespace

void UI_InfoWindow::OnFirstFrame() {
    Bind(termsOfUseButton, [] { OpenPage(kTermsSetting); });
    Bind(privacyPolicyButton, [] { OpenPage(kPrivacySetting); });
    Bind(closeButton, [this] {
        shop_links::PlayClick();
        GetSceneObject().SetActive(false);
    });
}

}  // namespace knead

// The two-icon switch of the settings panel: one press target, an "on" and an "off" picture.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"

namespace knead {

class UI_OnOffButton : public Component {
public:
    // The press target; the start window binds its handler to it.
    Ref<Button> button;
    Ref<SceneObject> OnIcon;
    Ref<SceneObject> OffIcon;

    // Shows exactly one of the two icons: OnIcon when `on`, OffIcon otherwise.
    void Init(bool on);

    void Reflect(Fields& f) override { f("button", button)("OnIcon", OnIcon)("OffIcon", OffIcon); }
};

}  // namespace knead

// What the knife and bowl shop cells share: the lock overlay, the icon, the highlight and the
// 3D preview, and the press that selects an unlocked cell.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace knead {

class RandomUnlockShop;

class RandomUnlockCell : public Component {
public:
    Ref<Button> button;
    Ref<SceneObject> lockGO;
    Ref<Image> Icon;
    Ref<SceneObject> activeGO;
    Ref<SceneObject> modelGO;
    bool isLock = true;

    int Index() const { return index; }
    bool IsLock() const { return isLock; }

    // Hides the highlight and the preview; the lock state stays.
    void SetDeactiveView();
    // Selected: shown unlocked, highlighted, with its preview.
    void SetActiveView();
    void UpdateView(bool _isLock);

protected:
    int32_t index = 0;

    // The owning shop, or null before Init.
    virtual RandomUnlockShop* Owner() const = 0;
    // Binds the press and draws the cell; the derived Init has stored the owner.
    void Setup(int _index, bool _isLock);
    void OnClickCell();
    void ShowLock(bool locked);
};

}  // namespace knead

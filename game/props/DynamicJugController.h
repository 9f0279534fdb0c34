// The water jug: animation-event handlers that hold the pour clip at either end.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class Animator;
class SceneObject;

class DynamicJugController : public Component {
public:
    Ref<Animator> animator;
    Ref<SceneObject> waterModelGO;

    void Reflect(Fields& f) override;
    // Takes the animator of the jug's own object when none was set.
    void OnCreate() override;

    // At the clip's first frame: stops a backward play; hides the jug's water once the bowl's
    // water is done.
    void ForcePauseAnimation_Begin();
    // At the clip's last frame: stops a forward play.
    void ForcePauseAnimation_End();
};

}  // namespace knead

// The touch controls of the stages on the canvas.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildStageControls(MainScene& main) {
    (void)main;  // filled in with the stage controls
}

}  // namespace knead::content

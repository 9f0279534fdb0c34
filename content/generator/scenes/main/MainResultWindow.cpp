// The result window: stars, reward, result cells.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildResultWindow(MainScene& main) {
    (void)main;  // filled in with the result window
}

}  // namespace knead::content

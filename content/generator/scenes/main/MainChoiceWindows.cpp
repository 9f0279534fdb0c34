// The flour and filling choice windows.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildChoiceWindows(MainScene& main) {
    (void)main;  // filled in with the choice windows
}

}  // namespace knead::content

// Stage 5: the stove with its door, fire and steam.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildStove(MainScene& main) {
    (void)main;  // filled in with the stove
}

}  // namespace knead::content

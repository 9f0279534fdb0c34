// Cross references between the areas, written once every builder has run.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void LinkMain(MainScene& main) {
    (void)main;  // filled in with the cross references
}

}  // namespace knead::content

// The level's own objects: the stage machine, the order and the feedback services.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildLevelObjects(MainScene& main) {
    main.ids["Level"] = main.scene.AddObject("Level");
}

}  // namespace knead::content

// The kitchen: room, counter, stove, props in the bowl view, light and camera rig.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildKitchenArea(MainScene& main) {
    main.kitchen = KitchenBuilder::Build(main.scene);
}

}  // namespace knead::content

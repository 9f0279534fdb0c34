// The interface canvas and the start window.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildStartWindow(MainScene& main) {
    main.canvas = KitchenBuilder::AddTitleCanvas(main.scene);
}

}  // namespace knead::content

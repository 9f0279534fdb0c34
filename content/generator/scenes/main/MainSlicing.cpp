// Stage 6: the slicing board, the sliced loaves and the knife.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildSlicingTable(MainScene& main) {
    (void)main;  // filled in with the slicing table
}

}  // namespace knead::content

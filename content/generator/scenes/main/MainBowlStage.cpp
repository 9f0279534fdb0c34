// Stages 1-3 in the bowl: flour heap, dough, water, fillings, mixer and jug.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildBowlStage(MainScene& main) {
    (void)main;  // filled in with the bowl stage
}

}  // namespace knead::content

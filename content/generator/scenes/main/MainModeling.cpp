// Stage 4: the modeling board with the three shape sets.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildModelingTable(MainScene& main) {
    (void)main;  // filled in with the modeling table
}

}  // namespace knead::content

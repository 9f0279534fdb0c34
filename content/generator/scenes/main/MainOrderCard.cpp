// The order card and the point it glides to.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildOrderCard(MainScene& main) {
    (void)main;  // filled in with the order card
}

}  // namespace knead::content

// The info window with the legal pages.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildInfoWindow(MainScene& main) {
    (void)main;  // filled in with the info window
}

}  // namespace knead::content

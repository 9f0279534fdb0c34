// The knife and bowl shops and the tabbed shop.
#include "scenes/main/MainScene.h"

#include "lib/SceneWriter.h"

namespace knead::content {

void BuildShops(MainScene& main) {
    (void)main;  // filled in with the shops
}

}  // namespace knead::content

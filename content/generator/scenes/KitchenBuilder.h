// Puts the kitchen (room, counter, stove, props in the bowl view, light and camera rig) into a
// scene being written; MAIN and the showroom share it.
#pragma once

#include <string>

#include "engine/base/Math.h"

namespace knead::content {

class SceneWriter;

class KitchenBuilder {
  public:
    // Object ids of what the scenes animate or refer to.
    struct Ids {
        int room = 0, counter = 0, stove = 0;
        int bowl = 0, flourHeap = 0, dough = 0;
        int flourBoxes[3] = {0, 0, 0};
        int jug = 0, mixer = 0, beaterLeft = 0, beaterRight = 0;
        int board = 0, knife = 0;
        int light = 0, cameraRig = 0, camera = 0;
    };

    // The counter top's height and where the bowl stands (scene space).
    static constexpr float kCounterTop = 1.8f;
    static Vec3 BowlPosition();
    static Vec3 BoardPosition();

    // Adds the kitchen to `scene` as root objects.
    static Ids Build(SceneWriter& scene);
};

}  // namespace knead::content

// A flip-book for a surface's normal map: cycles "_BumpMap" through a list of frame textures.
#pragma once

#include <memory>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class Renderer;
class Texture;

class MaterialAnimator : public Component {
public:
    static constexpr float kFrameTime = 0.03f;

    Ref<Renderer> skinnedMeshRenderer;  // any renderer: its main material is animated
    std::vector<std::shared_ptr<Texture>> frames;

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;

    Routine ChangeFrame_Coroutine();
};

}  // namespace knead

// The normal-map flip-book routine.
#include "game/props/MaterialAnimator.h"

#include "engine/assets/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

// Starts one endless routine on the first frame, which fetches the renderer's material once,
// switches its normal map on and then writes the next frame texture after each wait. A full cycle
// lasts the frame count times the frame time, so 10 frames take about 0.3 s.
KNEAD_REGISTER_COMPONENT(MaterialAnimator);

void MaterialAnimator::Reflect(Fields& f) {
    f("skinnedMeshRenderer", skinnedMeshRenderer)("frames", frames);
}

void MaterialAnimator::OnFirstFrame() {
    StartRoutine(ChangeFrame_Coroutine());
}

Routine MaterialAnimator::ChangeFrame_Coroutine() {
    std::shared_ptr<Material> material =
        skinnedMeshRenderer ? skinnedMeshRenderer->GetMaterial() : nullptr;
    if (material) material->EnableKeyword("_NORMALMAP");
    for (;;) {
        if (frames.empty()) {
            // Nothing to show this cycle: look again next frame, never spinning in place.
            co_await WaitFrame();
            continue;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            co_await WaitSeconds(kFrameTime);
            // The list may have shrunk during the wait, so the index is tested again before use.
            if (material && i < frames.size()) material->SetTexture("_BumpMap", frames[i]);
        }
    }
}

}  // namespace knead

// The particle step and the main camera.
#include "engine/render/RenderWorld.h"

#include "engine/scene/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"

namespace knead {

// Steps the live particle effects and picks the main camera.
void RenderWorld::OnAfterFrame(float dt) {
    // An index, with the size read again each pass, stays usable if the list changes during
    // Simulate.
    for (size_t i = 0; i < particles_.size(); ++i)
        if (particles_[i]->IsAlive()) particles_[i]->Simulate(dt);
}

Camera* RenderWorld::MainCamera() const {
    for (Camera* c : cameras_)
        if (c->GetSceneObject().tag == "MainCamera") return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

}  // namespace knead

// The render model's engine system: the enabled renderers, cameras, lights and particle effects
// of a world, and the particle simulation step after the frame callbacks.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/EngineSystem.h"

namespace knead {

class Renderer;
class Camera;
class Light;
class ParticleEffect;

class RenderWorld : public EngineSystem {
  public:
    // Particles advance after the frame callbacks, so a Play() or Stop() from OnFrame shows in
    // the same frame.
    void OnAfterFrame(float dt) override;

    // Components add themselves when enabled and active, and leave when they stop being so.
    void Add(Renderer* r) { AddTo(renderers_, r); }
    void Remove(Renderer* r) { RemoveFrom(renderers_, r); }
    void Add(Camera* c) { AddTo(cameras_, c); }
    void Remove(Camera* c) { RemoveFrom(cameras_, c); }
    void Add(Light* l) { AddTo(lights_, l); }
    void Remove(Light* l) { RemoveFrom(lights_, l); }
    void Add(ParticleEffect* p) { AddTo(particles_, p); }
    void Remove(ParticleEffect* p) { RemoveFrom(particles_, p); }

    // In the order they were enabled.
    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Light*>& Lights() const { return lights_; }
    const std::vector<ParticleEffect*>& ParticleEffects() const { return particles_; }

    // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
    Camera* MainCamera() const;
    // The first enabled light, or null.
    Light* MainLight() const { return lights_.empty() ? nullptr : lights_.front(); }

  private:
    template <class T>
    static void AddTo(std::vector<T*>& list, T* item) {
        for (T* x : list)
            if (x == item) return;
        list.push_back(item);
    }
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T* item) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleEffect*> particles_;
};

}  // namespace knead

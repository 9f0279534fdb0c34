// A runtime subsystem (physics, animation, audio, UI events, rendering) plugged into the frame
// loop. Each world makes its systems on first use: World::Current().System<PhysicsWorld>().
#pragma once

namespace knead {

class SceneObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within each hook.
    virtual int Order() const { return 0; }
    // Step 1: input becomes pointer events.
    virtual void OnInput() {}
    // Step 3, inside each physics step, after the components' physics callbacks.
    virtual void OnPhysicsStep(float step) { (void)step; }
    // After step 4 (frame callbacks): audio playback advances here.
    virtual void OnAfterFrame(float dt) { (void)dt; }
    // Step 6: animators advance and fire events.
    virtual void OnAnimate(float dt) { (void)dt; }
    // After step 8 (end of frame), before rendering.
    virtual void OnFrameEnd() {}
    // Before every scene object of the old scene is destroyed by a scene load.
    virtual void OnSceneUnload() {}
    // Before the components of `root` and everything below it are disabled together, when an
    // active object turns inactive or is destroyed: a system may prepare for many removals.
    virtual void OnObjectsLeaving(const SceneObject& root) { (void)root; }
    // At the end of the frame, before the objects and components marked for destruction
    // (IsDestroyPending) are destroyed together.
    virtual void OnDestructionsDue() {}
    // App pause/resume and quit, after the components have been told.
    virtual void OnAppPause(bool paused) { (void)paused; }
    virtual void OnQuit() {}
};

}  // namespace knead

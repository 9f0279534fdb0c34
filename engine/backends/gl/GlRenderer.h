// The GL backend of the render model: one frame is the 3D scene from the main camera, then
// the UI canvases on top.
#pragma once

#include <string>

#include "engine/backends/gl/GlSceneRenderer.h"
#include "engine/backends/gl/GlTextureCache.h"
#include "engine/backends/gl/GlUiRenderer.h"

namespace knead {

class World;

class GlRenderer {
public:
    // Needs a current GL 3.3 core or GLES 3.0 context; false with a message otherwise.
    bool Init(std::string& error);
    // Draws the world into the bound default framebuffer of this many pixels.
    void Render(const World& world, int width, int height);

    bool IsGles() const { return gles_; }
    const std::string& Description() const { return description_; }
    GlSceneRenderer& Scene() { return scene_; }
    GlUiRenderer& Ui() { return ui_; }
    GlTextureCache& Textures() { return textures_; }
    int DrawCallsLastFrame() const { return scene_.DrawCallsLastFrame() + ui_.DrawCallsLastFrame(); }

private:
    bool gles_ = false;
    std::string description_;
    GlTextureCache textures_;
    GlSceneRenderer scene_;
    GlUiRenderer ui_;
};

}  // namespace knead

// Backend start-up (version checks) and the frame's pass order.
#include "engine/backends/gl/GlRenderer.h"

#include <epoxy/gl.h>

namespace knead {

bool GlRenderer::Init(std::string& error) {
    gles_ = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    if ((gles_ && version < 30) || (!gles_ && version < 33)) {
        error = std::string("OpenGL ") + (gles_ ? "ES 3.0" : "3.3") + " or newer is needed, the driver gives " +
                reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    description_ = std::string(ver ? ver : "?") + " on " + (renderer ? renderer : "?");
    if (!scene_.Init(gles_, textures_, error)) return false;
    if (!ui_.Init(gles_, textures_, error)) return false;
    return true;
}

void GlRenderer::Render(const World& world, int width, int height) {
    scene_.Draw(world, width, height);
    ui_.Draw(world, width, height);
}

}  // namespace knead

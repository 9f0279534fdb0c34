// Frame read-back. GLES cannot read a multisampled framebuffer directly, so such a frame is
// blitted into a one-sample framebuffer first; GL's rows run bottom up and PNG's top down.
#include "engine/backends/gl/Screenshot.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <cstring>

namespace knead {

// Copies the window's drawn frame into memory and saves it as a PNG. Capture chains the two
// halves: pixels come from GL into a bottom-up buffer, are flipped and made opaque, and then go to
// the encoder. Only the reading half touches GL and needs a current context; writing works on
// plain memory. Nothing is kept between calls, and a failed step ends the chain with false.
bool Screenshot::ReadFramebuffer(int width, int height, std::vector<uint8_t>& out) {
    if (width <= 0 || height <= 0) return false;
    // Errors left by earlier calls must not fail this read.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    GLuint fbo = 0, colour = 0;
    if (sampleBuffers > 0) {
        // GLES resolves only into the same format: match the window's alpha channel.
        GLint alphaBits = 8;
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                              &alphaBits);
        // If the query is refused, alphaBits keeps its 8; the error is dropped here so that it
        // does not fail the check after glReadPixels.
        glGetError();
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, alphaBits > 0 ? GL_RGBA8 : GL_RGB8, width, height);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // From here on glReadPixels sees the resolved one-sample copy, not the window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    }
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    // Rows are packed without padding, the layout that the stride below counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL holds an error until it is asked for, so this one check also covers the renderbuffer and
    // blit calls above.
    bool ok = glGetError() == GL_NO_ERROR;
    if (fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
    }
    if (!ok) return false;
    out.resize(rows.size());
    size_t stride = static_cast<size_t>(width) * 4;
    // With height 3, picture rows 0, 1 and 2 come from GL rows 2, 1 and 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(height - 1 - y) * stride], stride);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return true;
}

bool Screenshot::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                          std::string& error) {
    // The encoder would read past the end of a short buffer: a 2 x 2 picture needs 16 bytes.
    if (rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "no pixels to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write the screenshot " + path;
        return false;
    }
    return true;
}

bool Screenshot::Capture(const std::string& path, int width, int height, std::string& error) {
    std::vector<uint8_t> pixels;
    if (!ReadFramebuffer(width, height, pixels)) {
        error = "cannot read the frame back from GL";
        return false;
    }
    return WritePng(path, width, height, pixels, error);
}

}  // namespace knead

// A scene's GPU work done ahead of its first frame, a step at a time, and the frame counters of
// what a frame made new (programs, texture and buffer storage).
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/backends/gl/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"

namespace knead {

GlRenderer::MadeSoFar GlRenderer::Made() {
    MadeSoFar m;
    m.programs = scene_.ProgramsBuilt();
    m.textures = textures_.CreatedBytes();
    m.buffers = scene_.Meshes().CreatedBytes();
    m.otherTextures = OtherTextureBytes();
    m.otherBuffers = OtherBufferBytes();
    return m;
}

void GlRenderer::CountMadeSince(const MadeSoFar& before) {
    const MadeSoFar now = Made();
    counters_.programsBuilt = now.programs - before.programs;
    // The glyph atlases, the shadow map, the scene target and the streamed buffers are held as
    // a whole: what they grew by is what was made.
    counters_.newTextureBytes = now.textures - before.textures + std::max<int64_t>(0, now.otherTextures - before.otherTextures);
    counters_.newBufferBytes = now.buffers - before.buffers + std::max<int64_t>(0, now.otherBuffers - before.otherBuffers);
}

size_t GlRenderer::BeginPreparation(const World& world, int width, int height) {
    preparation_.clear();
    preparing_ = &world;
    prepareWidth_ = width;
    prepareHeight_ = height;
    preparedShadows_ = scene_.PrewarmWithShadows(world);
    preparedVariants_ = 0;
    preparationStart_ = Made();
    // A renderer a step: its meshes and its slots' pictures (a skinned one is skinned once).
    for (Renderer* r : world.FindComponents<Renderer>(true))
        preparation_.push_back([this, r] { scene_.PrewarmRenderer(*r, preparedShadows_, preparedVariants_); });
    // Once every renderer said which variants it is drawn with: a program a step.
    preparation_.push_back([this] { QueueProgramSteps(); });
    for (ParticleEffect* fx : world.FindComponents<ParticleEffect>(true))
        if (const Material* m = fx->material.get())
            preparation_.push_back([this, m] { textures_.Get(m->MainTexture(), false); });
    // UI pictures are clamped to their edges (GlUiRenderer).
    for (Image* image : world.FindComponents<Image>(true))
        if (image->sprite) preparation_.push_back([this, image] { textures_.Get(image->sprite, false, true); });
    // The canvases as they stand: layout, and the glyphs of every shown text.
    preparation_.push_back([this] { ui_.Prepare(*preparing_); });
    // The frame drawn once where nobody sees it (the window's back buffer is not shown until the
    // next swap, which draws over it): the driver builds what it builds at a program's first
    // draws with the real targets and state. Needless when nothing new was made.
    preparation_.push_back([this] {
        const MadeSoFar now = Made();
        const bool madeSomething = now.programs != preparationStart_.programs ||
                                   now.textures != preparationStart_.textures ||
                                   now.buffers != preparationStart_.buffers ||
                                   now.otherTextures != preparationStart_.otherTextures;
        if (madeSomething) Render(*preparing_, prepareWidth_, prepareHeight_);
    });
    return preparation_.size();
}

void GlRenderer::QueueProgramSteps() {
    // In front of the steps still queued, in variant order.
    for (unsigned v = 32; v-- > 0;)
        if (preparedVariants_ & (1u << v)) preparation_.push_front([this, v] { scene_.PrewarmProgram(v); });
}

bool GlRenderer::ContinuePreparation(std::chrono::steady_clock::time_point deadline) {
    while (!preparation_.empty()) {
        std::function<void()> step = std::move(preparation_.front());
        preparation_.pop_front();
        step();
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    // Uploads and mip maps a driver still works on belong to this frame, not to the next.
    glFinish();
    if (preparation_.empty()) preparing_ = nullptr;
    return preparation_.empty();
}

}  // namespace knead

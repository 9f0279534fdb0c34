// The renderer's shader sources, written once for both GLSL 330 core and GLSL 300 es (the
// `#version` line and precision are put in front at run time by GlProgram).
#pragma once

namespace knead::glsl {

// Lit and unlit meshes. Defines: NORMALMAP (tangent-space normals from uBumpMap), DOUGH (uBlend
// mixes raw dough into crust tinted by uColor2), UNLIT (colour × texture, no light), SHADOWS
// (sample the light's shadow map).
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, from the light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Camera-facing particle quads built on the CPU: position, corner uv, colour.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// Screen-space UI in pixels: position, uv, colour; uAlphaTexture reads coverage from the red
// channel (glyph atlases).
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace knead::glsl

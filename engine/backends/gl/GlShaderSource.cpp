// Shader texts. Lighting runs in linear light: colours arrive converted from sRGB, colour
// textures are sampled through sRGB formats, and the result is encoded back to sRGB here, so the
// framebuffer holds sRGB values without relying on an sRGB-capable default framebuffer (which
// GLES contexts do not promise).
#include "engine/backends/gl/GlShaderSource.h"

namespace knead::glsl {

// Supplies the GLSL for four passes: lit or unlit meshes, shadow-map depth, particles and UI
// quads, each as a vertex and fragment pair. No text has a #version line, so whoever compiles them
// must put one ahead, along with the variant's defines. Both mesh stages need the same NORMALMAP,
// TEXTURED and SHADOWS defines, because their varyings exist only under those. The shadow pair
// fills the depth map that the mesh fragment stage compares against. There vShadowPos is used
// without dividing by w, so uShadowMatrix must leave w at 1 and map the lit box to 0..1.
const char* const kMeshVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec4 aTangent;
in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 uMainTexST;
out vec3 vWorldPos;
out vec3 vNormal;
#ifdef NORMALMAP
out vec4 vTangent;
#endif
#if defined(TEXTURED) || defined(NORMALMAP)
out vec2 vUv;
#endif
#ifdef SHADOWS
out vec3 vShadowPos;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = mat3(uNormalMatrix) * aNormal;
#ifdef NORMALMAP
    vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
#endif
#if defined(TEXTURED) || defined(NORMALMAP)
    vUv = aUv * uMainTexST.xy + uMainTexST.zw;
#endif
#ifdef SHADOWS
    vShadowPos = (uShadowMatrix * world).xyz;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
#ifdef NORMALMAP
in vec4 vTangent;
#endif
#if defined(TEXTURED) || defined(NORMALMAP)
in vec2 vUv;
#endif
#ifdef SHADOWS
in vec3 vShadowPos;
#endif
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uBumpMap;
uniform float uBumpScale;
uniform vec4 uColor2;
uniform float uBlend;
uniform float uGlossiness;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;

vec3 LinearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

// Bright light rolls off toward white instead of clipping each channel hard, so pastel hues
// keep their colour on the lit side.
vec3 SoftClip(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, vec3(0.8)) + over / (1.0 + over * 5.0);
}

float ShadowFactor(vec3 n) {
#ifdef SHADOWS
    vec3 p = vShadowPos;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, uLightDir), 0.0, 1.0);
    float bias = 0.0015 + 0.004 * slope;
    // Four hardware-filtered taps on a rotated grid: a soft edge about three texels wide.
    vec2 t = uShadowTexel;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.6, -1.4) * t, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(1.4, -0.6) * t, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(-1.4, 0.6) * t, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.6, 1.4) * t, p.z - bias));
    return mix(1.0, s * 0.25, uShadowStrength);
#else
    return 1.0;
#endif
}

void main() {
#ifdef TEXTURED
    vec4 tex = texture(uMainTex, vUv);
#else
    // No picture: the white one it would sample.
    vec4 tex = vec4(1.0);
#endif
    vec4 albedo = uColor * tex;
    float gloss = uGlossiness;
#ifdef DOUGH
    float blend = clamp(uBlend, 0.0, 1.0);
    // Crust: the dough's own picture tinted by Color_2, a little darker where the picture is.
    vec3 crust = uColor2.rgb * mix(vec3(1.0), tex.rgb, 0.5);
    albedo.rgb = mix(albedo.rgb, crust, blend);
    gloss = mix(min(gloss, 0.08), max(gloss, 0.3), blend);
#endif
#ifdef UNLIT
    fragColor = vec4(LinearToSrgb(albedo.rgb), albedo.a);
#else
    vec3 n = normalize(vNormal);
#ifdef NORMALMAP
    vec3 t = vTangent.xyz - n * dot(n, vTangent.xyz);
    if (dot(t, t) > 1e-8) {
        t = normalize(t);
        vec3 b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
        vec3 m = texture(uBumpMap, vUv).xyz * 2.0 - 1.0;
        m.xy *= uBumpScale;
        n = normalize(t * m.x + b * m.y + n * m.z);
    }
#endif
    vec3 l = uLightDir;
    vec3 v = normalize(uCameraPos - vWorldPos);
    float ndl = dot(n, l);
    // Wrapped diffuse keeps the terminator soft, as the rounded look wants.
    float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    float shadow = ShadowFactor(n);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float power = mix(8.0, 96.0, clamp(gloss, 0.0, 1.0));
    float spec = pow(max(dot(n, h), 0.0), power) * gloss * 0.6 * step(0.0, ndl);
    vec3 lit = albedo.rgb * (ambient + uLightColor * diffuse * shadow) + uLightColor * spec * shadow;
    fragColor = vec4(LinearToSrgb(SoftClip(lit)), albedo.a);
#endif
}
)";

const char* const kShadowVertex = R"(
in vec3 aPosition;
// One model matrix per instance: casters of one mesh are drawn in one instanced call.
uniform mat4 uModels[32];
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModels[gl_InstanceID] * vec4(aPosition, 1.0)); }
)";

// Empty because the depth write needs no shader code. No texture is sampled, so a caster's
// transparent texels still cast a solid shadow.
const char* const kShadowFragment = R"(
void main() {}
)";

// There is no model matrix: positions arrive in world space, with each quad's corners already
// turned to the camera.
const char* const kParticleVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// With uRound at 1, alpha stays full out to d = 0.45, is half at 0.725 and zero from 1.0, so the
// quad's corners (d about 1.41) vanish; this needs UVs spanning 0..1. At 0 the picture's alpha is
// kept. Discarding drops fragments too faint to show before they touch the framebuffer.
const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uTint;
uniform float uRound;
void main() {
    vec4 c = vColor * uTint * texture(uMainTex, vUv);
    // Without a picture a particle is a soft round puff.
    float d = length(vUv * 2.0 - 1.0);
    c.a *= mix(1.0, 1.0 - smoothstep(0.45, 1.0, d), uRound);
    if (c.a <= 0.003) discard;
    fragColor = c;
}
)";

const char* const kUiVertex = R"(
in vec3 aPosition;  // x, y and the layer of the picture array the quad samples
in vec2 aUv;
in vec4 aColor;
in float aKind;  // 0 the call's picture, 1 regular glyph, 2 bold glyph, 3 plain colour, 4 + s array slot s
uniform mat4 uProjection;
uniform vec2 uGlyphUvScale;  // 1 / atlas side of the regular and the bold face (texel coordinates)
out vec2 vUv;
out vec4 vColor;
flat out float vKind;
flat out float vLayer;
void main() {
    vUv = aUv * (aKind == 1.0 ? uGlyphUvScale.x : aKind == 2.0 ? uGlyphUvScale.y : 1.0);
    vColor = aColor;
    vKind = aKind;
    vLayer = aPosition.z;
    gl_Position = uProjection * vec4(aPosition.xy, 0.0, 1.0);
}
)";

// Every kind of UI quad in one draw. Each fragment samples only what its kind reads. The kind
// is flat, the same over a whole triangle, and the pixels a GPU shades together for
// derivatives belong to one triangle: every branch is taken alike by all of them, so the
// implicit mip level is defined as without branches.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in float vKind;
flat in float vLayer;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform sampler2D uRegularGlyphs;
uniform sampler2D uBoldGlyphs;
uniform highp sampler2DArray uPictures0;
uniform highp sampler2DArray uPictures1;
uniform highp sampler2DArray uPictures2;
uniform highp sampler2DArray uPictures3;
void main() {
    vec4 t = vec4(1.0);
    if (vKind < 0.5) t = texture(uMainTex, vUv);
    else if (vKind < 1.5) t = vec4(1.0, 1.0, 1.0, texture(uRegularGlyphs, vUv).r);
    else if (vKind < 2.5) t = vec4(1.0, 1.0, 1.0, texture(uBoldGlyphs, vUv).r);
    else if (vKind > 3.5) {
        vec3 p = vec3(vUv, vLayer);
        int slot = int(vKind + 0.5) - 4;
        if (slot == 0) t = texture(uPictures0, p);
        else if (slot == 1) t = texture(uPictures1, p);
        else if (slot == 2) t = texture(uPictures2, p);
        else t = texture(uPictures3, p);
    }
    fragColor = vColor * t;
}
)";

}  // namespace knead::glsl

// Shader compilation and uniform lookup.
#include "engine/backends/gl/GlProgram.h"

namespace knead {

namespace {

// Builds GL programs from source text and sets their uniforms by name. Build joins the version
// header, the defines and the source in that order, because `#version` must come first, then
// compiles each stage through Compile, which returns 0 and fills `error` on failure. The new
// program replaces the old one only after it has linked, so a failed Build leaves the previous
// program in place. The setters find their slot through Location and write to the program
// currently in use, so Use must come before them.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(shader, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

std::string GlProgram::Header(bool gles, bool fragment) {
    if (!gles) return "#version 330 core\n";
    // GLES needs explicit precision; highp floats are required in ES 3.0 fragment shaders.
    std::string h = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // GLSL ES gives shadow samplers no default precision, so a fragment shader declaring one would
    // not compile without this.
    if (fragment) h += "precision highp sampler2DShadow;\n";
    return h;
}

bool GlProgram::Build(bool gles, const char* vertexSource, const char* fragmentSource,
                      const std::vector<std::string>& defines, std::string& error) {
    std::string defs;
    for (const std::string& d : defines) defs += "#define " + d + " 1\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, Header(gles, false) + defs + vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Header(gles, true) + defs + fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute slots are fixed so every mesh's vertex layout fits every program.
    glBindAttribLocation(program, 0, "aPosition");
    glBindAttribLocation(program, 1, "aNormal");
    glBindAttribLocation(program, 2, "aTangent");
    glBindAttribLocation(program, 3, "aUv");
    glBindAttribLocation(program, 4, "aColor");
    glBindAttribLocation(program, 5, "aKind");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(program, len, nullptr, log.data());
        error = std::string("link: ") + log.c_str();
        glDeleteProgram(program);
        return false;
    }
    if (program_) glDeleteProgram(program_);
    program_ = program;
    locations_.clear();
    return true;
}

// Misses are cached too, as -1, so an unused uniform costs the driver one query per build.
GLint GlProgram::Location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(program_, name);
    locations_.emplace(name, loc);
    return loc;
}

void GlProgram::SetInt(const char* name, int v) {
    GLint l = Location(name);
    if (l >= 0) glUniform1i(l, v);
}

void GlProgram::SetFloat(const char* name, float v) {
    GLint l = Location(name);
    if (l >= 0) glUniform1f(l, v);
}

void GlProgram::SetVec2(const char* name, Vec2 v) {
    GLint l = Location(name);
    if (l >= 0) glUniform2f(l, v.x, v.y);
}

void GlProgram::SetVec3(const char* name, Vec3 v) {
    GLint l = Location(name);
    if (l >= 0) glUniform3f(l, v.x, v.y, v.z);
}

void GlProgram::SetVec4(const char* name, float x, float y, float z, float w) {
    GLint l = Location(name);
    if (l >= 0) glUniform4f(l, x, y, z, w);
}

void GlProgram::SetMat4(const char* name, const Mat4& m) {
    GLint l = Location(name);
    // Passed untransposed, so the 16 floats must be in column order.
    if (l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m.m);
}

void GlProgram::SetMat4Array(const char* name, const Mat4* m, int count) {
    static_assert(sizeof(Mat4) == 16 * sizeof(float), "matrices are sent as they lie in memory");
    GLint l = Location(name);
    if (l >= 0 && count > 0) glUniformMatrix4fv(l, count, GL_FALSE, m[0].m);
}

}  // namespace knead

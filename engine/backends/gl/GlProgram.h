// A linked GL shader program built from one vertex and one fragment source, with the `#version`
// line (desktop GL 3.3 core or GLES 3.0) and feature defines put in front at run time.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"

namespace knead {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the compiler's log in `error`. `defines` become
    // "#define NAME 1" lines after the version header.
    bool Build(bool gles, const char* vertexSource, const char* fragmentSource,
               const std::vector<std::string>& defines, std::string& error);
    bool IsValid() const { return program_ != 0; }
    GLuint Id() const { return program_; }
    void Use() const { glUseProgram(program_); }

    // -1 for a uniform the program does not use (the setters then do nothing).
    GLint Location(const char* name);
    void SetInt(const char* name, int v);
    void SetFloat(const char* name, float v);
    void SetVec2(const char* name, Vec2 v);
    void SetVec3(const char* name, Vec3 v);
    void SetVec4(const char* name, float x, float y, float z, float w);
    void SetColor(const char* name, Color c) { SetVec4(name, c.r, c.g, c.b, c.a); }
    void SetMat4(const char* name, const Mat4& m);
    // An array uniform's first `count` elements.
    void SetMat4Array(const char* name, const Mat4* m, int count);

    // The header every shader starts with for this context.
    static std::string Header(bool gles, bool fragment);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace knead

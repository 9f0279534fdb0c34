// The vertex format meshes are uploaded in: position and texture coordinates as floats, normal
// and tangent as normalised signed bytes, each attribute set up with the type, size and
// normalisation it is stored in, and the stored values the mesh's own within one byte step.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/backends/gl/GlRenderer.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

class MeshVertexFormatTest : public FrontEndTest {};

TEST_F(MeshVertexFormatTest, AttributesKeepTheirTypesAndValues) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0.125f, -2.5f, 7.0f}, {1, 0, 0}, {0, 1, 0}};
    mesh->normals = {Vec3(0.3f, 0.4f, -0.866f).Normalized(), {0, 0, -1}, {-1, 0, 0}};
    mesh->tangents = {{0.6f, 0.8f, 0, -1}, {1, 0, 0, 1}, {0, 0, 1, -1}};
    mesh->uvs = {{3.75f, -1.5f}, {0, 0}, {1, 1}};  // tiling coordinates outside 0..1 too
    mesh->subMeshes = {{0, 1, 2}};
    mesh->materialNames = {""};

    GlMeshCache& cache = frontEnd->Renderer().Scene().Meshes();
    const GlMeshBuffers* b = cache.Static(mesh);
    ASSERT_NE(b, nullptr);
    glBindVertexArray(b->vao);

    struct Attribute {
        const char* what;
        GLuint index;
        GLint size;
        GLenum type;
        GLint normalized;
    };
    const Attribute attributes[] = {
        {"position", 0, 3, GL_FLOAT, GL_FALSE},
        {"normal", 1, 3, GL_BYTE, GL_TRUE},
        {"tangent", 2, 4, GL_BYTE, GL_TRUE},
        {"uv", 3, 2, GL_FLOAT, GL_FALSE},
    };
    GLint stride = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    ASSERT_GT(stride, 0);
    EXPECT_EQ(b->vertexBytes, int64_t(stride) * 3);
    std::vector<GLint> offsets;
    for (const Attribute& a : attributes) {
        SCOPED_TRACE(a.what);
        GLint enabled = 0, size = 0, type = 0, normalized = -1, attrStride = 0;
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attrStride);
        void* offset = nullptr;
        glGetVertexAttribPointerv(a.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(enabled, GL_TRUE);
        EXPECT_EQ(size, a.size);
        EXPECT_EQ(static_cast<GLenum>(type), a.type);
        EXPECT_EQ(normalized, a.normalized);
        EXPECT_EQ(attrStride, stride);
        offsets.push_back(static_cast<GLint>(reinterpret_cast<intptr_t>(offset)));
    }

    // What the buffer holds, read back and decoded as the attributes say.
    glBindBuffer(GL_ARRAY_BUFFER, b->vbo);
    const auto* data = static_cast<const uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, stride * 3, GL_MAP_READ_BIT));
    ASSERT_NE(data, nullptr);
    for (size_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const uint8_t* at = data + v * static_cast<size_t>(stride);
        float f[3];
        std::memcpy(f, at + offsets[0], sizeof f);
        EXPECT_EQ(f[0], mesh->positions[v].x);
        EXPECT_EQ(f[1], mesh->positions[v].y);
        EXPECT_EQ(f[2], mesh->positions[v].z);
        int8_t n[4], t[4];
        std::memcpy(n, at + offsets[1], 3);
        std::memcpy(t, at + offsets[2], 4);
        const Vec4& tw = mesh->tangents[v];
        const float tangent[3] = {tw.x, tw.y, tw.z};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(n[k] / 127.0f, mesh->normals[v][k], 0.5f / 127 + 1e-6f);
            EXPECT_NEAR(t[k] / 127.0f, tangent[k], 0.5f / 127 + 1e-6f);
        }
        EXPECT_EQ(t[3] / 127.0f, mesh->tangents[v].w);
        std::memcpy(f, at + offsets[3], 2 * sizeof(float));
        EXPECT_EQ(f[0], mesh->uvs[v].x);
        EXPECT_EQ(f[1], mesh->uvs[v].y);
    }
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

}  // namespace
}  // namespace knead::platformtest

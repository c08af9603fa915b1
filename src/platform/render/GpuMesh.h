#pragma once
// GPU-side resources: a compiled shader program and an uploaded mesh. Both need a current
// OpenGL ES context for their whole life.
#include "platform/core/AssetError.h"
#include "platform/render/MeshData.h"

#include <GLES3/gl3.h>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace skirmish::platform {

class ShaderProgram {
public:
    // Compiles and links, or says which stage failed and why.
    static Expected<ShaderProgram> Build(const char* vertexSource, const char* fragmentSource);
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint Id() const { return m_program; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(m_program, name); }

private:
    GLuint m_program = 0;
};

// What each copy of an instanced mesh carries.
struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 tint{1.0f};
};

class GpuMesh {
public:
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Draw() const;
    // Draws `count` copies, each with its own model matrix and tint read from `instances`
    // (InstanceData records, attribute locations 3 to 7).
    void DrawInstanced(GLuint instances, GLsizei count) const;
    GLsizei IndexCount() const { return m_indexCount; }

private:
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_ibo = 0;
    GLsizei m_indexCount = 0;
};

}  // namespace skirmish::platform

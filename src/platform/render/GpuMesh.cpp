/*
 * Wraps two kinds of OpenGL ES object in owning C++ types. Building a program compiles both
 * stages, links them and returns either the finished program or an error text; the shader objects
 * are only needed up to the link. A mesh uploads its vertices and indices once and records the
 * layout in a vertex array, so drawing needs little more than binding that array. Instanced
 * drawing adds per-copy attributes from a buffer the caller supplies.
 */
#include "platform/render/GpuMesh.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace skirmish::platform {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The length GL reports includes the terminating NUL and is 0 when there is no log. Keeping at
    // least one zeroed char makes the buffer a valid empty string in that case too.
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

// Returns a shader the caller must delete, or 0 with `error` filled in. On success `error` is left
// untouched. The log has to be read before the failed shader is deleted.
GLuint Compile(GLenum stage, const char* source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error =
            (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Expected<ShaderProgram> ShaderProgram::Build(const char* vertexSource, const char* fragmentSource) {
    std::string error;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return AssetError{"", "", error};
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        // The vertex shader has already compiled by now, so it must be released by hand on this
        // path.
        glDeleteShader(vs);
        return AssetError{"", "", error};
    }
    ShaderProgram program;
    program.m_program = glCreateProgram();
    glAttachShader(program.m_program, vs);
    glAttachShader(program.m_program, fs);
    glLinkProgram(program.m_program);
    // Deleting an attached shader only marks it: GL frees it once the program that holds it is
    // deleted. The shaders therefore need no cleanup later, whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.m_program, GL_LINK_STATUS, &ok);
    // The message is built while `program` is still alive; its destructor then deletes the failed
    // GL program.
    if (ok != GL_TRUE) return AssetError{"", "", "link: " + InfoLog(program.m_program, true)};
    return program;
}

ShaderProgram::~ShaderProgram() {
    if (m_program) glDeleteProgram(m_program);
}

// The source is left with 0, which its destructor skips, so a program has one owner and is deleted
// once.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept : m_program(std::exchange(other.m_program, 0)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        if (m_program) glDeleteProgram(m_program);
        m_program = std::exchange(other.m_program, 0);
    }
    return *this;
}

GpuMesh::GpuMesh(const MeshData& data) : m_indexCount(static_cast<GLsizei>(data.indices.size())) {
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    // The vertex array must be bound first: it records the index buffer binding, and each
    // glVertexAttribPointer call below captures whichever GL_ARRAY_BUFFER is bound at that moment.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Locations 0, 1 and 2 are position, normal and colour; a vertex shader used with this mesh
    // has to declare the same ones. The offsets come from Vertex itself, so reordering its fields
    // is harmless, but changing their types is not.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    // Unbinding keeps a later index buffer bind from replacing the one recorded in this mesh.
    glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &m_ibo);
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
}

void GpuMesh::Draw() const {
    glBindVertexArray(m_vao);
    // With an index buffer bound, the null pointer means byte offset 0 in it. GL_UNSIGNED_INT
    // matches the std::uint32_t size used in the upload.
    glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
}

// Points the instance attributes at `instances` on each call, since the buffer may differ from one
// call to the next. `count` must not exceed the InstanceData records it holds.
void GpuMesh::DrawInstanced(GLuint instances, GLsizei count) const {
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    // The matrix takes four attribute slots, one column each.
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(3 + column);
        // Column 2, for example, goes to location 5 and starts 2 * 16 = 32 bytes into the matrix.
        glVertexAttribPointer(
            3 + column, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(offsetof(InstanceData, model) + column * sizeof(glm::vec4)));
        // A divisor of 1 advances the attribute once per copy instead of once per vertex.
        glVertexAttribDivisor(3 + column, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(InstanceData, tint)));
    glVertexAttribDivisor(7, 1);
    glDrawElementsInstanced(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace skirmish::platform

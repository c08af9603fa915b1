#include "platform/render/Renderer.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Hud.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Shaders.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/render/Window.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

int Millimetres(float metres) {
    return static_cast<int>(std::lround(metres * 1000.0f));
}

}  // namespace

Renderer::Renderer(Runtime& runtime, Window& window) : m_runtime(runtime), m_window(window) {
    m_window.MakeCurrent();
    auto program = ShaderProgram::Build(shaders::kLitVertex, shaders::kLitFragment);
    if (!program) {
        LogError("The world shader does not build, nothing will be drawn: {}", program.Error().message);
        return;
    }
    m_program = std::move(program.Value());
    const GLuint id = m_program.Id();
    m_uniforms = {glGetUniformLocation(id, "uModel"),        glGetUniformLocation(id, "uViewProj"),
                  glGetUniformLocation(id, "uNormalMatrix"), glGetUniformLocation(id, "uCameraPos"),
                  glGetUniformLocation(id, "uColor"),        glGetUniformLocation(id, "uLightDir"),
                  glGetUniformLocation(id, "uLightColor"),   glGetUniformLocation(id, "uAmbient"),
                  glGetUniformLocation(id, "uFogMode"),      glGetUniformLocation(id, "uFogColor"),
                  glGetUniformLocation(id, "uFogParams")};
    auto sky = ShaderProgram::Build(shaders::kSkyVertex, shaders::kSkyFragment);
    if (sky) {
        m_skyProgram = std::move(sky.Value());
        glGenVertexArrays(1, &m_skyVao);
    } else {
        LogError("The sky shader does not build, skies are flat: {}", sky.Error().message);
    }
    m_box = std::make_unique<GpuMesh>(MakeBox(glm::vec3(1.0f)));
    m_sphere = std::make_unique<GpuMesh>(MakeSphere(0.5f));
    m_plane = std::make_unique<GpuMesh>(MakePlane(1.0f, 1.0f));
    m_hud = Hud::Create(runtime, window);
}

Renderer::~Renderer() {
    // GL objects go while the context is still current.
    m_window.MakeCurrent();
    m_hud.reset();
    if (m_skyVao) glDeleteVertexArrays(1, &m_skyVao);
}

Renderer* Renderer::Find(Runtime& runtime) {
    return runtime.FindSystem<Renderer>();
}

void Renderer::OnStage(TickStage stage, float) {
    if (stage != TickStage::Render) return;
    RenderFrame();
    if (m_present) m_window.Present();
}

Camera* Renderer::CurrentCamera() const {
    return m_current ? m_current : Camera::Main(m_runtime);
}

void Renderer::RenderFrame() {
    m_window.MakeCurrent();
    const int width = m_window.DrawableWidth();
    const int height = m_window.DrawableHeight();
    Screen& screen = Screen::Of(m_runtime);
    screen.SetSize(width, height);
    if (m_window.PointWidth() > 0 && m_window.PointHeight() > 0) {
        screen.SetPointScale({static_cast<float>(width) / static_cast<float>(m_window.PointWidth()),
                              static_cast<float>(height) / static_cast<float>(m_window.PointHeight())});
    }
    m_building = FrameStats{};
    glViewport(0, 0, width, height);
    RenderRegistry& registry = RenderRegistry::Of(m_runtime);
    const RenderSettings* settings = registry.settings.empty() ? nullptr : registry.settings.front();
    const std::vector<Camera*> cameras = Camera::AllByDepth(m_runtime);
    if (cameras.empty() || !Ready()) {
        // Nothing looks at the world: an even background under the HUD, not last frame's garbage.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (Ready()) {
        for (Camera* camera : cameras) {
            m_current = camera;
            DrawCamera(*camera, settings, width, height);
            ++m_building.cameras;
        }
    }
    m_current = nullptr;
    DropStaleTerrains();
    if (m_hud) m_hud->Draw(width, height);
    m_stats = m_building;
}

void Renderer::DrawCamera(Camera& camera, const RenderSettings* settings, int width, int height) {
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    switch (camera.clearFlags) {
        case CameraClear::Skybox: {
            const glm::vec4 sky = settings ? settings->skyColor : camera.backgroundColor;
            glClearColor(sky.r, sky.g, sky.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawSky(camera, settings, aspect);
            break;
        }
        case CameraClear::SolidColor:
            glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                         camera.backgroundColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our triangles wind clockwise seen from outside (left-handed world).
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glUseProgram(m_program.Id());

    const glm::mat4 viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
    glUniformMatrix4fv(m_uniforms.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 eye = camera.GetTransform().Position();
    glUniform3fv(m_uniforms.cameraPos, 1, glm::value_ptr(eye));

    RenderRegistry& registry = RenderRegistry::Of(m_runtime);
    glm::vec3 lightDir(0.3f, -1.0f, 0.4f), lightColor(0.0f);
    if (!registry.lights.empty()) {
        const DirectionalLight& light = *registry.lights.front();
        lightDir = light.GetTransform().Forward();
        lightColor = light.color * light.intensity;
    }
    lightDir = glm::normalize(lightDir);
    glUniform3fv(m_uniforms.lightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(m_uniforms.lightColor, 1, glm::value_ptr(lightColor));
    const glm::vec3 ambient = settings ? settings->ambientColor : glm::vec3(0.6f);
    glUniform3fv(m_uniforms.ambient, 1, glm::value_ptr(ambient));
    const int fogMode = settings ? static_cast<int>(settings->fogMode) : 0;
    glUniform1i(m_uniforms.fogMode, fogMode);
    if (settings) {
        glUniform3fv(m_uniforms.fogColor, 1, glm::value_ptr(settings->fogColor));
        glUniform3f(m_uniforms.fogParams, settings->fogStart, settings->fogEnd, settings->fogDensity);
    }

    for (TerrainRenderer* terrain : registry.terrains) {
        if (!camera.Sees(terrain->Object().Layer()) || !terrain->Heights().Valid()) continue;
        TerrainMesh& cached = m_terrains[terrain];
        if (!cached.mesh || cached.revision != terrain->Revision()) {
            cached.mesh = std::make_unique<GpuMesh>(MakeTerrain(terrain->Heights()));
            cached.revision = terrain->Revision();
        }
        DrawMesh(*cached.mesh, terrain->GetTransform().LocalToWorld(), glm::vec4(1.0f));
    }
    // Opaque shapes first, then see-through ones blended over them.
    for (int pass = 0; pass < 2; ++pass) {
        const bool transparentPass = pass == 1;
        if (transparentPass) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        for (MeshRenderer* renderer : registry.meshes) {
            if (!camera.Sees(renderer->Object().Layer())) continue;
            glm::vec4 color = renderer->color;
            if (renderer->team > 0 && settings &&
                renderer->team < static_cast<int>(settings->teamColors.size())) {
                color = settings->teamColors[static_cast<std::size_t>(renderer->team)];
            }
            if ((color.a < 0.999f) != transparentPass) continue;
            glm::mat4 local(1.0f);
            const GpuMesh* mesh = MeshFor(*renderer, local);
            if (!mesh) continue;
            const glm::mat4 model = renderer->GetTransform().LocalToWorld() *
                                    glm::translate(glm::mat4(1.0f), renderer->center) * local;
            DrawMesh(*mesh, model, color);
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::DrawSky(const Camera& camera, const RenderSettings* settings, float aspect) {
    if (!m_skyProgram.Id()) return;
    const glm::vec3 zenith = settings ? glm::vec3(settings->skyColor) : glm::vec3(camera.backgroundColor);
    // The horizon melts into the fog, so far terrain and sky meet without a seam.
    const glm::vec3 horizon = settings && settings->fogMode != FogMode::Off
                                  ? settings->fogColor
                                  : glm::mix(zenith, glm::vec3(1.0f), 0.35f);
    // Rotation only: the sky is infinitely far away.
    const glm::mat4 view = glm::mat4(glm::mat3(camera.ViewMatrix()));
    const glm::mat4 inverse = glm::inverse(camera.ProjectionMatrix(aspect) * view);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(m_skyProgram.Id());
    glUniformMatrix4fv(m_skyProgram.Uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(m_skyProgram.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(m_skyProgram.Uniform("uZenith"), 1, glm::value_ptr(zenith));
    glBindVertexArray(m_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_building.drawCalls;
    ++m_building.triangles;
}

void Renderer::DrawMesh(const GpuMesh& mesh, const glm::mat4& model, const glm::vec4& color) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(m_uniforms.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(m_uniforms.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(m_uniforms.color, 1, glm::value_ptr(color));
    mesh.Draw();
    ++m_building.drawCalls;
    m_building.triangles += mesh.IndexCount() / 3;
}

const GpuMesh* Renderer::MeshFor(const MeshRenderer& renderer, glm::mat4& localScale) {
    const glm::vec3 size = glm::max(renderer.size, glm::vec3(0.0f));
    switch (renderer.shape) {
        case MeshShape::Box:
            localScale = glm::scale(glm::mat4(1.0f), size);
            return m_box.get();
        case MeshShape::Sphere:
            localScale = glm::scale(glm::mat4(1.0f), glm::vec3(size.x));
            return m_sphere.get();
        case MeshShape::Plane:
            localScale = glm::scale(glm::mat4(1.0f), glm::vec3(size.x, 1.0f, size.z));
            return m_plane.get();
        case MeshShape::Capsule: {
            // Caps must stay round, so each proportion gets its own mesh.
            const auto key = std::pair{Millimetres(size.x * 0.5f), Millimetres(std::max(size.y, size.x))};
            auto& mesh = m_capsules[key];
            if (!mesh) mesh = std::make_unique<GpuMesh>(MakeCapsule(size.x * 0.5f, std::max(size.y, size.x)));
            return mesh.get();
        }
        case MeshShape::Custom: {
            const auto& data = renderer.Mesh();
            if (!data || data->indices.empty()) return nullptr;
            auto& entry = m_custom[data.get()];
            if (!entry.second || entry.first.expired()) {
                entry.first = data;
                entry.second = std::make_unique<GpuMesh>(*data);
            }
            return entry.second.get();
        }
    }
    return nullptr;
}

void Renderer::DropStaleTerrains() {
    const auto& live = RenderRegistry::Of(m_runtime).terrains;
    std::erase_if(m_terrains, [&](const auto& entry) {
        return std::find(live.begin(), live.end(), static_cast<const TerrainRenderer*>(entry.first)) ==
               live.end();
    });
    std::erase_if(m_custom, [](const auto& entry) { return entry.second.first.expired(); });
}

RgbaImage Renderer::ReadPixels() const {
    m_window.MakeCurrent();
    RgbaImage image;
    image.width = m_window.DrawableWidth();
    image.height = m_window.DrawableHeight();
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows start at the bottom; pictures start at the top.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height / 2; ++y) {
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * row));
    }
    return image;
}

}  // namespace skirmish::platform

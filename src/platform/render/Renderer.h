#pragma once
// Draws the runtime's scene into its window at the end of each frame: the sun's shadow map,
// then every live camera in depth order (sky, terrain and shapes with their surfaces, then the
// effects), then the HUD over everything.
#include "platform/core/RuntimeSystem.h"
#include "platform/render/EffectsPass.h"
#include "platform/render/GpuMesh.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/ShadowMap.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace skirmish::platform {

class Camera;
class Hud;
class MeshRenderer;
class RenderSettings;
class TerrainRenderer;
class Runtime;
class Window;

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    std::int64_t triangles = 0;
    int shadowCasters = 0;  // shapes drawn into the sun's shadow map
    int effectCards = 0;    // particles, streak segments and marks
};

class Renderer : public RuntimeSystem {
public:
    Renderer(Runtime& runtime, Window& window);
    ~Renderer() override;

    // The renderer of a runtime that has a window; none when headless.
    static Renderer* Find(Runtime& runtime);

    void OnStage(TickStage stage, float dt) override;
    // Draws one frame now (the Render stage calls it, then presents).
    void RenderFrame();
    // Tests and screenshots read the frame before it is presented.
    void SetPresentEachFrame(bool present) { m_present = present; }
    RgbaImage ReadPixels() const;

    // The camera being drawn, or the main camera outside drawing.
    Camera* CurrentCamera() const;
    const FrameStats& LastFrame() const { return m_stats; }
    Window& GetWindow() const { return m_window; }
    Hud* GetHud() const { return m_hud.get(); }
    bool Ready() const { return m_program.Id() != 0; }
    bool ShadowsReady() const { return m_shadow.Ready() && m_depthProgram.Id() != 0; }

private:
    struct Uniforms {
        GLint viewProj, cameraPos, lightDir, lightColor, ambient, groundColor, fogMode, fogColor, fogParams,
            material, shadowOn, shadowViewProj, textures, shadowMap;
    };
    struct Sun {
        glm::vec3 direction{0.3f, -1.0f, 0.4f};  // the way the light travels
        glm::vec3 color{0.0f};
    };
    // A shape as drawn this frame: its mesh, its surface, where it is and its colour after
    // team colours.
    struct DrawItem {
        const GpuMesh* mesh;
        int material;
        InstanceData instance;
    };

    Sun CurrentSun() const;
    void DrawShadowMap(const Sun& sun);
    void DrawCamera(Camera& camera, const RenderSettings* settings, const Sun& sun, int width, int height);
    void SetSceneUniforms(const Camera& camera, const RenderSettings* settings, const Sun& sun, float aspect);
    void DrawSky(const Camera& camera, const RenderSettings* settings, const Sun& sun, float aspect);
    // Sorts the items by mesh and material and draws each run as one instanced call; `lit`
    // sets the world shader's material for each run (the depth pass has none).
    void DrawBatches(std::vector<DrawItem>& items, bool lit);
    const GpuMesh* MeshFor(const MeshRenderer& renderer, glm::mat4& localScale);
    const GpuMesh* TerrainMeshFor(const TerrainRenderer& terrain);
    std::optional<DrawItem> ItemFor(const MeshRenderer& renderer, const RenderSettings* settings);
    void CreateSurfaceTextures();
    void DropStaleTerrains();

    Runtime& m_runtime;
    Window& m_window;
    ShaderProgram m_program;
    ShaderProgram m_depthProgram;
    ShaderProgram m_skyProgram;
    ShadowMap m_shadow;
    glm::mat4 m_shadowViewProj{1.0f};
    bool m_shadowDrawn = false;
    GLuint m_surfaceTextures = 0;
    std::unique_ptr<EffectsPass> m_effects;
    EffectBatch m_effectBatch;
    GLuint m_instanceBuffer = 0;
    struct FrameShape {
        DrawItem item;
        const MeshRenderer* renderer;
        int layer;
    };
    std::vector<FrameShape> m_frameShapes;
    std::vector<DrawItem> m_batch;
    std::vector<InstanceData> m_instances;
    GLuint m_skyVao = 0;
    Uniforms m_uniforms{};
    bool m_present = true;
    Camera* m_current = nullptr;
    FrameStats m_stats;
    FrameStats m_building;
    std::unique_ptr<GpuMesh> m_box;
    std::unique_ptr<GpuMesh> m_sphere;
    std::unique_ptr<GpuMesh> m_smallSphere;
    std::unique_ptr<GpuMesh> m_plane;
    std::map<std::pair<int, int>, std::unique_ptr<GpuMesh>> m_capsules;  // by radius, height in mm
    std::map<const MeshData*, std::pair<std::weak_ptr<const MeshData>, std::unique_ptr<GpuMesh>>> m_custom;
    struct TerrainMesh {
        std::uint64_t revision = 0;
        std::unique_ptr<GpuMesh> mesh;
    };
    std::map<const void*, TerrainMesh> m_terrains;
    std::unique_ptr<Hud> m_hud;
};

}  // namespace skirmish::platform

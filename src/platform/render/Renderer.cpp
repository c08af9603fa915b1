/*
 * Turns the registered scene components into OpenGL draws once per Render stage. RenderFrame
 * resolves each mesh renderer into a draw item, fills the shadow map, draws the cameras and puts
 * the HUD on top. The shadow pass and the cameras share those items, the mesh caches and the
 * instance buffer, and both end in DrawBatches, which groups equal meshes. GL state carries over
 * from step to step, so each pass sets what it needs and the order of calls matters. If the world
 * program fails to build, Ready stays false and a frame is just cleared to black.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Decals.h"
#include "platform/render/Hud.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Shaders.h"
#include "platform/render/SurfaceTextures.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/render/Window.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

// A phone-sized map: 1024 texels over 80 m gives crisp shadows near the player.
constexpr int kShadowMapSize = 1024;
// Half of the 80 m above, so one texel covers about 8 cm (80 / 1024). It also decides how far
// ahead of the camera the map is centred.
constexpr float kShadowRadius = 40.0f;
// The lit shader's material number for terrain; shapes use their SurfaceMaterial.
constexpr int kTerrainMaterial = 1;
// Spheres and capsules thinner than this (metres) get a coarser mesh.
constexpr float kSmallShape = 0.6f;

// Rounds to whole millimetres so nearly equal float sizes give the same capsule key: 0.2499 m and
// 0.2501 m both become 250.
int Millimetres(float metres) {
    return static_cast<int>(std::lround(metres * 1000.0f));
}

}  // namespace

// A failed world shader ends construction early: mesh, effect and HUD pointers stay null and GL
// names stay 0, which Ready and the destructor's checks rely on. A failed sky or depth program
// costs just that feature.
Renderer::Renderer(Runtime& runtime, Window& window) : m_runtime(runtime), m_window(window) {
    m_window.MakeCurrent();
    auto program = ShaderProgram::Build(shaders::kLitVertex, shaders::kLitFragment);
    if (!program) {
        LogError("The world shader does not build, nothing will be drawn: {}", program.Error().message);
        return;
    }
    m_program = std::move(program.Value());
    const GLuint id = m_program.Id();
    // A name the linked program does not use yields -1, and GL silently ignores values set at -1,
    // so a misspelt uniform shows no error here.
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    // Filled by position: the names must follow the member order of Uniforms. Every member is a
    // GLint, so a swapped pair would still compile and send values to the wrong uniform.
    m_uniforms = {at("uViewProj"),  at("uCameraPos"),   at("uLightDir"), at("uLightColor"),
                  at("uAmbient"),   at("uGroundColor"), at("uFogMode"),  at("uFogColor"),
                  at("uFogParams"), at("uMaterial"),    at("uShadowOn"), at("uShadowViewProj"),
                  at("uTextures"),  at("uShadowMap")};
    glGenBuffers(1, &m_instanceBuffer);
    auto sky = ShaderProgram::Build(shaders::kSkyVertex, shaders::kSkyFragment);
    if (sky) {
        m_skyProgram = std::move(sky.Value());
        // This vertex array stays empty, because the sky's vertex shader works out its corners
        // from gl_VertexID.
        glGenVertexArrays(1, &m_skyVao);
    } else {
        LogError("The sky shader does not build, skies are flat: {}", sky.Error().message);
    }
    auto depth = ShaderProgram::Build(shaders::kDepthVertex, shaders::kDepthFragment);
    // The depth program is kept only when the map exists too, so ShadowsReady is true for both or
    // neither.
    if (depth && m_shadow.Create(kShadowMapSize)) {
        m_depthProgram = std::move(depth.Value());
    } else {
        LogWarning("No shadow map on this driver; the world is drawn without shadows");
    }
    CreateSurfaceTextures();
    m_effects = std::make_unique<EffectsPass>();
    // Shared shapes of unit size, which MeshFor stretches with a scale matrix. The spheres have
    // radius 0.5, so scaling by size.x makes size.x the diameter.
    m_box = std::make_unique<GpuMesh>(MakeBox(glm::vec3(1.0f)));
    m_sphere = std::make_unique<GpuMesh>(MakeSphere(0.5f));
    m_smallSphere = std::make_unique<GpuMesh>(MakeSphere(0.5f, 12, 8));
    m_plane = std::make_unique<GpuMesh>(MakePlane(1.0f, 1.0f));
    m_hud = Hud::Create(runtime, window);
}

// The raw GL names are freed by hand, and the zero checks cover a constructor that returned early.
// Members that hold meshes and programs are destroyed after this body, so they too depend on the
// context made current here.
Renderer::~Renderer() {
    // GL objects go while the context is still current.
    m_window.MakeCurrent();
    m_hud.reset();
    m_effects.reset();
    if (m_surfaceTextures) glDeleteTextures(1, &m_surfaceTextures);
    if (m_instanceBuffer) glDeleteBuffers(1, &m_instanceBuffer);
    if (m_skyVao) glDeleteVertexArrays(1, &m_skyVao);
}

// Packs one square picture per SurfaceLayer into a texture array. The order of the enum is a
// contract with the lit shader, which reads layers 0 to 2 for terrain and uMaterial + 1 for
// materials from 2 up, so material 3 samples layer 4.
void Renderer::CreateSurfaceTextures() {
    constexpr int kSize = 128;
    const int layers = static_cast<int>(SurfaceLayer::Count);
    std::vector<std::uint8_t> texels;
    texels.reserve(static_cast<std::size_t>(kSize * kSize * 4 * layers));
    for (int layer = 0; layer < layers; ++layer) {
        const RgbaImage image = MakeSurfaceTexture(static_cast<SurfaceLayer>(layer), kSize);
        texels.insert(texels.end(), image.rgba.begin(), image.rgba.end());
    }
    glGenTextures(1, &m_surfaceTextures);
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_surfaceTextures);
    // GL reads exactly kSize * kSize * 4 bytes for each layer, 65536 here, so every generated
    // picture must have that size or later layers shift.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kSize, kSize, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The shader takes coordinates from world positions, far outside 0 to 1, so the pictures must
    // repeat: at its factor of 0.5 a surface tiles every 2 m.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

Renderer* Renderer::Find(Runtime& runtime) {
    return runtime.FindSystem<Renderer>();
}

void Renderer::OnStage(TickStage stage, float) {
    if (stage != TickStage::Render) return;
    RenderFrame();
    if (m_present) m_window.Present();
}

// m_current is set only while RenderFrame loops over the cameras, so code called from within a
// camera's drawing gets that camera, and the HUD already gets the main one.
Camera* Renderer::CurrentCamera() const {
    return m_current ? m_current : Camera::Main(m_runtime);
}

void Renderer::RenderFrame() {
    m_window.MakeCurrent();
    const int width = m_window.DrawableWidth();
    const int height = m_window.DrawableHeight();
    Screen& screen = Screen::Of(m_runtime);
    screen.SetSize(width, height);
    // The check avoids dividing by zero for a window without a size. A drawable 2400 pixels wide
    // in a window 1200 points wide gives a scale of 2.
    if (m_window.PointWidth() > 0 && m_window.PointHeight() > 0) {
        screen.SetPointScale({static_cast<float>(width) / static_cast<float>(m_window.PointWidth()),
                              static_cast<float>(height) / static_cast<float>(m_window.PointHeight())});
    }
    // Counts gather in m_building and reach m_stats at the very end, so LastFrame returns the
    // previous complete frame while this one is being drawn.
    m_building = FrameStats{};
    RenderRegistry& registry = RenderRegistry::Of(m_runtime);
    // The first registered settings win and later ones are ignored. Null is a normal case that the
    // drawing steps replace with defaults.
    const RenderSettings* settings = registry.settings.empty() ? nullptr : registry.settings.front();
    const std::vector<Camera*> cameras = Camera::AllByDepth(m_runtime);
    const Sun sun = CurrentSun();
    // Where each shape is and how it looks, worked out once for the shadow map and every camera.
    m_frameShapes.clear();
    for (const MeshRenderer* renderer : registry.meshes) {
        if (!Ready()) break;
        if (const auto item = ItemFor(*renderer, settings))
            m_frameShapes.push_back({*item, renderer, renderer->Object().Layer()});
    }
    // DrawShadowMap can return early, so the flag is cleared first; otherwise the cameras would
    // shade with a shadow map from an older frame.
    m_shadowDrawn = false;
    if (Ready() && !cameras.empty()) DrawShadowMap(sun);
    // Set after the shadow pass, since the cameras need the window's full size whatever viewport
    // was in use before.
    glViewport(0, 0, width, height);
    if (cameras.empty() || !Ready()) {
        // Nothing looks at the world: an even background under the HUD, not last frame's garbage.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (Ready()) {
        for (Camera* camera : cameras) {
            m_current = camera;
            DrawCamera(*camera, settings, sun, width, height);
            ++m_building.cameras;
        }
    }
    m_current = nullptr;
    // Runs after the cameras because draw items hold raw pointers to the cached meshes; dropping
    // entries earlier could leave an item pointing at a destroyed mesh.
    DropStaleTerrains();
    if (m_hud) m_hud->Draw(width, height);
    m_stats = m_building;
}

// The first registered light is the sun. Without one the colour stays black, which also makes
// DrawShadowMap skip its work, while the default direction keeps the normalize below valid.
Renderer::Sun Renderer::CurrentSun() const {
    Sun sun;
    const RenderRegistry& registry = RenderRegistry::Of(m_runtime);
    if (!registry.lights.empty()) {
        const DirectionalLight& light = *registry.lights.front();
        sun.direction = light.GetTransform().Forward();
        sun.color = light.color * light.intensity;
    }
    sun.direction = glm::normalize(sun.direction);
    return sun;
}

// Returns nothing when the renderer has no mesh to draw. Team 0, negative teams and teams past the
// end of teamColors keep their own colour. The team colour multiplies all four channels, so its
// alpha can turn an opaque shape see-through.
std::optional<Renderer::DrawItem> Renderer::ItemFor(const MeshRenderer& renderer,
                                                    const RenderSettings* settings) {
    glm::vec4 color = renderer.color;
    if (renderer.team > 0 && settings && renderer.team < static_cast<int>(settings->teamColors.size()))
        color *= settings->teamColors[static_cast<std::size_t>(renderer.team)];
    glm::mat4 local(1.0f);
    const GpuMesh* mesh = MeshFor(renderer, local);
    if (!mesh) return std::nullopt;
    // Applied right to left: scale the mesh, shift it by center, then place it with the object's
    // transform. The shift is therefore not scaled by size: with size 2 and a center 1 up, a box
    // top at 0.5 goes to 1 and then to 2 in object space.
    const glm::mat4 model =
        renderer.GetTransform().LocalToWorld() * glm::translate(glm::mat4(1.0f), renderer.center) * local;
    return DrawItem{mesh, static_cast<int>(renderer.material), {model, color}};
}

// Builds the mesh on first use and again only when the terrain's revision differs, so height
// changes show up only if the revision moves with them. A rebuild destroys the mesh that earlier
// returned pointers refer to.
const GpuMesh* Renderer::TerrainMeshFor(const TerrainRenderer& terrain) {
    TerrainMesh& cached = m_terrains[&terrain];
    if (!cached.mesh || cached.revision != terrain.Revision()) {
        cached.mesh = std::make_unique<GpuMesh>(MakeTerrain(terrain.Heights()));
        cached.revision = terrain.Revision();
    }
    return cached.mesh.get();
}

// The sun's view of what the main camera looks at. Only the world casts: the weapon in hand,
// see-through and glowing shapes do not.
void Renderer::DrawShadowMap(const Sun& sun) {
    const Camera* main = Camera::Main(m_runtime);
    // Every early return leaves m_shadowDrawn false, and SetSceneUniforms then turns shadows off
    // in the shader. A black sun adds no light, so its shadows could not be seen.
    if (!ShadowsReady() || !main || sun.color == glm::vec3(0.0f)) return;
    const Transform& eye = main->GetTransform();
    // The centre lies 24 m ahead (40 * 0.6), as most of the map would be wasted behind the viewer
    // otherwise. Looking level, a 40 m radius reaches from 16 m behind to 64 m in front.
    const glm::vec3 focus = eye.Position() + eye.Forward() * (kShadowRadius * 0.6f);
    m_shadowViewProj = ShadowMap::Fit(sun.direction, focus, kShadowRadius, m_shadow.Size());
    m_shadow.Begin();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Both faces: thin shapes still cast, and the terrain seen from below shadows nothing wrong.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(m_depthProgram.Id());
    glUniformMatrix4fv(m_depthProgram.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(m_shadowViewProj));
    RenderRegistry& registry = RenderRegistry::Of(m_runtime);
    m_batch.clear();
    for (TerrainRenderer* terrain : registry.terrains) {
        if (!main->Sees(terrain->Object().Layer()) || !terrain->Heights().Valid()) continue;
        m_batch.push_back(
            {TerrainMeshFor(*terrain), 0, {terrain->GetTransform().LocalToWorld(), glm::vec4(1.0f)}});
    }
    for (const FrameShape& shape : m_frameShapes) {
        const MeshRenderer& renderer = *shape.renderer;
        // The alpha limit must match the one in DrawCamera, so that a shape casts a shadow only if
        // it is also drawn as opaque. Staying just below 1 lets small rounding errors still count
        // as opaque.
        if (!renderer.castShadows || renderer.material == SurfaceMaterial::Glow ||
            shape.layer == layers::Weapon || shape.layer == layers::UI || !main->Sees(shape.layer) ||
            shape.item.instance.tint.a < 0.999f)
            continue;
        // The depth pass has no materials, so all items get 0. Wooden and concrete boxes then sort
        // together and go out in one draw.
        m_batch.push_back({shape.item.mesh, 0, shape.item.instance});
    }
    m_building.shadowCasters += static_cast<int>(m_batch.size());
    DrawBatches(m_batch, false);
    // Returns to the window's framebuffer; without this the cameras would draw into the shadow
    // map.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_CULL_FACE);
    // Set only once the map is filled, because this is what allows the lit shader to sample it.
    m_shadowDrawn = true;
}

// glUniform calls write to the program in use, so glUseProgram has to come first. DrawCamera calls
// this after DrawSky, which switches to another program.
void Renderer::SetSceneUniforms(const Camera& camera, const RenderSettings* settings, const Sun& sun,
                                float aspect) {
    glUseProgram(m_program.Id());
    const glm::mat4 viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
    glUniformMatrix4fv(m_uniforms.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 eye = camera.GetTransform().Position();
    glUniform3fv(m_uniforms.cameraPos, 1, glm::value_ptr(eye));
    glUniform3fv(m_uniforms.lightDir, 1, glm::value_ptr(sun.direction));
    glUniform3fv(m_uniforms.lightColor, 1, glm::value_ptr(sun.color));
    const glm::vec3 ambient = settings ? settings->ambientColor : glm::vec3(0.6f);
    glUniform3fv(m_uniforms.ambient, 1, glm::value_ptr(ambient));
    // Without settings the light is even all round, as a bare test scene expects.
    const glm::vec3 ground = settings ? settings->groundColor : ambient;
    glUniform3fv(m_uniforms.groundColor, 1, glm::value_ptr(ground));
    // The enum's number goes straight to the shader: 1 fades between start and end, 2 uses
    // density, and other values give no fog. With start 50 and end 150, a point 100 m away is half
    // fog. Mode 0 never reads the colour or parameters, so they may stay unset without settings.
    const int fogMode = settings ? static_cast<int>(settings->fogMode) : 0;
    glUniform1i(m_uniforms.fogMode, fogMode);
    if (settings) {
        glUniform3fv(m_uniforms.fogColor, 1, glm::value_ptr(settings->fogColor));
        glUniform3f(m_uniforms.fogParams, settings->fogStart, settings->fogEnd, settings->fogDensity);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_surfaceTextures);
    glUniform1i(m_uniforms.textures, 0);
    // The two samplers differ in type, and GL rejects a draw when such samplers share a texture
    // unit. Both start at unit 0, so the shadow sampler must be moved to unit 1 even when shadows
    // are off.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_shadow.Texture());
    glUniform1i(m_uniforms.shadowMap, 1);
    // Makes unit 0 active again so that later texture binds do not replace the shadow map on unit
    // 1.
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(m_uniforms.shadowOn, m_shadowDrawn ? 1 : 0);
    glUniformMatrix4fv(m_uniforms.shadowViewProj, 1, GL_FALSE, glm::value_ptr(m_shadowViewProj));
}

// Clears as the camera asks, then draws sky, opaque items, see-through items and effects. The
// clear flags decide how much of an earlier camera's picture survives, since all cameras draw to
// the same full window.
void Renderer::DrawCamera(Camera& camera, const RenderSettings* settings, const Sun& sun, int width,
                          int height) {
    // A window with no height gets a square aspect instead of a division by zero; 1920 by 1080
    // gives about 1.78.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    switch (camera.clearFlags) {
        case CameraClear::Skybox: {
            // This flat colour is what remains visible when the sky program did not build, as
            // DrawSky then returns without drawing.
            const glm::vec4 sky = settings ? settings->skyColor : camera.backgroundColor;
            glClearColor(sky.r, sky.g, sky.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawSky(camera, settings, sun, aspect);
            break;
        }
        case CameraClear::SolidColor:
            glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                         camera.backgroundColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Depth:
            // Keeps the colours and forgets the distances, so this camera's shapes cover the
            // earlier picture however near its contents were.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }
    // DrawSky leaves depth testing, depth writes and culling off, so all of them are set again
    // here before any shape is drawn.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our triangles wind clockwise seen from outside (left-handed world).
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    SetSceneUniforms(camera, settings, sun, aspect);

    RenderRegistry& registry = RenderRegistry::Of(m_runtime);
    m_batch.clear();
    for (TerrainRenderer* terrain : registry.terrains) {
        if (!camera.Sees(terrain->Object().Layer()) || !terrain->Heights().Valid()) continue;
        m_batch.push_back({TerrainMeshFor(*terrain),
                           kTerrainMaterial,
                           {terrain->GetTransform().LocalToWorld(), glm::vec4(1.0f)}});
    }
    std::vector<DrawItem> seeThrough;
    for (const FrameShape& shape : m_frameShapes) {
        if (!camera.Sees(shape.layer)) continue;
        (shape.item.instance.tint.a < 0.999f ? seeThrough : m_batch).push_back(shape.item);
    }
    DrawBatches(m_batch, true);
    // See-through shapes blend over the opaque ones.
    if (!seeThrough.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Depth testing stays on, so opaque shapes still hide these. Writes go off because the
        // batches are ordered by mesh, not distance, and a near see-through shape drawn first
        // would otherwise block one behind it.
        glDepthMask(GL_FALSE);
        DrawBatches(seeThrough, true);
    }
    // glClear obeys the depth mask: with writes left off, clearing depth for a following camera
    // would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);

    if (m_effects && m_effects->Ready()) {
        BuildEffectBatch(camera, registry, m_runtime.FindSystem<Decals>(), height, m_effectBatch);
        m_building.effectCards += static_cast<int>(m_effectBatch.Cards());
        m_building.drawCalls +=
            m_effects->Draw(m_effectBatch, camera.ProjectionMatrix(aspect) * camera.ViewMatrix());
        // Each card is a quad made of two triangles.
        m_building.triangles += static_cast<std::int64_t>(m_effectBatch.Cards() * 2);
    }
}

void Renderer::DrawSky(const Camera& camera, const RenderSettings* settings, const Sun& sun, float aspect) {
    if (!m_skyProgram.Id()) return;
    const glm::vec3 zenith = settings ? glm::vec3(settings->skyColor) : glm::vec3(camera.backgroundColor);
    // The horizon melts into the fog, so far terrain and sky meet without a seam.
    const glm::vec3 horizon = settings && settings->fogMode != FogMode::Off
                                  ? settings->fogColor
                                  : glm::mix(zenith, glm::vec3(1.0f), 0.35f);
    // Rotation only: the sky is infinitely far away.
    const glm::mat4 view = glm::mat4(glm::mat3(camera.ViewMatrix()));
    // Takes screen corners back to world directions, so the fragment shader can colour each pixel
    // by the height of its view ray.
    const glm::mat4 inverse = glm::inverse(camera.ProjectionMatrix(aspect) * view);
    // The sky is drawn straight after the clear and must leave depth untouched, so that everything
    // drawn later covers it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(m_skyProgram.Id());
    glUniformMatrix4fv(m_skyProgram.Uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(m_skyProgram.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(m_skyProgram.Uniform("uZenith"), 1, glm::value_ptr(zenith));
    // sun.direction is the way the light travels, while the shader compares view rays with the
    // direction towards the sun.
    const glm::vec3 toSun = -sun.direction;
    glUniform3fv(m_skyProgram.Uniform("uSunDirection"), 1, glm::value_ptr(toSun));
    glUniform3fv(m_skyProgram.Uniform("uSunColor"), 1, glm::value_ptr(sun.color));
    glBindVertexArray(m_skyVao);
    // Vertex numbers 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3), one triangle
    // that covers the whole screen.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_building.drawCalls;
    ++m_building.triangles;
}

// Copies of one mesh with one material go out in a single instanced draw: a soldier's dozen
// boxes cost what one box costs, which is what keeps a crowded frame in a phone's budget.
void Renderer::DrawBatches(std::vector<DrawItem>& items, bool lit) {
    // Reorders the caller's list in place. std::less gives a dependable order for pointers to
    // unrelated objects, which a plain < does not promise, and equal items must end up side by
    // side for the run search below.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.mesh != b.mesh ? std::less<const GpuMesh*>()(a.mesh, b.mesh) : a.material < b.material;
    });
    // Each pass takes the longest run with equal mesh and material. Items A2, B2, A2, A3 (mesh,
    // material) sort into the runs A2 A2, A3 and B2, so four shapes need three draws. An empty
    // list draws nothing.
    for (std::size_t first = 0; first < items.size();) {
        std::size_t last = first + 1;
        while (last < items.size() && items[last].mesh == items[first].mesh &&
               items[last].material == items[first].material)
            ++last;
        m_instances.clear();
        for (std::size_t i = first; i < last; ++i) m_instances.push_back(items[i].instance);
        if (lit) glUniform1i(m_uniforms.material, items[first].material);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
        // Giving the buffer a new store for each run lets the driver hand out other memory instead
        // of waiting for an earlier draw that still reads the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(InstanceData)),
                     m_instances.data(), GL_STREAM_DRAW);
        const auto count = static_cast<GLsizei>(m_instances.size());
        items[first].mesh->DrawInstanced(m_instanceBuffer, count);
        ++m_building.drawCalls;
        // Widened to 64 bits before multiplying by the count; a mesh with 36 indices drawn 10
        // times adds 120 triangles.
        m_building.triangles += static_cast<std::int64_t>(items[first].mesh->IndexCount() / 3) * count;
        first = last;
    }
    glBindVertexArray(0);
}

const GpuMesh* Renderer::MeshFor(const MeshRenderer& renderer, glm::mat4& localScale) {
    // Negative sizes become 0, since a negative scale would mirror the mesh, reverse its winding
    // and make culling remove the wrong faces.
    const glm::vec3 size = glm::max(renderer.size, glm::vec3(0.0f));
    switch (renderer.shape) {
        case MeshShape::Box:
            localScale = glm::scale(glm::mat4(1.0f), size);
            return m_box.get();
        case MeshShape::Sphere:
            localScale = glm::scale(glm::mat4(1.0f), glm::vec3(size.x));
            // A head or a grenade is a few pixels across: a quarter of the triangles does.
            return size.x < kSmallShape ? m_smallSphere.get() : m_sphere.get();
        case MeshShape::Plane:
            localScale = glm::scale(glm::mat4(1.0f), glm::vec3(size.x, 1.0f, size.z));
            return m_plane.get();
        case MeshShape::Capsule: {
            // Caps must stay round, so each proportion gets its own mesh.
            const auto key = std::pair{Millimetres(size.x * 0.5f), Millimetres(std::max(size.y, size.x))};
            // The height is never less than the width: size.x 0.5 with size.y 1.8 gives the key
            // {250, 1800}. The mesh is built in metres, so localScale keeps the identity the
            // caller passed in. Entries stay as long as the renderer lives.
            auto& mesh = m_capsules[key];
            if (!mesh) {
                const bool small = size.x < kSmallShape;
                mesh = std::make_unique<GpuMesh>(
                    MakeCapsule(size.x * 0.5f, std::max(size.y, size.x), small ? 8 : 24, small ? 3 : 8));
            }
            return mesh.get();
        }
        case MeshShape::Custom: {
            const auto& data = renderer.Mesh();
            if (!data || data->indices.empty()) return nullptr;
            // Cached by the address of the mesh data, so changes made inside a live object are not
            // noticed; a changed shape needs a new one. If the old data has died and new data sits
            // at the same address, the expired weak pointer forces a rebuild.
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

// Terrain keys are only compared, never followed, so they may belong to destroyed objects. A
// terrain that has merely left the live list loses its mesh too and gets a new one when it is next
// drawn.
void Renderer::DropStaleTerrains() {
    const auto& live = RenderRegistry::Of(m_runtime).terrains;
    std::erase_if(m_terrains, [&](const auto& entry) {
        return std::find(live.begin(), live.end(), static_cast<const TerrainRenderer*>(entry.first)) ==
               live.end();
    });
    std::erase_if(m_custom, [](const auto& entry) { return entry.second.first.expired(); });
}

// Call it before the frame is presented, because the contents of the back buffer are undefined
// after a swap; SetPresentEachFrame(false) keeps them.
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
    // Swaps row y with its mirror row, stopping halfway so nothing is swapped back. With 5 rows, 0
    // trades with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < image.height / 2; ++y) {
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * row));
    }
    return image;
}

}  // namespace skirmish::platform

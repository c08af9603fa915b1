#pragma once
// The HUD pass: Dear ImGui, with its SDL2 and OpenGL ES 3 backends, draws the UI widgets'
// state and the overlay queue over the scene. ImGui only draws here; touches reach the
// widgets through the input layer's pointer routing.
#include "platform/render/TextDraw.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace skirmish::platform {

class Runtime;
class Window;

class Hud {
public:
    // Null (with a logged error) when ImGui or its fonts cannot start.
    static std::unique_ptr<Hud> Create(Runtime& runtime, Window& window);
    ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    void Draw(int width, int height);

    // A texture from assets/textures/NAME.png, loaded on first use; 0 when missing.
    unsigned int Texture(const std::string& name);

private:
    Hud(Runtime& runtime, Window& window) : m_runtime(runtime), m_window(window) {}
    bool Start();
    void DrawOverlay(ImDrawList& list, int height);

    Runtime& m_runtime;
    Window& m_window;
    ImGuiContext* m_context = nullptr;
    bool m_backendsReady = false;
    TextFonts m_fonts;
    std::unordered_map<std::string, unsigned int> m_textures;
};

}  // namespace skirmish::platform

#pragma once
// The SDL window with its OpenGL ES 3.0 context. Under SDL_VIDEODRIVER=offscreen the context
// is an EGL surfaceless one, so tests and screenshots need no X server.
#include "platform/core/AssetError.h"

#include <SDL_events.h>
#include <SDL_video.h>

#include <memory>
#include <string>

namespace skirmish::platform {

struct WindowOptions {
    std::string title = "Skirmish";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool hidden = false;
    bool vsync = true;
};

class Window {
public:
    // Opens the window or explains why it could not.
    static Expected<std::unique_ptr<Window>> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return m_window; }
    SDL_GLContext Context() const { return m_context; }
    // Size of the drawable in pixels (may differ from the window size on high-density screens).
    int DrawableWidth() const;
    int DrawableHeight() const;
    // Size in window points, the unit of mouse positions.
    int PointWidth() const;
    int PointHeight() const;
    void MakeCurrent();
    void Present();
    void SetTitle(const std::string& title);
    bool VsyncEnabled() const { return m_vsync; }

private:
    Window() = default;

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_vsync = false;
};

// True when a window can be shown: a display server is reachable or the offscreen driver is chosen.
bool DisplayAvailable();

}  // namespace skirmish::platform

/*
 * Opens an SDL window with an OpenGL ES 3.0 context and owns both until destruction. Open works in
 * a fixed order: video subsystem, context attributes, window, context, swap interval. A failure in
 * the first, third or fourth step returns SDL's message as an error, and the destructor undoes
 * whatever had been set up by then.
 */
#include "platform/render/Window.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace skirmish::platform {

// Judges by environment variables alone, without starting SDL or contacting a server. An empty
// DISPLAY or WAYLAND_DISPLAY counts as unset.
bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "offscreen") == 0) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

Expected<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return AssetError{"", "", std::string("cannot start SDL video: ") + SDL_GetError()};
    }
    // Created only once the video subsystem has started, so every return from here on runs the
    // destructor that stops it again. The constructor is private, which rules out make_unique.
    std::unique_ptr<Window> window(new Window());
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    window->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (!window->m_window) {
        return AssetError{"", "", std::string("cannot open a window: ") + SDL_GetError()};
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context) {
        return AssetError{"", "", std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError()};
    }
    SDL_GL_MakeCurrent(window->m_window, window->m_context);
    // Adaptive sync first, then plain vsync; without either the app paces frames itself.
    if (options.vsync) {
        // The swap interval applies to the current context, so this follows MakeCurrent. SDL
        // returns 0 on success; plain vsync is tried only when the adaptive mode is refused, and
        // m_vsync ends false if both are.
        window->m_vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    LogInfo("Window {}x{} on the {} video driver", window->DrawableWidth(), window->DrawableHeight(),
            SDL_GetCurrentVideoDriver());
    return window;
}

// The context goes before its window and the video subsystem last. The null checks serve a window
// that Open gave up on halfway.
Window::~Window() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return h;
}

int Window::PointWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return w;
}

int Window::PointHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return h;
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(m_window, m_context);
}
// With vsync on, this call may wait for the display's refresh.
void Window::Present() {
    SDL_GL_SwapWindow(m_window);
}
void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(m_window, title.c_str());
}

}  // namespace skirmish::platform

/*
 * Runs one Dear ImGui context that draws the interface over the finished scene. Start-up creates
 * the context, loads the fonts and then the SDL and OpenGL backends; drawing does nothing until
 * both backends are up. A frame goes through the widgets first and the queued overlay rectangles,
 * icons and labels second, all into the same background draw list, so later items cover earlier
 * ones. Pictures for both come from one cache of GL textures, which lives as long as the HUD, and
 * the GL context must still be current when the HUD is destroyed.
 */
#include "platform/render/Hud.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Overlay.h"
#include "platform/render/WidgetDraw.h"
#include "platform/render/Window.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image.h>

#include <GLES3/gl3.h>

#include <cmath>

namespace skirmish::platform {
namespace {

// Glyphs are rasterised once at these sizes and scaled to each text's size.
constexpr float kSmallBake = 24.0f;
constexpr float kLargeBake = 64.0f;

// Only adds the outline to the list's current path; the caller must fill or stroke it, which also
// clears the path for the next shape. The shapes are convex and run clockwise on screen, as
// PathFillConvex expects.
void PathShape(ImDrawList& list, IconShape shape, ImVec2 c, ImVec2 half) {
    switch (shape) {
        case IconShape::Circle:
            // The smaller half extent keeps the shape round in an oblong box: half sizes 20 and 10
            // give a radius of 10.
            list.PathArcTo(c, std::min(half.x, half.y), 0.0f, 6.2831853f, 32);
            break;
        case IconShape::Diamond:
            list.PathLineTo(ImVec2(c.x, c.y - half.y));
            list.PathLineTo(ImVec2(c.x + half.x, c.y));
            list.PathLineTo(ImVec2(c.x, c.y + half.y));
            list.PathLineTo(ImVec2(c.x - half.x, c.y));
            break;
        case IconShape::Triangle:  // points down, at the marked spot
            list.PathLineTo(ImVec2(c.x - half.x, c.y - half.y));
            list.PathLineTo(ImVec2(c.x + half.x, c.y - half.y));
            list.PathLineTo(ImVec2(c.x, c.y + half.y));
            break;
        case IconShape::Square:
            list.PathRect(ImVec2(c.x - half.x, c.y - half.y), ImVec2(c.x + half.x, c.y + half.y));
            break;
    }
}

}  // namespace

std::unique_ptr<Hud> Hud::Create(Runtime& runtime, Window& window) {
    // The constructor is private, so std::make_unique cannot call it. If Start fails, the
    // unique_ptr destroys the half-started HUD and the destructor releases what exists.
    std::unique_ptr<Hud> hud(new Hud(runtime, window));
    if (!hud->Start()) return nullptr;
    return hud;
}

bool Hud::Start() {
    IMGUI_CHECKVERSION();
    m_context = ImGui::CreateContext();
    // ImGui calls act on a global current context, so it is selected here and again in Draw and
    // the destructor.
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the HUD is saved between runs
    io.LogFilename = nullptr;
    const auto fonts = m_runtime.AssetsDir() / "fonts";
    const ImWchar* ranges = io.Fonts->GetGlyphRangesCyrillic();
    auto load = [&](const char* file, float size) -> ImFont* {
        // ImGui asserts on a missing file; a missing font must only cost the looks.
        std::error_code ec;
        // The error_code overload reports a failed lookup as false instead of throwing.
        if (!std::filesystem::is_regular_file(fonts / file, ec)) return nullptr;
        // Large titles are Latin; the small bake also carries Cyrillic, so the atlas stays small.
        return io.Fonts->AddFontFromFileTTF((fonts / file).string().c_str(), size, nullptr,
                                            size > kSmallBake ? io.Fonts->GetGlyphRangesDefault() : ranges);
    };
    m_fonts.regular = load("DejaVuSans.ttf", kSmallBake);
    m_fonts.bold = load("DejaVuSans-Bold.ttf", kSmallBake);
    m_fonts.regularLarge = load("DejaVuSans.ttf", kLargeBake);
    m_fonts.boldLarge = load("DejaVuSans-Bold.ttf", kLargeBake);
    // Only the regular font gets a fallback. The other three may stay null, so code that uses them
    // has to cope with that.
    if (!m_fonts.regular) {
        LogError("The HUD font is missing from {}; texts are drawn with the built-in font", fonts.string());
        m_fonts.regular = io.Fonts->AddFontDefault();
    }
    if (!ImGui_ImplSDL2_InitForOpenGL(m_window.Handle(), m_window.Context())) {
        LogError("The HUD cannot start its SDL backend");
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        // m_backendsReady is still false here, so the destructor will not shut down either
        // backend; the SDL one that did start must be undone now.
        ImGui_ImplSDL2_Shutdown();
        LogError("The HUD cannot start its OpenGL ES backend");
        return false;
    }
    m_backendsReady = true;
    return true;
}

Hud::~Hud() {
    if (!m_context) return;
    ImGui::SetCurrentContext(m_context);
    for (auto& [name, texture] : m_textures) {
        // Names whose picture failed to load are stored as 0 and own no GL texture.
        if (texture) glDeleteTextures(1, &texture);
    }
    // The backends keep their state in the ImGui context, so they must shut down before it is
    // destroyed.
    if (m_backendsReady) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(m_context);
}

unsigned int Hud::Texture(const std::string& name) {
    auto found = m_textures.find(name);
    if (found != m_textures.end()) return found->second;
    unsigned int texture = 0;
    const auto path = m_runtime.AssetsDir() / "textures" / (name + ".png");
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which matches the upload
    // format below.
    if (stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4)) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line
        // the texture would be incomplete and would not show its picture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        stbi_image_free(pixels);
    }
    // A missing picture is remembered too, so it is looked for once, not every frame.
    m_textures.emplace(name, texture);
    return texture;
}

void Hud::Draw(int width, int height) {
    if (!m_backendsReady) return;
    ImGui::SetCurrentContext(m_context);
    // Both backends must begin their frame before ImGui::NewFrame, which relies on the display
    // size and timing that the SDL backend supplies.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The background list takes shapes directly, without an ImGui window around them.
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    WidgetDrawContext context;
    context.list = &list;
    context.fonts = m_fonts;
    context.screenWidth = static_cast<float>(width);
    context.screenHeight = static_cast<float>(height);
    // Framebuffer pixels per ImGui unit; falls back to 1 when the backend reports no usable scale,
    // so dividing by it stays valid.
    context.pixelScale = io.DisplayFramebufferScale.y > 0.0f ? io.DisplayFramebufferScale.y : 1.0f;
    context.texture = [this](const std::string& name) { return Texture(name); };
    DrawWidgets(m_runtime.GetScene(), context);
    DrawOverlay(list, height);
    // Render closes the frame and builds the draw data, so nothing can be added to the list after
    // it.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Overlay coordinates are framebuffer pixels with y growing upwards from the bottom, while ImGui
// uses scaled units with y growing downwards from the top. Rectangles are drawn first, then icons,
// then labels, so text ends up on top.
void Hud::DrawOverlay(ImDrawList& list, int height) {
    const Overlay& overlay = Overlay::Of(m_runtime);
    const float scale =
        ImGui::GetIO().DisplayFramebufferScale.y > 0.0f ? ImGui::GetIO().DisplayFramebufferScale.y : 1.0f;
    // With height 1080 and scale 2, the point (200, 1000) becomes (100, 40).
    auto toImGui = [&](glm::vec2 p) {
        return ImVec2(p.x / scale, (static_cast<float>(height) - p.y) / scale);
    };
    for (const OverlayRect& rect : overlay.Rects()) {
        const ImVec2 a = toImGui(rect.min), b = toImGui(rect.max);
        // Flipping y swaps the corners: at height 1080 and scale 1, y values 100 and 300 become
        // 980 and 780. Sorting restores a proper top-left and bottom-right.
        const ImVec2 min(std::min(a.x, b.x), std::min(a.y, b.y)), max(std::max(a.x, b.x), std::max(a.y, b.y));
        const ImU32 color =
            ImGui::ColorConvertFloat4ToU32(ImVec4(rect.color.r, rect.color.g, rect.color.b, rect.color.a));
        // No image name, or a picture that failed to load, gives 0 and leads to a plain rectangle
        // in the same colour.
        const unsigned int texture = rect.image.empty() ? 0u : Texture(rect.image);
        if (texture) {
            list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), min, max,
                          ImVec2(0, 0), ImVec2(1, 1), color);
        } else {
            list.AddRectFilled(min, max, color);
        }
    }
    for (const OverlayIcon& icon : overlay.Icons()) {
        const ImVec2 c = toImGui(icon.position);
        // Sizes are only scaled, not flipped, because they are extents around the centre.
        const ImVec2 half(icon.size.x * 0.5f / scale, icon.size.y * 0.5f / scale);
        const ImU32 color =
            ImGui::ColorConvertFloat4ToU32(ImVec4(icon.color.r, icon.color.g, icon.color.b, icon.color.a));
        const unsigned int texture = icon.image.empty() ? 0u : Texture(icon.image);
        if (texture) {
            list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)),
                          ImVec2(c.x - half.x, c.y - half.y), ImVec2(c.x + half.x, c.y + half.y),
                          ImVec2(0, 0), ImVec2(1, 1), color);
            continue;
        }
        PathShape(list, icon.shape, c, half);
        list.PathFillConvex(color);
    }
    const TextFonts& fonts = m_fonts;
    for (const OverlayLabel& label : overlay.Labels()) {
        TextStyle base;
        base.color = label.color;
        base.size = label.size;
        const auto runs = ParseRichText(label.text, base);
        // The size is measured in framebuffer pixels, so it is divided by the scale below;
        // box.sizeScale applies the same factor when the text is drawn.
        const ImVec2 size = MeasureTextRuns(fonts, runs);
        const ImVec2 anchor = toImGui(label.position);
        TextBox box;
        box.sizeScale = 1.0f / scale;
        const float w = size.x / scale, h = size.y / scale;
        // For an anchor at x = 400 and a width of 80, the left edge is 400, 320 or 360 for left,
        // right and centred text.
        const float left = label.align == OverlayAlign::Left    ? anchor.x
                           : label.align == OverlayAlign::Right ? anchor.x - w
                                                                : anchor.x - w * 0.5f;
        box.min = ImVec2(left, anchor.y - h * 0.5f);
        box.max = ImVec2(left + w + 1.0f, anchor.y + h * 0.5f);
        box.wrap = false;
        box.shadow = label.shadow;
        DrawTextRuns(list, fonts, runs, box);
    }
}

}  // namespace skirmish::platform

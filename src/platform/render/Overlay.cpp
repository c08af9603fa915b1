/*
 * Collects the labels, icons and rectangles of one frame in plain lists and measures rich text
 * without needing a window. The lists grow through the drawing calls and are emptied at the Input
 * stage, so anything queued before that stage is lost. Measuring stands apart from the queues and
 * loads its fonts on first use.
 */
#include "platform/render/Overlay.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/FontMetrics.h"
#include "platform/ui/RichText.h"

#include <algorithm>

namespace skirmish::platform {

struct Overlay::Fonts {
    FontMetrics regular;
    FontMetrics bold;
};

Overlay::Overlay(Runtime& runtime) : m_runtime(runtime) {}
// Defined here because destroying m_fonts needs the complete Fonts type, which the header only
// declares.
Overlay::~Overlay() = default;

Overlay& Overlay::Of(Runtime& runtime) {
    return runtime.System<Overlay>();
}

const Overlay::Fonts& Overlay::LoadedFonts() const {
    if (m_fonts) return *m_fonts;
    // Set before loading, so a failed load is logged once and not tried again on each measurement.
    m_fonts = std::make_unique<Fonts>();
    const auto dir = m_runtime.AssetsDir() / "fonts";
    auto regular = FontMetrics::Load(dir / "DejaVuSans.ttf");
    auto bold = FontMetrics::Load(dir / "DejaVuSans-Bold.ttf");
    if (regular) {
        m_fonts->regular = std::move(regular.Value());
    } else {
        LogError("Texts cannot be measured: {}", regular.Error().ToString());
    }
    // A missing bold font is no error: MeasureText falls back to the regular one for bold runs.
    if (bold) m_fonts->bold = std::move(bold.Value());
    return *m_fonts;
}

glm::vec2 Overlay::MeasureText(std::string_view text, float size) const {
    const Fonts& fonts = LoadedFonts();
    TextStyle base;
    base.size = size;
    glm::vec2 total(0.0f);
    float lineWidth = 0.0f, lineHeight = 0.0f;
    auto endLine = [&] {
        total.x = std::max(total.x, lineWidth);
        total.y += lineHeight;
        lineWidth = lineHeight = 0.0f;
    };
    for (const TextRun& run : ParseRichText(text, base)) {
        const FontMetrics& font = run.bold && fonts.bold.Loaded() ? fonts.bold : fonts.regular;
        std::string_view rest = run.text;
        // A line can span several runs and a run several lines, so width adds up until a break
        // while height takes the tallest run.
        for (std::size_t br = rest.find('\n'); br != std::string_view::npos; br = rest.find('\n')) {
            lineWidth += font.Width(rest.substr(0, br), run.size);
            lineHeight = std::max(lineHeight, run.size);
            endLine();
            rest.remove_prefix(br + 1);
        }
        lineWidth += font.Width(rest, run.size);
        lineHeight = std::max(lineHeight, run.size);
    }
    // The last line has no break to close it.
    endLine();
    return total;
}

void Overlay::Label(glm::vec2 position, std::string text, glm::vec4 color, float size) {
    OverlayLabel label;
    label.position = position;
    label.text = std::move(text);
    label.color = color;
    label.size = size;
    m_labels.push_back(std::move(label));
}

void Overlay::Clear() {
    m_labels.clear();
    m_icons.clear();
    m_rects.clear();
}

void Overlay::OnStage(TickStage stage, float) {
    if (stage == TickStage::Input) Clear();
}

}  // namespace skirmish::platform

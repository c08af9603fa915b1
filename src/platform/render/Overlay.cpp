#include "platform/render/Overlay.h"

#include "platform/core/Runtime.h"

namespace skirmish::platform {

Overlay& Overlay::Of(Runtime& runtime) { return runtime.System<Overlay>(); }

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
}

void Overlay::OnStage(TickStage stage, float) {
    if (stage == TickStage::Input) Clear();
}

}  // namespace skirmish::platform

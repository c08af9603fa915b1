/*
 * Keeps a list of options, the chosen index and whether the list is open. Show registers the
 * dropdown with UiInput as the open one and Hide withdraws it. OptionRect is the single source of
 * row positions, for hit tests in OptionAt as well as for drawing.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"

#include <algorithm>

namespace skirmish::platform {

// With three options, 7 becomes 2 and -1 becomes 0. An empty list also gives 0, an index with no
// option behind it, which is why CaptionString checks the range again.
int Dropdown::Clamped(int index) const {
    if (m_options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(m_options.size()) - 1);
}

// Compares after clamping, so Set(9) on the last of three options raises nothing. The caption is
// refreshed even then, as the option's text may have changed, and before the event, so listeners
// find it up to date.
void Dropdown::Set(int index, bool notify) {
    const int clamped = Clamped(index);
    const bool changed = clamped != m_value;
    m_value = clamped;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Raise(m_value);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
    m_options = std::move(options);
    // Applies the old index to the new list: index 4 becomes 1 when only two options remain.
    SetValueWithoutNotify(m_value);
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    m_options.insert(m_options.end(), options.begin(), options.end());
    SetValueWithoutNotify(m_value);
}

void Dropdown::ClearOptions() {
    m_options.clear();
    Hide();
    SetValueWithoutNotify(0);
}

std::string Dropdown::CaptionString() const {
    if (m_value < 0 || m_value >= static_cast<int>(m_options.size())) return {};
    return m_options[static_cast<std::size_t>(m_value)];
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.Get()) caption->SetText(CaptionString());
}

void Dropdown::Show() {
    if (!IsInteractable() || m_options.empty()) return;
    m_expanded = true;
    UiInput::Of(GetRuntime()).SetOpenDropdown(this);
}

void Dropdown::Hide() {
    if (!m_expanded) return;
    m_expanded = false;
    // Clears the slot only while it still holds this dropdown, so one opened since is not dropped.
    if (UiInput* input = GetRuntime().FindSystem<UiInput>(); input && input->OpenDropdown() == this) {
        input->SetOpenDropdown(nullptr);
    }
}

std::optional<ScreenRect> Dropdown::OptionRect(int index, glm::vec2 screenSize) const {
    auto own = ScreenRectOf(Object(), screenSize);
    if (!own || index < 0 || index >= static_cast<int>(m_options.size())) return std::nullopt;
    const float height = own->Size().y;
    const float listHeight = height * static_cast<float>(m_options.size());
    // Rows are as tall as the control. The list opens downwards if it fits or if it fits neither
    // way. A control from y 100 to 140 with three options needs 120, which would end at -20, so on
    // a 720 high screen it opens upwards, with option 0 at 140 to 180.
    const bool below = own->min.y - listHeight >= 0.0f || own->max.y + listHeight > screenSize.y;
    const float offset = height * static_cast<float>(index);
    if (below)
        return ScreenRect{{own->min.x, own->min.y - offset - height}, {own->max.x, own->min.y - offset}};
    return ScreenRect{{own->min.x, own->max.y + offset}, {own->max.x, own->max.y + offset + height}};
}

int Dropdown::OptionAt(glm::vec2 point, glm::vec2 screenSize) const {
    for (int i = 0; i < static_cast<int>(m_options.size()); ++i) {
        auto rect = OptionRect(i, screenSize);
        if (rect && rect->Contains(point)) return i;
    }
    return -1;
}

void Dropdown::Pick(int index) {
    if (!m_expanded || !IsInteractable()) return;
    // Closes before the value is set, so the list is already gone when listeners run. A tap
    // outside the list closes it too.
    Hide();
    if (index < 0 || index >= static_cast<int>(m_options.size())) return;  // a tap outside the list
    SetValue(index);
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (m_expanded) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // Without this UiInput would keep a disabled dropdown as the open one.
    Hide();
}

void Dropdown::ReadFields(FieldReader& fields) {
    Selectable::ReadFields(fields);
    fields.Read("options", m_options);
    fields.Read("value", m_value);
    fields.Read("captionText", captionText);
    // Has to follow both reads, as the limit depends on the options. It writes the field directly,
    // so neither the caption nor the event is touched.
    m_value = Clamped(m_value);
}

}  // namespace skirmish::platform

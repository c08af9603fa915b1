#include "platform/ui/Dropdown.h"

#include "platform/core/Fields.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace skirmish::platform {

int Dropdown::Clamped(int index) const {
    if (m_options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(m_options.size()) - 1);
}

void Dropdown::Set(int index, bool notify) {
    const int clamped = Clamped(index);
    const bool changed = clamped != m_value;
    m_value = clamped;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Raise(m_value);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
    m_options = std::move(options);
    SetValueWithoutNotify(m_value);
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    m_options.insert(m_options.end(), options.begin(), options.end());
    SetValueWithoutNotify(m_value);
}

void Dropdown::ClearOptions() {
    m_options.clear();
    m_expanded = false;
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
    if (IsInteractable() && !m_options.empty()) m_expanded = true;
}

void Dropdown::Pick(int index) {
    if (!m_expanded || !IsInteractable()) return;
    m_expanded = false;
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
    m_expanded = false;
}

void Dropdown::ReadFields(FieldReader& fields) {
    Selectable::ReadFields(fields);
    fields.Read("options", m_options);
    fields.Read("value", m_value);
    fields.Read("captionText", captionText);
    m_value = Clamped(m_value);
}

}  // namespace skirmish::platform

#pragma once
// A choice among texts. The value is an index into the options, kept in range; setting it
// reports like a user pick (onValueChanged fires when it changes). The caption text shows the
// chosen option. A tap opens the option list: one row per option, as large as the dropdown,
// below it (above it when there is no room below). While it is open, UiInput sends a tap on a
// row to Pick and a tap anywhere else closes it; the renderer draws the rows at OptionRect.
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiLayout.h"

#include <string>
#include <vector>

namespace skirmish::platform {

class Text;

class Dropdown : public Selectable {
public:
    Event<int> onValueChanged;
    Handle<Text> captionText;

    const std::vector<std::string>& Options() const { return m_options; }
    void SetOptions(std::vector<std::string> options);
    void AddOptions(const std::vector<std::string>& options);
    void ClearOptions();

    int Value() const { return m_value; }
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }
    // The chosen option's text, empty without options.
    std::string CaptionString() const;
    // Writes the chosen option into captionText.
    void RefreshShownValue();

    bool IsExpanded() const { return m_expanded; }
    void Show();
    void Hide();
    // A pick from the open list: sets the value as a user would and closes the list.
    void Pick(int index);
    // Where option `index` is drawn while the list is open; none outside any canvas.
    std::optional<ScreenRect> OptionRect(int index, glm::vec2 screenSize) const;
    // The option under a screen point, or -1.
    int OptionAt(glm::vec2 point, glm::vec2 screenSize) const;

    void OnPointerClick(const PointerEventData&) override;
    void OnDisable() override;
    // References are resolved before creation, so the caption is right from the first frame.
    void Awake() override { RefreshShownValue(); }

    void ReadFields(FieldReader& fields) override;

private:
    void Set(int index, bool notify);
    int Clamped(int index) const;

    std::vector<std::string> m_options;
    int m_value = 0;
    bool m_expanded = false;
};

}  // namespace skirmish::platform

#pragma once
// An editable text. Typing reaches the field that has focus (UiInput::Focused). Every change
// of text keeps to characterLimit (counted in characters, not bytes) and to the content
// type; text that does not fit is cut at the limit, characters that do not belong are
// dropped. A single-line field never holds line breaks: typing one submits the field.
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"

#include <string>
#include <string_view>

namespace skirmish::platform {

class Text;

enum class InputContentType {
    Standard,
    Password,       // any character, shown as '*'
    IntegerNumber,  // digits with an optional leading '-'
    DecimalNumber,  // digits, one '.', an optional leading '-'
    Alphanumeric    // ASCII letters and digits
};

class InputField : public Selectable {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;   // the player confirmed (return key, keyboard "done")
    Event<const std::string&> onEndEdit;  // focus ended, after a submit or not

    const std::string& GetText() const { return m_text; }
    // Programmatic change, kept to the limit and content type; notifies when it changes.
    void SetText(std::string_view text) { Assign(text, true); }
    void SetTextWithoutNotify(std::string_view text) { Assign(text, false); }

    int characterLimit = 0;  // 0: no limit
    InputContentType contentType = InputContentType::Standard;
    bool multiLine = false;
    // Ask for the phone's on-screen keyboard while focused.
    bool useScreenKeyboard = true;
    // Optional texts the field keeps up to date: the shown text, and a hint while empty.
    Handle<Text> textComponent;
    Handle<Text> placeholder;

    // What a reader sees: the text, or one '*' per character for passwords.
    std::string DisplayText() const;
    int CharacterCount() const;

    // Focus.
    bool IsFocused() const;
    void ActivateInputField();
    // Ends editing: onEndEdit fires once.
    void DeactivateInputField();
    bool WantsScreenKeyboard() const { return IsFocused() && useScreenKeyboard; }

    // Editing, while focused and interactable.
    void TypeText(std::string_view utf8);
    void Backspace();
    void Submit();

    void OnPointerDown(const PointerEventData& event) override;
    void OnDisable() override;
    void Awake() override;

    void ReadFields(FieldReader& fields) override;

private:
    void Assign(std::string_view text, bool notify);
    std::string Sanitized(std::string_view text) const;
    void RefreshTexts();

    std::string m_text;
};

// Number of characters (UTF-8 code points) in `text`.
int Utf8Length(std::string_view text);
// The first `count` characters of `text`, never splitting a character.
std::string_view Utf8Prefix(std::string_view text, int count);

}  // namespace skirmish::platform

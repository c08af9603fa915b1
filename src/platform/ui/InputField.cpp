/*
 * Keeps an edited text valid: each change made by typing, erasing or code is filtered by Sanitized
 * and stored by Assign, which stops when the result equals the current text. Focus is not stored
 * here but asked of UiInput, and TypeText, Backspace and Submit do nothing without it. Assign
 * updates the linked texts before it raises the event, so handlers find them current. Loading
 * fills the text directly, and Awake then brings the linked texts in line.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"

namespace skirmish::platform {
namespace {

// Continuation bytes have the bit form 10xxxxxx, so the two top bits decide. In "é", bytes C3 A9,
// only A9 matches.
bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length in bytes of the UTF-8 character starting at `text[i]` (1 for a stray byte).
std::size_t CharLength(std::string_view text, std::size_t i) {
    // Starts at 1 so that callers stepping by this length move forward even on a stray byte.
    std::size_t n = 1;
    while (i + n < text.size() && IsContinuationByte(static_cast<unsigned char>(text[i + n]))) ++n;
    return n;
}

// `sofar` is the text already accepted, not the raw input, so dropped characters do not count: as
// an integer, "x-5" gives "-5", because nothing was accepted before the '-'.
bool Accepts(InputContentType type, std::string_view character, std::string_view sofar) {
    if (type == InputContentType::Standard || type == InputContentType::Password) return true;
    if (character.size() != 1) return false;  // the other types are plain ASCII
    const char c = character[0];
    const bool digit = c >= '0' && c <= '9';
    switch (type) {
        case InputContentType::IntegerNumber:
            return digit || (c == '-' && sofar.empty());
        case InputContentType::DecimalNumber:
            // A second '.' is dropped while the digits after it stay: "1.2.3" becomes "1.23".
            return digit || (c == '-' && sofar.empty()) ||
                   (c == '.' && sofar.find('.') == std::string_view::npos);
        case InputContentType::Alphanumeric:
            return digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        default:
            return true;
    }
}

}  // namespace

int Utf8Length(std::string_view text) {
    int count = 0;
    for (unsigned char c : text) count += !IsContinuationByte(c);
    return count;
}

// A count of zero or less gives an empty view, and one past the end gives the whole text. The
// result points into the caller's text and must not outlive it. For "aéb" and 2, i goes 0, 1, 3,
// so three bytes are returned.
std::string_view Utf8Prefix(std::string_view text, int count) {
    std::size_t i = 0;
    for (int n = 0; n < count && i < text.size(); ++n) i += CharLength(text, i);
    return text.substr(0, i);
}

std::string InputField::Sanitized(std::string_view text) const {
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        const std::string_view character = text.substr(i, length);
        i += length;
        // Skipped before the limit is tested, so dropped characters use up none of it. With a
        // limit of 3 on an integer field, "1a234" drops the 'a' and ends as "123".
        if (!multiLine && (character == "\n" || character == "\r")) continue;
        if (!Accepts(contentType, character, out)) continue;
        if (characterLimit > 0 && count >= characterLimit) break;
        out.append(character);
        ++count;
    }
    return out;
}

void InputField::Assign(std::string_view text, bool notify) {
    // Builds a separate string before m_text is replaced, since `text` may be a view into m_text,
    // as it is from Backspace.
    std::string sanitized = Sanitized(text);
    // Compared after filtering, so typing into a full field or typing a refused character raises
    // no event.
    if (sanitized == m_text) return;
    m_text = std::move(sanitized);
    RefreshTexts();
    if (notify) onValueChanged.Raise(m_text);
}

std::string InputField::DisplayText() const {
    if (contentType != InputContentType::Password) return m_text;
    return std::string(static_cast<std::size_t>(CharacterCount()), '*');
}

int InputField::CharacterCount() const {
    return Utf8Length(m_text);
}

bool InputField::IsFocused() const {
    UiInput* input = GetRuntime().FindSystem<UiInput>();
    // Without a UiInput system the field counts as unfocused.
    return input && input->Focused() == this;
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    UiInput::Of(GetRuntime()).SetFocus(this);
}

void InputField::DeactivateInputField() {
    // Only the holder may give up the focus; otherwise disabling one field would end the editing
    // of another.
    if (IsFocused()) UiInput::Of(GetRuntime()).SetFocus(nullptr);
}

void InputField::TypeText(std::string_view utf8) {
    if (!IsFocused() || !IsInteractable()) return;
    // A typed line break in a single-line field confirms it, like the return key; what
    // follows it is not for this field.
    const std::size_t lineBreak = multiLine ? std::string_view::npos : utf8.find_first_of("\r\n");
    // For "hi\nyo" in a single-line field the piece is "hi": it is added, the field submits, and
    // "yo" is dropped. With npos the piece is the whole input.
    const std::string_view piece = utf8.substr(0, lineBreak);
    if (!piece.empty()) Assign(m_text + std::string(piece), true);
    // Handlers run by Assign may have moved the focus, which Submit checks again.
    if (lineBreak != std::string_view::npos) Submit();
}

void InputField::Backspace() {
    if (!IsFocused() || !IsInteractable() || m_text.empty()) return;
    // Steps back from the last byte to the first byte of its character: in "aé", bytes 61 C3 A9,
    // cut goes from 2 to 1 and "a" remains.
    std::size_t cut = m_text.size() - 1;
    while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(m_text[cut]))) --cut;
    Assign(std::string_view(m_text).substr(0, cut), true);
}

void InputField::Submit() {
    if (!IsFocused()) return;
    // Copy: handlers often clear the field (a chat line once sent).
    const std::string submitted = m_text;
    onSubmit.Raise(submitted);
    // Comes after the event, so handlers run while the field still has focus; if one moved it
    // elsewhere, this does nothing.
    DeactivateInputField();
}

void InputField::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    ActivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Awake() {
    RefreshTexts();
}

void InputField::RefreshTexts() {
    if (Text* shown = textComponent.Get()) shown->SetText(DisplayText());
    if (Text* hint = placeholder.Get()) hint->Object().SetActive(m_text.empty());
}

void InputField::ReadFields(FieldReader& fields) {
    Selectable::ReadFields(fields);
    fields.Read("characterLimit", characterLimit);
    fields.ReadEnum("contentType", contentType,
                    {{"Standard", InputContentType::Standard},
                     {"Password", InputContentType::Password},
                     {"IntegerNumber", InputContentType::IntegerNumber},
                     {"DecimalNumber", InputContentType::DecimalNumber},
                     {"Alphanumeric", InputContentType::Alphanumeric}});
    fields.Read("multiLine", multiLine);
    fields.Read("useScreenKeyboard", useScreenKeyboard);
    fields.Read("textComponent", textComponent);
    fields.Read("placeholder", placeholder);
    if (characterLimit < 0) fields.Fail("characterLimit", "expected 0 (no limit) or a positive limit");
    std::string text;
    fields.Read("text", text);
    // Must follow the limit, content type and multiLine reads, which Sanitized depends on.
    // Bypassing Assign means loading raises no event.
    m_text = Sanitized(text);
}

}  // namespace skirmish::platform

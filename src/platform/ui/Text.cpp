/*
 * Holds a label's string and turns it into styled runs on demand. ReadFields and the public style
 * members change the inputs freely; parsing waits until Runs() is called, which compares the
 * current inputs with those of the last parse and keeps its result in mutable members. PlainText()
 * joins those same cached runs.
 */
#include "platform/ui/Text.h"

#include "platform/core/Fields.h"

namespace skirmish::platform {

void Text::SetText(std::string text) {
    m_text = std::move(text);
}

TextStyle Text::BaseStyle() const {
    TextStyle style;
    style.bold = bold;
    style.italic = italic;
    style.color = color;
    style.size = static_cast<float>(fontSize);
    return style;
}

const std::vector<TextRun>& Text::Runs() const {
    const TextStyle style = BaseStyle();
    const bool styleSame = m_parsedStyle.bold == style.bold && m_parsedStyle.italic == style.italic &&
                           m_parsedStyle.color == style.color && m_parsedStyle.size == style.size;
    // No setter marks the cache stale, so staleness is found by comparing: fontSize going from 14
    // to 20 makes the sizes differ and forces a new parse. m_parsed covers the first call, when
    // empty text already equals the empty m_parsedText. The returned reference points into the
    // cache, whose contents the next parse replaces.
    if (m_parsed && styleSame && m_parsedRich == richText && m_parsedText == m_text) return m_runs;
    if (richText) {
        m_runs = ParseRichText(m_text, style);
    } else {
        m_runs.clear();
        // Empty plain text gives an empty list, not one empty run.
        if (!m_text.empty()) m_runs.push_back({m_text, style.bold, style.italic, style.color, style.size});
    }
    m_parsedText = m_text;
    m_parsedStyle = style;
    m_parsedRich = richText;
    m_parsed = true;
    return m_runs;
}

std::string Text::PlainText() const {
    std::string out;
    for (const TextRun& run : Runs()) out += run.text;
    return out;
}

void Text::ReadFields(FieldReader& fields) {
    Graphic::ReadFields(fields);
    fields.Read("text", m_text);
    fields.Read("fontSize", fontSize);
    fields.ReadEnum("alignment", alignment,
                    {{"UpperLeft", TextAlignment::UpperLeft},
                     {"UpperCenter", TextAlignment::UpperCenter},
                     {"UpperRight", TextAlignment::UpperRight},
                     {"MiddleLeft", TextAlignment::MiddleLeft},
                     {"MiddleCenter", TextAlignment::MiddleCenter},
                     {"MiddleRight", TextAlignment::MiddleRight},
                     {"LowerLeft", TextAlignment::LowerLeft},
                     {"LowerCenter", TextAlignment::LowerCenter},
                     {"LowerRight", TextAlignment::LowerRight}});
    fields.Read("bold", bold);
    fields.Read("italic", italic);
    fields.Read("richText", richText);
    fields.Read("wrap", wrap);
    // The range is tested after the read; a size of 0 is reported through Fail, not clamped.
    if (fontSize < 1 || fontSize > static_cast<int>(kMaxRichTextSize)) {
        fields.Fail("fontSize",
                    "expected a size from 1 to " + std::to_string(static_cast<int>(kMaxRichTextSize)));
    }
}

}  // namespace skirmish::platform

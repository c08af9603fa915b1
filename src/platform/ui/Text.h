#pragma once
// A text label. With richText on, the tags of RichText.h style parts of it.
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

#include <string>
#include <vector>

namespace skirmish::platform {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text() { receivesPointer = false; }  // labels let fingers through to their button

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text);

    int fontSize = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;
    bool italic = false;
    bool richText = true;
    bool wrap = true;

    // The style before any tag: the component's colour, size, bold and italic.
    TextStyle BaseStyle() const;
    // The text split into styled runs (one run of the whole text when richText is off).
    // Parsed again only after a change of text or style.
    const std::vector<TextRun>& Runs() const;
    // The text as a reader sees it, without tags.
    std::string PlainText() const;

    void ReadFields(FieldReader& fields) override;

private:
    std::string m_text;
    mutable std::vector<TextRun> m_runs;
    mutable std::string m_parsedText;
    mutable TextStyle m_parsedStyle;
    mutable bool m_parsedRich = true;
    mutable bool m_parsed = false;
};

}  // namespace skirmish::platform

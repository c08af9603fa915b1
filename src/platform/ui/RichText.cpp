/*
 * Turns tagged text into styled runs in one pass from left to right. ParseRichText finds each
 * candidate between '<' and '>', ParseTag decides whether it is a known tag, and StyleOf lays the
 * stack of open tags over the base style. Text is held back until a tag takes effect or the input
 * ends, so a refused tag simply stays in the pending stretch. StripRichText runs the same parse
 * and drops the styles, so both agree on what a tag is.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace skirmish::platform {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which bytes above 127 can
    // be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Unquoted(std::string_view value) {
    // Both ends must carry the same quote. The length test keeps a lone quote from matching itself
    // as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<float> ParseSize(std::string_view value) {
    value = Unquoted(value);
    float size = 0.0f;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The whole value must be a number, so "12px" is refused. std::from_chars also accepts "inf",
    // hence the finite test. A valid but large size such as 900 becomes 512.
    if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(size)) return std::nullopt;
    return std::clamp(size, kMinRichTextSize, kMaxRichTextSize);
}

enum class TagKind { Bold, Italic, Color, Size };

// An entry in the stack of open tags; color and size have meaning only for their own kind.
struct OpenTag {
    TagKind kind;
    glm::vec4 color{1.0f};
    float size = 0.0f;
};

// One tag between '<' and '>', understood or not.
struct ParsedTag {
    bool closing = false;
    TagKind kind = TagKind::Bold;
    OpenTag open{};
};

// Takes the text between the brackets, without trimming spaces. For color="red" the name is color
// and the unquoted value gives opaque red; for /b the result closes bold. An empty result tells
// the caller to leave the tag as plain text.
std::optional<ParsedTag> ParseTag(std::string_view body) {
    ParsedTag tag;
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    const auto equals = body.find('=');
    // Without '=' the position is npos, and substr then takes the whole body as the name.
    const std::string name = Lower(body.substr(0, equals));
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? body.substr(equals + 1) : std::string_view();
    if (name == "b" || name == "i") {
        // A value makes no sense here, so "<b=1>" stays as typed; closing tags refuse values in
        // the same way.
        if (hasValue) return std::nullopt;
        tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
    } else if (name == "color" || name == "colour") {
        tag.kind = TagKind::Color;
        if (tag.closing) {
            if (hasValue) return std::nullopt;
        } else {
            auto color = hasValue ? ParseColor(Unquoted(value)) : std::nullopt;
            if (!color) return std::nullopt;
            tag.open.color = *color;
        }
    } else if (name == "size") {
        tag.kind = TagKind::Size;
        if (tag.closing) {
            if (hasValue) return std::nullopt;
        } else {
            auto size = hasValue ? ParseSize(value) : std::nullopt;
            if (!size) return std::nullopt;
            tag.open.size = *size;
        }
    } else {
        return std::nullopt;
    }
    // The stack entry needs the kind too: StyleOf and the search for a closing tag's partner both
    // read it there.
    tag.open.kind = tag.kind;
    return tag;
}

// Rebuilds the style from the base each time, with later entries winning. With sizes 20 and 30
// open the text is 30; once the inner tag is erased, the same replay gives 20 again, so no old
// styles need saving.
TextStyle StyleOf(const TextStyle& base, const std::vector<OpenTag>& stack) {
    TextStyle style = base;
    for (const OpenTag& tag : stack) {
        switch (tag.kind) {
            case TagKind::Bold:
                style.bold = true;
                break;
            case TagKind::Italic:
                style.italic = true;
                break;
            case TagKind::Color:
                style.color = tag.color;
                break;
            case TagKind::Size:
                style.size = tag.size;
                break;
        }
    }
    return style;
}

void Append(std::vector<TextRun>& runs, std::string_view text, const TextStyle& style) {
    if (text.empty()) return;
    if (!runs.empty()) {
        TextRun& last = runs.back();
        // Joins text when tags between had no effect: "a<b></b>c" gives one run, "ac".
        if (last.bold == style.bold && last.italic == style.italic && last.color == style.color &&
            last.size == style.size) {
            last.text.append(text);
            return;
        }
    }
    runs.push_back({std::string(text), style.bold, style.italic, style.color, style.size});
}

}  // namespace

std::optional<glm::vec4> ParseColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        // Allows '#' plus three or four pairs of hex digits; without the fourth, alpha stays 1.
        if (text.size() != 7 && text.size() != 9) return std::nullopt;
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            unsigned byte = 0;
            const char* first = text.data() + 1 + i * 2;
            auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
            // Both digits must be used, or "1G" would pass as 1. For "#FF8000" the channels are 1,
            // about 0.502 and 0.
            if (ec != std::errc() || end != first + 2) return std::nullopt;
            channels[i] = static_cast<float>(byte) / 255.0f;
        }
        return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
    }
    struct Named {
        std::string_view name;
        glm::vec4 color;
    };
    // Names must be lower case here, because the text is lowered before the search.
    static const Named kNamed[] = {
        {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"green", {0.0f, 0.5f, 0.0f, 1.0f}},
        {"lime", {0.0f, 1.0f, 0.0f, 1.0f}},
        {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
        {"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
        {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
        {"aqua", {0.0f, 1.0f, 1.0f, 1.0f}},
        {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
        {"fuchsia", {1.0f, 0.0f, 1.0f, 1.0f}},
        {"purple", {0.5f, 0.0f, 0.5f, 1.0f}},
        {"brown", {0.647f, 0.165f, 0.165f, 1.0f}},
        {"lightblue", {0.678f, 0.847f, 0.902f, 1.0f}},
        {"darkblue", {0.0f, 0.0f, 0.627f, 1.0f}},
        {"silver", {0.753f, 0.753f, 0.753f, 1.0f}},
        {"maroon", {0.5f, 0.0f, 0.0f, 1.0f}},
        {"navy", {0.0f, 0.0f, 0.5f, 1.0f}},
        {"olive", {0.5f, 0.5f, 0.0f, 1.0f}},
        {"teal", {0.0f, 0.5f, 0.5f, 1.0f}},
        {"clear", {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    const std::string name = Lower(text);
    for (const Named& named : kNamed) {
        if (named.name == name) return named.color;
    }
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base) {
    std::vector<TextRun> runs;
    std::vector<OpenTag> stack;
    TextStyle style = base;
    // plainStart marks the first text not yet put in a run, pos where the search goes on. They
    // part when a candidate is refused.
    std::size_t plainStart = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) break;  // no tag can follow: the rest is plain
        // A '<' inside the candidate means the first '<' was a plain character.
        const std::size_t innerOpen = text.find('<', open + 1);
        if (innerOpen != std::string_view::npos && innerOpen < close) {
            // In "a < b <i>c" the '<' at 2 meets another at 6 before the '>' at 8, so the search
            // restarts at 6 and the first one is kept as text.
            pos = innerOpen;
            continue;
        }
        auto tag = ParseTag(text.substr(open + 1, close - open - 1));
        bool applied = false;
        if (tag && !tag->closing) {
            stack.push_back(tag->open);
            applied = true;
        } else if (tag) {
            // Closes the innermost open tag of its kind, even out of order; none open: plain.
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                if (it->kind == tag->kind) {
                    // A reverse iterator's base() lies one past its element, so the next one's
                    // base() is the element itself. After "<b><i>x</b>" only italic stays open.
                    stack.erase(std::next(it).base());
                    applied = true;
                    break;
                }
            }
        }
        if (!applied) {
            pos = close + 1;
            continue;
        }
        // Must come before the style changes: the text ahead of a tag belongs to the old style. In
        // "a<b>c", "a" goes out plain and "c" follows in bold.
        Append(runs, text.substr(plainStart, open - plainStart), style);
        style = StyleOf(base, stack);
        plainStart = close + 1;
        pos = close + 1;
    }
    // Tags still open simply last to the end of the text.
    Append(runs, text.substr(plainStart), style);
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& run : ParseRichText(text)) out += run.text;
    return out;
}

}  // namespace skirmish::platform

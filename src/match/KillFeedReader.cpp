/*
 * Turns the HUD's kill feed panel into KillLine records. NewKills walks the panel's child objects,
 * skips those already held in m_seen, and builds a record from the text fields of each new one.
 * The weapon text is cleaned before it is stored, so KillLine::Text can add its own brackets and
 * headshot note.
 */
#include "match/KillFeedReader.h"

#include "hud/HudNotices.h"
#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace skirmish {
namespace {

std::string TextOf(const platform::Handle<platform::Text>& text) {
    const platform::Text* t = text.Get();
    return t ? t->GetText() : std::string();
}

// A player's kill reads "WEAPON [Killed]" or "WEAPON [HeadShot!]"; a bot's names the weapon alone.
bool StripMark(std::string& weapon, std::string_view mark) {
    // The suffix includes the leading space: "Rifle [Killed]" is 14 characters, the suffix 9,
    // which leaves "Rifle". Without a match the text stays untouched.
    const std::string suffix = fmt::format(" [{}]", mark);
    if (!weapon.ends_with(suffix)) return false;
    weapon.resize(weapon.size() - suffix.size());
    return true;
}

}  // namespace

std::string KillLine::Text() const {
    return fmt::format("{} -> {} [{}]{}", killer, victim, weapon, headshot ? " (headshot)" : "");
}

std::vector<KillLine> KillFeedReader::NewKills() {
    std::vector<KillLine> kills;
    // Handles whose object is gone test false; dropping them keeps m_seen from growing through a
    // long match.
    std::erase_if(m_seen, [](const platform::Handle<platform::SceneObject>& line) { return !line; });
    const kx_UIReferences* hud = kx_UIReferences::Instance();
    const platform::SceneObject* panel = hud ? hud->KillfeedPanel.Get() : nullptr;
    if (!panel) return kills;
    const auto& lines = panel->GetTransform().Children();
    // The newest line is on top.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        platform::SceneObject& object = (*it)->Object();
        const auto seen = std::find_if(m_seen.begin(), m_seen.end(),
                                       [&](const auto& handle) { return handle.Get() == &object; });
        if (seen != m_seen.end()) continue;
        // Remembered before the checks below, so a notice is examined once and not on each call.
        m_seen.emplace_back(object);
        const auto* ui = object.GetComponent<kx_KillFeedUI>();
        if (!ui) continue;
        KillLine line{TextOf(ui->KillerText), TextOf(ui->KilledText), TextOf(ui->WeaponText)};
        if (line.victim.empty() || line.weapon.empty()) continue;
        line.headshot = StripMark(line.weapon, kx_GameTexts::HeadShot);
        // Tried only when the headshot mark was absent, since a line carries one mark at most.
        if (!line.headshot) StripMark(line.weapon, kx_GameTexts::Killed);
        // A blast or a fire names no weapon: its cause already reads "[Explode]" or "[Burn]".
        if (line.weapon.size() > 2 && line.weapon.front() == '[' && line.weapon.back() == ']')
            line.weapon = line.weapon.substr(1, line.weapon.size() - 2);
        kills.push_back(std::move(line));
    }
    return kills;
}

}  // namespace skirmish

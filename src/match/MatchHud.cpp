/*
 * Gives match code access to the HUD of the current scene through null-tolerant helpers.
 * ReadFields fills the references from scene content, Find locates the component, and the static
 * helpers check a reference before using it, so a HUD without some element simply ignores writes
 * to it.
 */
#include "match/MatchHud.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneInstance.h"

namespace skirmish {
namespace {
// Many match components write to the HUD every frame; the scene is searched once, not each time.
const platform::SceneInstance<MatchHud> g_hud;
}  // namespace

MatchHud* MatchHud::Find() {
    return g_hud.Get();
}

void MatchHud::SetText(const Ref<platform::Text>& text, std::string_view value) {
    if (text) text->SetText(std::string(value));
}

// An unset reference and an empty label both give "", so callers cannot tell them apart here.
std::string MatchHud::GetText(const Ref<platform::Text>& text) {
    return text ? text->GetText() : std::string();
}

// Switches the object's own active flag; a hidden parent still keeps it off the screen.
void MatchHud::Show(const Ref<platform::SceneObject>& object, bool visible) {
    if (object) object->SetActive(visible);
}

// Asks about the whole parent chain, so this can be false right after Show(object, true).
bool MatchHud::Visible(const Ref<platform::SceneObject>& object) {
    return object && object->ActiveInHierarchy();
}

// The text is written before the object is activated, so an earlier message is not shown again.
void MatchHud::ShowWaiting(std::string_view text) {
    SetText(WaitingText, text);
    if (WaitingText) WaitingText->Object().SetActive(true);
}

// The old text stays in the label; ShowWaiting replaces it next time.
void MatchHud::HideWaiting() {
    if (WaitingText) WaitingText->Object().SetActive(false);
}

// Each string is the key looked up in the content, so changing one here needs the same change
// there.
void MatchHud::ReadFields(platform::FieldReader& fields) {
    fields.Read("TimeText", TimeText);
    fields.Read("HealthText", HealthText);
    fields.Read("HealthBar", HealthBar);
    fields.Read("DamageOverlay", DamageOverlay);
    fields.Read("DamageIndicator", DamageIndicator);
    fields.Read("WaitingText", WaitingText);
    fields.Read("Team1ScoreText", Team1ScoreText);
    fields.Read("Team2ScoreText", Team2ScoreText);
    fields.Read("FFAScoreText", FFAScoreText);
    fields.Read("CountdownText", CountdownText);
    fields.Read("FinalText", FinalText);
    fields.Read("WinnerText", WinnerText);
    fields.Read("NoticeText", NoticeText);
    fields.Read("AmmoText", AmmoText);
    fields.Read("FireTypeText", FireTypeText);
    fields.Read("ScopeImage", ScopeImage);
    fields.Read("TeamScoreboard", TeamScoreboard);
    fields.Read("FFAScoreboard", FFAScoreboard);
    fields.Read("KillLimit", KillLimit);
    fields.Read("FinalPanel", FinalPanel);
    fields.Read("Crosshair", Crosshair);
    fields.Read("PlayerCanvas", PlayerCanvas);
    fields.Read("TeamMenu", TeamMenu);
    fields.Read("PauseMenu", PauseMenu);
    fields.Read("ClassButtons", ClassButtons);
    fields.Read("AutoTeamWaiting", AutoTeamWaiting);
    fields.Read("Scoreboard", Scoreboard);
    fields.Read("DeltaButton", DeltaButton);
    fields.Read("ReconButton", ReconButton);
    fields.Read("AllButton", AllButton);
    fields.Read("LeaveButton", LeaveButton);
    fields.Read("SuicideButton", SuicideButton);
    fields.Read("PauseButton", PauseButton);
    fields.Read("ChangeTeamButton", ChangeTeamButton);
    fields.Read("ClassButtonList", ClassButtonList);
}

}  // namespace skirmish

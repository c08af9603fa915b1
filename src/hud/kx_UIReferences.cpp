#include "hud/kx_UIReferences.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneInstance.h"

namespace skirmish {
namespace {
// Many match components write to the HUD every frame; the scene is searched once, not each time.
const platform::SceneInstance<kx_UIReferences> g_hud;
}  // namespace

kx_UIReferences* kx_UIReferences::Instance() {
    return g_hud.Get();
}

void kx_UIReferences::SetText(const Ref<platform::Text>& text, std::string_view value) {
    if (text) text->SetText(std::string(value));
}

std::string kx_UIReferences::GetText(const Ref<platform::Text>& text) {
    return text ? text->GetText() : std::string();
}

void kx_UIReferences::Show(const Ref<platform::SceneObject>& object, bool visible) {
    if (object) object->SetActive(visible);
}

bool kx_UIReferences::Visible(const Ref<platform::SceneObject>& object) {
    return object && object->ActiveInHierarchy();
}

void kx_UIReferences::ShowWaiting(std::string_view text) {
    SetText(WaitingPlayersText, text);
    if (WaitingPlayersText) WaitingPlayersText->Object().SetActive(true);
}

void kx_UIReferences::HideWaiting() {
    if (WaitingPlayersText) WaitingPlayersText->Object().SetActive(false);
}

void kx_UIReferences::ReadFields(platform::FieldReader& fields) {
    fields.Read("TimeText", TimeText);
    fields.Read("HealthText", HealthText);
    fields.Read("HealthBar", HealthBar);
    fields.Read("DamageOverlay", DamageOverlay);
    fields.Read("DamageIndicator", DamageIndicator);
    fields.Read("WaitingPlayersText", WaitingPlayersText);
    fields.Read("Team1ScoreText", Team1ScoreText);
    fields.Read("Team2ScoreText", Team2ScoreText);
    fields.Read("FFAScoreText", FFAScoreText);
    fields.Read("FinalCountText", FinalCountText);
    fields.Read("FinalUIText", FinalUIText);
    fields.Read("FinalWinnerText", FinalWinnerText);
    fields.Read("NoticeText", NoticeText);
    fields.Read("TeamScoreboard", TeamScoreboard);
    fields.Read("FFAScoreboard", FFAScoreboard);
    fields.Read("KillLimit", KillLimit);
    fields.Read("FinalUI", FinalUI);
    fields.Read("Crosshair", Crosshair);
    fields.Read("PlayerCanvas", PlayerCanvas);
    fields.Read("JoinBusttons", JoinBusttons);
    fields.Read("PauseMenu", PauseMenu);
    fields.Read("ClassButtonUI", ClassButtonUI);
    fields.Read("AutoTeamUI", AutoTeamUI);
    fields.Read("ScoreboardUI", ScoreboardUI);
    fields.Read("DeltaButton", DeltaButton);
    fields.Read("ReconButton", ReconButton);
    fields.Read("AllButton", AllButton);
    fields.Read("LeaveButton", LeaveButton);
    fields.Read("SuicideButton", SuicideButton);
    fields.Read("PauseButton", PauseButton);
    fields.Read("ChangeTeamButton", ChangeTeamButton);
    fields.Read("ClassButtons", ClassButtons);
}

}  // namespace skirmish

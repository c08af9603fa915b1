/*
 * Paints the two team buttons with the current team colours and head counts. Nothing is remembered
 * between calls, so the picture is as fresh as the last RefreshTeamPicker.
 */
#include "match/TeamPicker.h"

#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PlayerProperties.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace skirmish {

namespace {

// Slightly see-through, like the rest of the menu.
constexpr float kButtonAlpha = 0.85f;

// A missing button, image or label is skipped and the rest is still updated.
void ShowTeam(const kx_UIReferences::Ref<platform::Button>& button, Team team) {
    platform::Button* target = button.Get();
    if (!target) return;
    if (auto* image = target->Object().GetComponent<platform::Image>()) {
        glm::vec4 color = PlayerProperties::GetTeamColor(team);
        // Scales a local copy, so repeated refreshes never fade the button further.
        color.a *= kButtonAlpha;
        image->color = color;
    }
    if (auto* label = target->Object().GetComponentInChildren<platform::Text>(true)) {
        const std::string text =
            fmt::format(fmt::runtime(kx_GameTexts::TeamChoice), PlayerProperties::GetTeamName(team),
                        MatchRoom::CountInTeam(ToString(team)));
        // An unchanged label is left alone.
        if (label->GetText() != text) label->SetText(text);
    }
}

}  // namespace

void RefreshTeamPicker(kx_UIReferences& hud) {
    ShowTeam(hud.DeltaButton, Team::Delta);
    ShowTeam(hud.ReconButton, Team::Recon);
}

}  // namespace skirmish

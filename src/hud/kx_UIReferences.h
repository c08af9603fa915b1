#pragma once
// The widgets the match writes until the full HUD exists: clock, waiting text, team scores,
// round-end countdown and final texts, and the menu's buttons and panels. Every reference
// may be missing; writes to a missing widget are skipped.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

class kx_UIReferences : public platform::Component {
public:
    template <typename T>
    using Ref = platform::Handle<T>;

    Ref<platform::Text> TimeText;
    Ref<platform::Text> WaitingPlayersText;
    Ref<platform::Text> Team1ScoreText;
    Ref<platform::Text> Team2ScoreText;
    Ref<platform::Text> FFAScoreText;
    Ref<platform::Text> FinalCountText;
    Ref<platform::Text> FinalUIText;
    Ref<platform::Text> FinalWinnerText;
    Ref<platform::Text> NoticeText;
    // The local player's health: its text, its bar, the red overlay of a hit and the arrow to the attacker.
    Ref<platform::Text> HealthText;
    Ref<platform::Image> HealthBar;
    Ref<platform::OpacityGroup> DamageOverlay;
    Ref<platform::OpacityGroup> DamageIndicator;
    Ref<platform::SceneObject> TeamScoreboard;
    Ref<platform::SceneObject> FFAScoreboard;
    Ref<platform::SceneObject> KillLimit;
    Ref<platform::SceneObject> FinalUI;
    Ref<platform::SceneObject> Crosshair;
    Ref<platform::SceneObject> PlayerCanvas;
    Ref<platform::SceneObject> JoinBusttons;
    Ref<platform::SceneObject> PauseMenu;
    Ref<platform::SceneObject> ClassButtonUI;
    Ref<platform::SceneObject> AutoTeamUI;
    Ref<platform::SceneObject> ScoreboardUI;
    Ref<platform::Button> DeltaButton;
    Ref<platform::Button> ReconButton;
    Ref<platform::Button> AllButton;
    Ref<platform::Button> LeaveButton;
    Ref<platform::Button> SuicideButton;
    Ref<platform::Button> PauseButton;
    Ref<platform::Button> ChangeTeamButton;
    // One per class, in class order (Assault, Recon, Support, Engineer).
    std::vector<Ref<platform::Button>> ClassButtons;

    // The match HUD of the current scene, or none.
    static kx_UIReferences* Instance();

    static void SetText(const Ref<platform::Text>& text, std::string_view value);
    static std::string GetText(const Ref<platform::Text>& text);
    static void Show(const Ref<platform::SceneObject>& object, bool visible);
    static bool Visible(const Ref<platform::SceneObject>& object);

    void ShowWaiting(std::string_view text);
    void HideWaiting();
    void ShowCrosshair(bool visible) { Show(Crosshair, visible); }

    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

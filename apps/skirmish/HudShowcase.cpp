/*
 * Enters a practice room, loads its map and fills the HUD with fixed sample content.
 * BuildHudShowcase does the loading and leaves behind a component that polls every frame, since
 * the player and the HUD are not there at once. When both exist it stages the content a single
 * time, going through the HUD's own update calls.
 */
#include "HudShowcase.h"

#include "hud/kx_KillFeed.h"
#include "hud/kx_KillNotifier.h"
#include "hud/kx_PlayerUIBank.h"
#include "hud/kx_UIReferences.h"
#include "match/kx_GameManager.h"
#include "platform/core/Component.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "player/WalkScene.h"

namespace skirmish::app {
namespace {

constexpr const char* kMap = "Outpost";

class HudShowcase : public platform::Component {
public:
    bool scoreboard = false;

    // Tries again each frame until the manager, its player and the HUD all exist. The flag then
    // keeps later frames from adding the same feed lines again.
    void Update() override {
        if (m_staged) return;
        const kx_GameManager* manager = kx_GameManager::Instance();
        kx_UIReferences* hud = kx_UIReferences::Instance();
        if (!manager || !manager->OurPlayer || !hud) return;
        m_staged = true;
        Stage(*hud);
    }

private:
    void Stage(kx_UIReferences& hud) {
        // Each HUD part is looked up separately, so a missing one leaves out its own content and
        // the rest still appears.
        if (kx_KillFeed* feed = kx_KillFeed::Find()) {
            feed->AddNewKillFeed("BOT Ivan", "BOT Kai", "SPAS-12 [Killed]", "Recon", 5, 30);
            feed->AddNewKillFeed("BOT Mia", "BOT Omar", "M4A1 [HeadShot!]", "Delta", 0, 1);
            feed->AddNewKillFeed(feed->LocalName(), "BOT Ivan", "M4A1 [Killed]", "Delta", 0, 30);
            feed->NewLocalKill({"BOT Ivan", "M4A1", false, 50});
        }
        if (kx_KillNotifierManager* streaks = kx_KillNotifierUtils::GetManager()) streaks->NewKill(false);
        if (kx_PlayerUIBank* bank = hud.PlayerBank()) {
            bank->UpdateWeaponState(24, 30, 4, false);
            bank->SetFireType("AUTO");
        }
        if (scoreboard) hud.ShowScoreboard(true);
    }

    bool m_staged = false;
};

}  // namespace

bool IsHudShowcase(const std::string& scene) {
    return scene == "HudMatch" || scene == "HudScoreboard" || scene == "HudTeamChoice";
}

void BuildHudShowcase(platform::Runtime& runtime, const std::string& scene) {
    // The team choice is what a player sees before picking a team.
    const bool autoTeam = scene != "HudTeamChoice";
    // Failing to enter the room is logged but the map still loads; failing to load the map ends
    // the build before any stage object is made.
    if (!EnterPracticeRoom(runtime, kMap, autoTeam, true))
        platform::LogError("No practice room for {}", kMap);
    if (platform::Status loaded = runtime.Content().LoadScene(kMap); !loaded)
        return platform::LogError("The {} scene does not load", kMap);
    platform::SceneObject& stage = runtime.GetScene().CreateObject("HudShowcase");
    // The component waits for a player who may appear after a further scene load, which would
    // otherwise destroy it before it has staged anything.
    stage.SetKeepAcrossLoads(true);
    stage.AddComponent<HudShowcase>().scoreboard = scene == "HudScoreboard";
}

}  // namespace skirmish::app

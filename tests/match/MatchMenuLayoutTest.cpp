// The match's menus and touch controls on the two common phone sizes: whatever a player can
// press in each state of the menu is reachable by a finger.
#include "MatchFixture.h"
#include "support/UiCoverage.h"

#include "match/kx_GameFinish.h"
#include "platform/input/Input.h"

#include <functional>

namespace skirmish::testing {
namespace {

void ExpectAllTappable(MatchFixture& f, const char* state) {
    SCOPED_TRACE(state);
    for (const glm::vec2 size : {glm::vec2(1280, 720), glm::vec2(960, 540)}) {
        for (const std::string& fault : UntappableWidgets(f.sim.Runtime(0), size)) ADD_FAILURE() << fault;
    }
}

// The desktop key that opens and closes the class buttons in play.
void ChangeClassKey(MatchFixture& f) {
    f.On(0, [&] { platform::Input::Of(f.sim.Runtime(0)).KeyDown(f.Menu(0).ChangeClassKey); });
    f.sim.Step(1);
    f.On(0, [&] { platform::Input::Of(f.sim.Runtime(0)).KeyUp(f.Menu(0).ChangeClassKey); });
}

TEST(MatchMenuLayout, EveryMenuStateLeavesItsButtonsTappable) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    ExpectAllTappable(f, "team choice");
    f.JoinTeam(0, 1);
    f.sim.Step(10);
    ExpectAllTappable(f, "playing");
    const struct {
        const char* name;
        std::function<void(kx_UIReferences&)> open, close;
    } states[] = {
        {"pause menu", [&](kx_UIReferences&) { f.Menu(0).OnPause(); },
         [&](kx_UIReferences&) { f.Menu(0).OnPause(); }},
        {"class buttons", [&](kx_UIReferences&) { ChangeClassKey(f); },
         [&](kx_UIReferences&) { ChangeClassKey(f); }},
        {"change team",
         [&](kx_UIReferences& hud) {
             f.Menu(0).OnPause();
             hud.ChangeTeamButton->Press();
         },
         [&](kx_UIReferences& hud) { hud.JoinTeam(1); }},
        {"summary",
         [](kx_UIReferences&) {
             if (kx_GameFinish* summary =
                     platform::Runtime::Current().GetScene().FindObjectOfType<kx_GameFinish>())
                 summary->Show();
         },
         [](kx_UIReferences&) {}},
    };
    for (const auto& s : states) {
        f.On(0, [&] { s.open(f.Hud(0)); });
        f.sim.Step(2);
        ExpectAllTappable(f, s.name);
        f.On(0, [&] { s.close(f.Hud(0)); });
        f.sim.Step(2);
    }
}

}  // namespace
}  // namespace skirmish::testing

// The kill feed over UDP through the real relay program: a kill announced by its killer shows
// on every client, one forged by a third client on none.
#include "e2e/RelayE2EFixture.h"
#include "hud/HudComponents.h"
#include "hud/HudNotices.h"
#include "hud/kx_KillFeed.h"
#include "hud/kx_UIReferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiComponents.h"

#include <gtest/gtest.h>

namespace skirmish::e2e {
namespace {

constexpr const char* kLine = R"({"name": "Line", "components": [{"type": "kx_KillFeedUI",
    "fields": {"KillerText": "Killer", "KilledText": "Killed", "WeaponText": "Weapon"}}],
    "children": [{"name": "Killer", "components": [{"type": "Text"}]},
                 {"name": "Killed", "components": [{"type": "Text"}]},
                 {"name": "Weapon", "components": [{"type": "Text"}]}]})";
constexpr int kFeedView = 10;

class KillFeedE2E : public RelayE2E {
protected:
    KillFeedE2E() : RelayE2E({}, {&platform::RegisterUiComponents, &RegisterHudComponents}) {}

    // The kill feed on its scene view and a HUD with a panel for the lines.
    void AddFeed(std::size_t i) {
        sim.With(i, [&] {
            platform::Scene& scene = sim.Runtime(i).GetScene();
            platform::Scene::BuildScope build(scene);
            platform::SceneObject& manager = scene.CreateObject("GameManager");
            manager.AddComponent<platform::NetworkView>().Setup(kFeedView, 0, false, "", 0, {});
            manager.AddComponent<kx_KillFeed>();
            platform::SceneObject& hudObject = scene.CreateObject("Hud");
            kx_UIReferences& hud = hudObject.AddComponent<kx_UIReferences>();
            hud.KillfeedPrefab = "Line";
            hud.KillfeedPanel = scene.CreateObject("Panel", &hudObject.GetTransform());
        });
    }
    // The lines client `i` shows, newest first, as "killer|weapon|victim".
    std::vector<std::string> Lines(std::size_t i) {
        return sim.With(i, [&] {
            std::vector<std::string> out;
            for (platform::Transform* child :
                 kx_UIReferences::Instance()->KillfeedPanel->GetTransform().Children()) {
                const auto* line = child->Object().GetComponent<kx_KillFeedUI>();
                out.push_back(line->KillerText->GetText() + "|" + line->WeaponText->GetText() + "|" +
                              line->KilledText->GetText());
            }
            return out;
        });
    }
};

TEST_F(KillFeedE2E, TheKillersLineReachesEveryClientAndAForgedOneNone) {
    sim.WriteTemplate("Line", kLine);
    const std::vector<std::size_t> clients = InOneRoom({"Ana", "Bo", "Cy"});
    ASSERT_EQ(clients.size(), 3u);
    const std::size_t ana = clients[0], bo = clients[1], cy = clients[2];
    for (std::size_t i : {ana, bo, cy}) AddFeed(i);
    // Each shows the others' join notices; lines leave by themselves after ten seconds of play.
    ASSERT_TRUE(
        Until([&] { return Lines(ana).size() == 2 && Lines(bo).size() == 2 && Lines(cy).size() == 2; }));

    platform::LogCapture log;
    sim.With(cy, [&] {
        kx_KillFeed::Find()->photonView()->Rpc("AddNewKillFeed", RpcTarget::Others,
                                               {"Ana", "Bo", "M4A1 [Killed]", "Delta", 0, 1});
    });
    sim.With(ana, [&] { kx_KillFeed::Find()->OnKillFeed("Ana", "Cy", "AK47 [Killed]", "Delta", 1, 30); });
    ASSERT_TRUE(Until([&] {
        for (std::size_t i : {ana, bo, cy})
            if (Lines(i).empty() || Lines(i).front() != "Ana|AK47 [Killed]|Cy") return false;
        return true;
    })) << "the killer's own line did not reach every client";
    for (std::size_t i : {ana, bo}) {
        for (const std::string& line : Lines(i)) EXPECT_NE(line, "Ana|M4A1 [Killed]|Bo") << "client " << i;
    }
    EXPECT_TRUE(log.Contains("AddNewKillFeed from Cy dropped"));
}

}  // namespace
}  // namespace skirmish::e2e

// Floating name tags in a team room of three clients with bots: every client tags the other
// players' and the bots' bodies with their own names, a team mate's with its health, an
// enemy's only while nothing hides it, a talking player's with the speaker sign; nobody sees a
// tag over its own body, a dead bot loses its tag, and none is drawn over the open scoreboard.
#include "bots/BotFixture.h"

#include "hud/kx_DrawName.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Scene.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "platform/voice/VoiceChat.h"

#include <gtest/gtest.h>

namespace skirmish::sim {
namespace {

using testing::BotFixture;

class NameTagSim : public ::testing::Test {
public:
    void SetUp() override {
        // P0 and P1 play for Delta, P2 for Recon.
        for (int team : {1, 1, 2}) b.f.JoinTeam(b.Enter(BotFixture::WithBots(GameMode::TDM, 8)), team);
        ASSERT_TRUE(b.f.sim.StepUntil(
            [&] {
                for (std::size_t i = 0; i < 3; ++i)
                    if (!b.f.Manager(i).OurPlayer || !b.f.AvatarCopy(i, (i + 1) % 3)) return false;
                return true;
            },
            8.0f));
        // The tags take their names from the one-second name refresh.
        b.f.sim.Step(70);
    }
    // Client `viewer`'s tag over the character with network view `viewID`.
    kx_DrawName* Tag(std::size_t viewer, int viewID) {
        platform::NetworkView* view = b.f.sim.Net(viewer).FindView(viewID);
        return view ? view->Object().GetComponentInChildren<kx_DrawName>(true) : nullptr;
    }
    int BotOf(Team team) {
        for (const BotsStats& bot : b.Records(0))
            if (bot.Team == team) return bot.ViewID;
        return -1;
    }
    std::string BotName(int viewID) {
        for (const BotsStats& bot : b.Records(0))
            if (bot.ViewID == viewID) return bot.Name;
        return {};
    }
    // The names client 0 draws this frame.
    std::vector<std::string> Drawn() {
        b.f.sim.Step(2);
        return b.f.On(0, [] {
            std::vector<std::string> names;
            for (const platform::OverlayLabel& label :
                 platform::Overlay::Of(platform::Runtime::Current()).Labels())
                names.push_back(label.text);
            return names;
        });
    }

    bool SpeakerDrawn() {
        b.f.sim.Step(2);
        return b.f.On(0, [] {
            for (const platform::OverlayIcon& icon :
                 platform::Overlay::Of(platform::Runtime::Current()).Icons())
                if (icon.image == "icons/hud/speaker") return true;
            return false;
        });
    }

    BotFixture b;
};

TEST_F(NameTagSim, EveryCharacterCarriesItsNameAndTheViewersSideDecidesWhatItShows) {
    const int deltaBot = BotOf(Team::Delta), reconBot = BotOf(Team::Recon);
    ASSERT_NE(deltaBot, -1);
    ASSERT_NE(reconBot, -1);
    const struct {
        std::size_t viewer;
        int viewID;
        std::string name;
        bool shown, needsSight, health;
    } cases[] = {
        {0, b.AvatarView(0), "", false, false, false},  // never over one's own body
        {0, b.AvatarView(1), "P1", true, false, true},
        {0, b.AvatarView(2), "P2", true, true, false},
        {0, deltaBot, BotName(deltaBot), true, false, true},
        {0, reconBot, BotName(reconBot), true, true, false},
        {2, b.AvatarView(2), "", false, false, false},
        {2, b.AvatarView(0), "P0", true, true, false},
        {2, deltaBot, BotName(deltaBot), true, true, false},
        {2, reconBot, BotName(reconBot), true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("P" + std::to_string(c.viewer) + " looks at view " + std::to_string(c.viewID));
        b.f.On(c.viewer, [&] {
            const kx_DrawName* tag = Tag(c.viewer, c.viewID);
            ASSERT_NE(tag, nullptr) << "every body carries a tag";
            EXPECT_EQ(tag->Enabled(), c.shown);
            if (!c.shown) return;
            EXPECT_EQ(tag->m_PlayerName, c.name);
            EXPECT_EQ(tag->RequireSight, c.needsSight);
            EXPECT_EQ(tag->ShowHealthBar, c.health);
        });
    }

    b.BotKillsBot(reconBot, deltaBot);
    b.f.sim.Step(40);
    b.f.On(0, [&] {
        const kx_DrawName* tag = Tag(0, deltaBot);
        EXPECT_TRUE(!tag || !tag->IsActiveAndEnabled()) << "a dead bot's tag is gone";
    });
}

TEST_F(NameTagSim, AnEnemysNameIsDrawnOnlyWhileInSightATeamMatesAlways) {
    // P1 and P2 stand ten metres in front of P0's eye, two metres apart.
    const auto [eye, ahead, right] = b.f.On(0, [&] {
        const platform::Camera* camera = b.f.Manager(0).CameraRendered();
        const platform::Transform& t = camera->GetTransform();
        glm::vec3 forward = t.Forward();
        forward.y = 0.0f;
        forward = glm::normalize(forward);
        return std::tuple(t.Position(), forward, glm::vec3(forward.z, 0.0f, -forward.x));
    });
    for (const auto& [owner, side] : {std::pair<std::size_t, float>{1, 2.0f}, {2, -2.0f}}) {
        b.f.On(owner, [&] {
            b.f.Manager(owner).OurPlayer->GetTransform().SetPosition(eye + ahead * 10.0f + right * side);
        });
    }
    // The bots stand far away so that none comes between.
    for (const BotsStats& bot : b.Records(0))
        b.f.On(0, [&] { b.BotObject(0, bot.ViewID)->GetTransform().SetPosition({200.0f, 0.0f, 200.0f}); });
    b.f.sim.Step(40);
    auto drawn = Drawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "P1"), drawn.end()) << "the team mate";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "P2"), drawn.end()) << "the enemy in plain sight";
    EXPECT_FALSE(SpeakerDrawn());
    b.f.On(0, [&] {
        b.f.sim.Runtime(0).System<platform::VoiceChat>().SetSpeaking(b.f.sim.Net(1).LocalActor(), true);
    });
    EXPECT_TRUE(SpeakerDrawn()) << "the team mate talks";
    b.f.On(0, [&] {
        b.f.sim.Runtime(0).System<platform::VoiceChat>().SetSpeaking(b.f.sim.Net(1).LocalActor(), false);
    });

    // A wall halfway to the enemy hides him alone.
    b.f.On(0, [&] {
        platform::Scene& scene = platform::Runtime::Current().GetScene();
        platform::Scene::BuildScope build(scene);
        platform::SceneObject& wall = scene.CreateObject("Wall");
        wall.GetTransform().SetPositionAndRotation(eye + ahead * 5.0f - right * 1.0f,
                                                   platform::LookRotation(ahead));
        wall.AddComponent<platform::BoxCollider>().SetSize({1.0f, 8.0f, 0.3f});
    });
    drawn = Drawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "P1"), drawn.end()) << "a team mate shows through walls";
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "P2"), drawn.end()) << "the enemy behind the wall";

    // The scoreboard held open covers the view: no tag is drawn over it.
    b.f.On(0, [&] { b.f.Hud(0).ShowScoreboard(true); });
    EXPECT_TRUE(Drawn().empty());
    b.f.On(0, [&] { b.f.Hud(0).ShowScoreboard(false); });
    drawn = Drawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "P1"), drawn.end());
}

}  // namespace
}  // namespace skirmish::sim

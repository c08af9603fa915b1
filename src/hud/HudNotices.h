#pragma once
// The small self-running views of the HUD: a kill-feed line, a local kill notice and a short
// notice at the left. Each fills its texts once and hides or destroys itself on a timer.
#include "hud/KillFeedRecords.h"
#include "match/EventRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <string>

namespace skirmish {

class kx_KillFeed;

// Waits `after` seconds, then lowers an opacity group from 1 by `rate` per second.
class HudFade {
public:
    void Start(float after, float rate = 1.0f) {
        m_wait = after;
        m_rate = rate;
        m_running = true;
    }
    // True on the frame the fade has ended.
    bool Step(platform::OpacityGroup* alpha, float dt);
    bool Running() const { return m_running; }
    void Stop() { m_running = false; }

private:
    float m_wait = 0.0f;
    float m_rate = 1.0f;
    bool m_running = false;
};

class kx_KillFeedUI : public platform::Component {
public:
    static constexpr float kShowTime = 10.0f;
    platform::Handle<platform::Text> KillerText;
    platform::Handle<platform::Text> KilledText;
    platform::Handle<platform::Text> WeaponText;
    platform::Handle<platform::SceneObject> KillTypeImage;
    // The weapon's picture beside its name, on kill lines only.
    platform::Handle<platform::Image> WeaponIcon;
    platform::Handle<platform::OpacityGroup> Alpha;

    void Init(const KillFeed& line);

    void Awake() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    HudFade m_fade;
};

class kx_LocalKillUI : public platform::Component {
public:
    static constexpr float kMultipleShowTime = 7.0f;
    // How long the notice takes to leave once its time is up.
    float HideTime = 0.5f;
    platform::Handle<platform::Text> NameText;
    platform::Handle<platform::Text> ValueText;
    platform::Handle<platform::Text> ExtraText;
    platform::Handle<platform::OpacityGroup> Alpha;
    platform::Handle<kx_KillFeed> KillFeed;

    void InitIndividual(const LocalKillInfo& info, float showTime);
    void InitMultiple(const LocalKillInfo& info, bool headshotBonus);
    bool Showing() const { return m_showing; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    HudFade m_fade;
    bool m_showing = false;  // an Individual notice is on screen and owes the feed its "done"
    bool m_multiple = false;
};

class kx_UILeftNotifier : public platform::Component {
public:
    platform::Handle<platform::Text> m_Text;

    void SetInfo(const std::string& t, float time);
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

/*
 * Fills the kill-feed lines, local kill notices and left-hand notices, and takes them away again
 * when their time is up. An Init method writes the texts, sets the opacity to 1 and starts a
 * HudFade; Update then steps that fade until it reports its end. Feed lines and multiple notices
 * destroy their object, while the individual notice is only deactivated and can be filled again.
 * The individual notice also owes the kill feed one LocalDisplayDone, which either Update or
 * OnDisable delivers. The left-hand notice has no fade, just a timer.
 */
#include "hud/HudNotices.h"

#include "hud/kx_GameTexts.h"
#include "hud/kx_KillFeed.h"
#include "match/kx_GameData.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace skirmish {
namespace {

void Fill(const platform::Handle<platform::Text>& text, const std::string& value) {
    if (platform::Text* t = text.Get()) t->SetText(value);
}

void Fill(const platform::Handle<platform::Text>& text, const std::string& value, const glm::vec4& color) {
    if (platform::Text* t = text.Get()) {
        t->SetText(value);
        t->color = color;
    }
}

}  // namespace

// Returns true once per Start, since m_running drops with it. The fade begins on the frame after
// the wait runs out. Without an opacity group the value counts as 0, so the fade ends on its first
// step and the owner is still cleaned up.
bool HudFade::Step(platform::OpacityGroup* alpha, float dt) {
    if (!m_running) return false;
    if (m_wait > 0.0f) {
        m_wait -= dt;
        return false;
    }
    const float next = (alpha ? alpha->Alpha() : 0.0f) - dt * m_rate;
    if (alpha) alpha->SetAlpha(next);
    if (next > 0.0f) return false;
    m_running = false;
    return true;
}

void kx_KillFeedUI::ReadFields(platform::FieldReader& fields) {
    fields.Read("KillerText", KillerText);
    fields.Read("KilledText", KilledText);
    fields.Read("WeaponText", WeaponText);
    fields.Read("KillTypeImage", KillTypeImage);
    fields.Read("WeaponIcon", WeaponIcon);
    fields.Read("Alpha", Alpha);
}

void kx_KillFeedUI::Awake() {
    // A group set through the fields wins; the object's own is only the fallback.
    if (!Alpha) Alpha = Object().GetComponent<platform::OpacityGroup>();
}

void kx_KillFeedUI::Init(const KillFeed& line) {
    Fill(KillerText, line.Killer, line.KillerColor);
    Fill(KilledText, line.Killed, line.KilledColor);
    Fill(WeaponText, fmt::format("{0}", line.HowKill));
    // The kill-type image marks headshots only.
    if (platform::SceneObject* icon = KillTypeImage.Get()) icon->SetActive(line.HeatShot);
    if (platform::Image* icon = WeaponIcon.Get()) {
        // Notices (joined, left, flags) carry a weapon id too; only a line naming the weapon
        // is a kill with it.
        const kx_GunInfo* gun = kx_GameData::FindWeapon(line.GunID);
        const bool armed = gun && !gun->GunIcon.empty() && line.HowKill.starts_with(gun->Name);
        icon->sprite = armed ? gun->GunIcon : std::string();
        icon->Object().SetActive(armed);
    }
    if (platform::OpacityGroup* alpha = Alpha.Get()) alpha->SetAlpha(1.0f);
    // With the default rate of 1 per second the line is gone after about 11 seconds: 10 waiting, 1
    // fading.
    m_fade.Start(kShowTime);
}

void kx_KillFeedUI::Update() {
    if (m_fade.Step(Alpha.Get(), GetRuntime().DeltaTime())) GetScene().Destroy(Object());
}

void kx_LocalKillUI::ReadFields(platform::FieldReader& fields) {
    fields.Read("HideTime", HideTime);
    fields.Read("NameText", NameText);
    fields.Read("ValueText", ValueText);
    fields.Read("ExtraText", ExtraText);
    fields.Read("Alpha", Alpha);
    fields.Read("KillFeed", KillFeed);
}

void kx_LocalKillUI::Awake() {
    if (!Alpha) Alpha = Object().GetComponent<platform::OpacityGroup>();
}

// Shows one kill in detail and marks the notice as owing the feed its "done". The object is
// reused, so everything the last notice changed is set again here.
void kx_LocalKillUI::InitIndividual(const LocalKillInfo& info, float showTime) {
    if (!KillFeed) {
        if (kx_KillFeed* feed = kx_KillFeed::Find()) KillFeed = *feed;
    }
    const kx_GameData* data = kx_GameData::Instance();
    // Without game data the notice still appears, with rewards of 0.
    const int perKill = data ? data->ScoreReward.ScorePerKill : 0;
    const int perHead = data ? data->ScoreReward.ScorePerHeadShot : 0;
    const std::string headShot = UpperText(std::string(kx_GameTexts::HeadShot));
    Fill(NameText, info.Killed);
    Fill(ValueText, info.HeadShot ? headShot : std::string(kx_GameTexts::KillingInAction));
    // A headshot gets two lines, the weapon with the kill score and below it the headshot with its
    // bonus; other kills get the first line only.
    Fill(ExtraText, info.HeadShot ? fmt::format("{0} <b>+{1}</b>\n{2} +{3}", UpperText(info.Weapon), perKill,
                                                headShot, perHead)
                                  : fmt::format("{0} <b>+{1}</b>", UpperText(info.Weapon), perKill));
    m_multiple = false;
    Object().SetActive(true);
    if (platform::OpacityGroup* alpha = Alpha.Get()) alpha->SetAlpha(1.0f);
    m_showing = true;
    // The notice stays for its time, then leaves over HideTime.
    m_fade.Start(showTime, 1.0f / std::max(HideTime, 0.01f));
}

void kx_LocalKillUI::InitMultiple(const LocalKillInfo& info, bool headshotBonus) {
    const kx_GameData* data = kx_GameData::Instance();
    if (headshotBonus) {
        Fill(NameText, std::string(kx_GameTexts::HeatShotBonus));
        Fill(ValueText, std::to_string(data ? data->ScoreReward.ScorePerHeadShot : 0));
    } else {
        Fill(NameText, info.Killed);
        Fill(ValueText, std::to_string(data ? data->ScoreReward.ScorePerKill : 0));
    }
    // Makes Update destroy the object at the end of the fade. m_showing is left alone, as this
    // kind of notice does not report to the feed.
    m_multiple = true;
    if (platform::OpacityGroup* alpha = Alpha.Get()) alpha->SetAlpha(1.0f);
    m_fade.Start(kMultipleShowTime);
}

void kx_LocalKillUI::Update() {
    if (!m_fade.Step(Alpha.Get(), GetRuntime().DeltaTime())) return;
    if (m_multiple) return GetScene().Destroy(Object());
    const bool owed = m_showing;
    // Cleared before SetActive(false), so that OnDisable finds nothing owed and the feed is told
    // once, not twice.
    m_showing = false;
    Object().SetActive(false);
    if (kx_KillFeed* feed = KillFeed.Get(); feed && owed) feed->LocalDisplayDone();
}

void kx_LocalKillUI::OnDisable() {
    // Hidden before its time (the HUD closed, a new round): the next notice still gets its turn,
    // one frame later, once this object has finished going away.
    m_fade.Stop();
    if (!m_showing) return;
    m_showing = false;
    if (kx_KillFeed* feed = KillFeed.Get()) {
        // The feed is held by handle because it may itself be gone by the next frame.
        feed->NextFrame([handle = platform::Handle<kx_KillFeed>(*feed)] {
            if (kx_KillFeed* live = handle.Get()) live->LocalDisplayDone();
        });
    }
}

void kx_UILeftNotifier::ReadFields(platform::FieldReader& fields) {
    fields.Read("m_Text", m_Text);
}

void kx_UILeftNotifier::SetInfo(const std::string& t, float time) {
    Fill(m_Text, t);
    After(time, [this] { GetScene().Destroy(Object()); });
}

}  // namespace skirmish

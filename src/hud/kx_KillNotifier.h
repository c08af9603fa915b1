#pragma once
// The kill-streak notices: an icon, a title and a sound for the local player's successive kills
// within a time window, and for headshots. The catalogue is the "KillNotifierData" asset.
#include "hud/KillFeedRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace skirmish {

struct kx_KillNotifierData {
    std::vector<kx_KillInfo> KillsStreaks;
    float TimeToReset = 7.0f;
    float TimeToShow = 3.0f;
    float Delay = 1.0f;
    // The headshot entry sits at the index of its kind, after the streak levels.
    int HeatShotID = static_cast<int>(KillType::HeatShot);
    bool OverrideOnNewStreak = true;

    // The catalogue of the current runtime, loaded on first use; empty (no notices) when the
    // asset is missing or broken, which is logged once.
    static const kx_KillNotifierData& Instance();
    static kx_KillNotifierData FromJson(const nlohmann::json& document);

    // The highest streak level: the last entry that is not the headshot entry; -1 for none.
    int LastLevel() const;
    // The entry a kill shows: the headshot entry for a headshot (when the catalogue has one),
    // else the streak level, the last level repeating for long streaks. None when empty.
    const kx_KillInfo* EntryFor(int streak, bool heatshot) const;
};

// The notice on screen.
class kx_KillNotifier : public platform::Component {
public:
    platform::Handle<platform::Image> KillLogo;
    platform::Handle<platform::Text> KillText;
    platform::Handle<platform::OpacityGroup> Alpha;
    float FadeSpeed = 4.0f;

    void NewKill(const std::string& logo, const std::string& text);
    void Hide();
    bool Shown() const { return m_show; }

    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    bool m_show = false;
};

class kx_KillNotifierManager : public platform::Component {
public:
    platform::Handle<kx_KillNotifier> Notifier;
    std::vector<kx_KillInfo> Kills;
    int Current = 0;
    bool Avaible = true;
    int Streak = -1;
    float CacheTFL = 7.0f;
    float timeToReset = 7.0f;

    void NewKill(bool heatshot);
    void Closet(bool ByOverride);

    void Awake() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void StreakCountDown();
    void GetAvaible();

    const kx_KillNotifierData* m_data = nullptr;
    platform::SequenceHandle m_countdown;
};

struct kx_KillNotifierUtils {
    static kx_KillNotifierManager* GetManager();
};

}  // namespace skirmish

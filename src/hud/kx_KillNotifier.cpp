/*
 * Turns kills into a queue of timed on-screen notices. A kill enters through the manager's
 * NewKill, which raises the streak level, picks a catalogue entry and queues a copy; the manager's
 * Update hands the entry at Current to the notifier, which fades it in, and later hides and
 * removes it. A one-second countdown runs alongside and ends the streak when no kill comes in
 * time. The catalogue is loaded once per runtime and shared.
 */
#include "hud/kx_KillNotifier.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace skirmish {
namespace {

platform::RuntimeLocal<std::unique_ptr<kx_KillNotifierData>> g_data;

// An entry without m_Type takes its list position as its kind, clamped to 0 to 7, so index 9 gives
// 7. A field of the wrong JSON type throws, which Instance catches.
kx_KillInfo ReadEntry(const nlohmann::json& node, int index) {
    kx_KillInfo entry;
    entry.m_Type = static_cast<KillType>(std::clamp(node.value("m_Type", index), 0, 7));
    entry.KillName = node.value("KillName", entry.KillName);
    entry.KillLogo = node.value("KillLogo", std::string());
    entry.KillClip = node.value("KillClip", std::string());
    return entry;
}

}  // namespace

kx_KillNotifierData kx_KillNotifierData::FromJson(const nlohmann::json& document) {
    kx_KillNotifierData data;
    if (!document.is_object()) return data;
    data.TimeToReset = document.value("TimeToReset", data.TimeToReset);
    data.TimeToShow = document.value("TimeToShow", data.TimeToShow);
    data.Delay = document.value("Delay", data.Delay);
    data.HeatShotID = document.value("HeatShotID", data.HeatShotID);
    data.OverrideOnNewStreak = document.value("OverrideOnNewStreak", data.OverrideOnNewStreak);
    if (auto it = document.find("KillsStreaks"); it != document.end() && it->is_array()) {
        int index = 0;
        for (const nlohmann::json& node : *it) {
            if (node.is_object()) data.KillsStreaks.push_back(ReadEntry(node, index));
            // Skipped nodes count too, so the default kind follows the position in the document,
            // not in KillsStreaks.
            ++index;
        }
    }
    return data;
}

const kx_KillNotifierData& kx_KillNotifierData::Instance() {
    std::unique_ptr<kx_KillNotifierData>& kept = g_data.Get();
    if (kept) return *kept;
    // Storing the default catalogue before the load means a failed load is not tried again. Later
    // results are written into this same object, so pointers held by managers stay valid.
    kept = std::make_unique<kx_KillNotifierData>();
    auto document = platform::Runtime::Current().Content().LoadJson("KillNotifierData.json");
    if (!document) {
        platform::LogError("Kill streak catalogue could not be loaded: {}", document.Error().ToString());
        return *kept;
    }
    try {
        *kept = FromJson(*document.Value());
    } catch (const nlohmann::json::exception& e) {
        platform::LogError("Kill streak catalogue is broken: {}", e.what());
        *kept = kx_KillNotifierData();
    }
    return *kept;
}

int kx_KillNotifierData::LastLevel() const {
    int last = static_cast<int>(KillsStreaks.size()) - 1;
    // With eight entries and HeatShotID 7, last goes from 7 to 6, so a long streak cannot run into
    // the headshot entry.
    if (last >= 0 && HeatShotID == last) --last;
    return last;
}

const kx_KillInfo* kx_KillNotifierData::EntryFor(int streak, bool heatshot) const {
    const int count = static_cast<int>(KillsStreaks.size());
    if (heatshot && HeatShotID >= 0 && HeatShotID < count) return &KillsStreaks[HeatShotID];
    const int last = LastLevel();
    if (last < 0) return nullptr;
    return &KillsStreaks[std::clamp(streak, 0, last)];
}

void kx_KillNotifier::ReadFields(platform::FieldReader& fields) {
    fields.Read("KillLogo", KillLogo);
    fields.Read("KillText", KillText);
    fields.Read("Alpha", Alpha);
    fields.Read("FadeSpeed", FadeSpeed);
}

void kx_KillNotifier::NewKill(const std::string& logo, const std::string& text) {
    // Starting from transparent makes a notice that replaces a visible one fade in afresh.
    if (platform::OpacityGroup* alpha = Alpha.Get()) alpha->SetAlpha(0.0f);
    if (logo.empty()) platform::LogWarning("Kill streak icon is empty for: {}", text);
    if (platform::Image* image = KillLogo.Get()) image->sprite = logo;
    if (platform::Text* label = KillText.Get()) label->SetText(text);
    m_show = true;
}

void kx_KillNotifier::Hide() {
    m_show = false;
}

void kx_KillNotifier::Update() {
    platform::OpacityGroup* alpha = Alpha.Get();
    if (!alpha) return;
    // At a FadeSpeed of 4 a full fade takes a quarter of a second.
    const float step = FadeSpeed * GetRuntime().DeltaTime();
    alpha->SetAlpha(alpha->Alpha() + (m_show ? step : -step));
}

void kx_KillNotifierManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("Notifier", Notifier);
}

void kx_KillNotifierManager::Awake() {
    m_data = &kx_KillNotifierData::Instance();
    timeToReset = CacheTFL = m_data->TimeToReset;
}

void kx_KillNotifierManager::NewKill(bool heatshot) {
    if (!m_data) Awake();
    // A negative Streak means no countdown is running: the first kill starts one, later kills
    // refill its time. The new level is at least 0 even with an empty catalogue; otherwise the
    // next kill would start a second countdown.
    if (Streak < 0) {
        m_countdown = Every(1.0f, 1.0f, [this] { StreakCountDown(); });
    } else {
        timeToReset = CacheTFL;
    }
    // A headshot still raises the level.
    Streak = std::min(Streak + 1, std::max(m_data->LastLevel(), 0));
    const kx_KillInfo* entry = m_data->EntryFor(Streak, heatshot);
    if (!entry) return;
    kx_KillInfo notice = *entry;
    notice.TimeToShow = m_data->TimeToShow;
    notice.AlredyShow = false;
    // The old notice goes before the new one is added, since Closet erases the entry at Current.
    // Without the override, notices wait their turn in Kills.
    if (m_data->OverrideOnNewStreak && !Kills.empty()) Closet(true);
    Kills.push_back(std::move(notice));
}

void kx_KillNotifierManager::StreakCountDown() {
    // From 7 seconds, the seventh tick ends the streak. A refill does not shift the ticks: after a
    // kill at 2.5 seconds the next tick comes at 3 and the streak ends at 9, which is 6.5 seconds
    // after that kill.
    timeToReset -= 1.0f;
    if (timeToReset > 0.0f) return;
    m_countdown.Cancel();
    Streak = -1;
    timeToReset = CacheTFL;
}

void kx_KillNotifierManager::GetAvaible() {
    Avaible = false;
    After(m_data ? m_data->Delay : 1.0f, [this] { Avaible = true; });
}

void kx_KillNotifierManager::Closet(bool ByOverride) {
    if (kx_KillNotifier* notifier = Notifier.Get()) notifier->Hide();
    if (Current < static_cast<int>(Kills.size())) Kills.erase(Kills.begin() + Current);
    // A replacement adds no pause of its own; a plain close holds the next notice back for Delay
    // seconds.
    if (!ByOverride) GetAvaible();
}

void kx_KillNotifierManager::Update() {
    kx_KillNotifier* notifier = Notifier.Get();
    if (!notifier) return;
    if (Kills.empty()) {
        Current = 0;
        return;
    }
    kx_KillInfo& info = Kills[Current];
    if (!info.AlredyShow && Avaible) {
        info.AlredyShow = true;
        notifier->NewKill(info.KillLogo, info.KillName);
        if (!info.KillClip.empty()) {
            if (platform::AudioSource* source = Object().GetComponent<platform::AudioSource>())
                source->PlayOneShot(info.KillClip);
        }
    }
    if (info.TimeToShow <= 0.0f) {
        notifier->Hide();
        // info refers into Kills and is invalid after this erase, so it must not be used below.
        Kills.erase(Kills.begin() + Current);
        GetAvaible();
    } else {
        info.TimeToShow -= GetRuntime().DeltaTime();
    }
}

kx_KillNotifierManager* kx_KillNotifierUtils::GetManager() {
    return platform::Runtime::Current().GetScene().FindObjectOfType<kx_KillNotifierManager>();
}

}  // namespace skirmish

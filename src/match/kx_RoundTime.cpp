#include "match/kx_RoundTime.h"

#include "bots/kx_AIMananger.h"

#include <fmt/format.h>
#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameFinish.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "match/kx_RoomSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace skirmish {

using platform::Variant;

namespace {

const platform::RuntimeLocal<platform::Handle<kx_RoundTime>> g_instance;

}  // namespace

kx_RoundTime* kx_RoundTime::Instance() {
    auto& kept = g_instance.Get();
    if (!kept) kept = platform::Runtime::Current().GetScene().FindObjectOfType<kx_RoundTime>(true);
    return kept.Get();
}

void kx_RoundTime::Awake() {
    g_instance.Get() = this;
    m_sceneStart = GetRuntime().Time();
    if (!MatchRoom::Client().IsConnected()) {
        const kx_GameData* data = kx_GameData::Instance();
        GetRuntime().RequestSceneLoad(data ? data->MainMenuScene : std::string("MainMenu"));
        return;
    }
    kx_Tickable::Awake();
    Pause = false;
    if (platform::NetworkView* view = Object().GetComponent<platform::NetworkView>()) {
        view->RegisterRpc(*this, "RpcStartTime", platform::RpcSender::MasterClient,
                          [this](int startTime) { RpcStartTime(startTime); });
    }
}

void kx_RoundTime::OnEnable() {
    kx_Tickable::OnEnable();
    // A stamp that arrives after the clock started (the master stamped after our sync, or a
    // new round) is taken at once.
    m_roomProps = {MatchRoom::Client().OnRoomPropertiesUpdate, [this](const platform::PropertyMap& changed) {
                       if (Initialized && !MatchRoom::IsMaster() && changed.contains(StartTimeKey))
                           ReadReference();
                   }};
}

void kx_RoundTime::OnDisable() {
    kx_Tickable::OnDisable();
    m_roomProps.Reset();
}

void kx_RoundTime::Start() {
    if (MatchRoom::InRoom() && MatchRoom::IsMaster()) Init();
}

void kx_RoundTime::OnDestroy() {
    kx_Tickable::OnDestroy();
    if (g_instance.Get() == this) g_instance.Get() = nullptr;
}

void kx_RoundTime::Init() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    if (manager && manager->GameMatchState == MatchState::Waiting) {
        if (kx_UIReferences* hud = kx_UIReferences::Instance()) {
            const int count = static_cast<int>(MatchRoom::Players().size());
            hud->ShowWaiting(fmt::format(fmt::runtime(kx_GameTexts::WaitingPlayers), count, 2));
        }
        return;
    }
    GetTime(true);
}

void kx_RoundTime::StampReference() {
    m_Reference = static_cast<float>(MatchRoom::Client().ServerTime());
    MatchRoom::Client().SetRoomProperties({{std::string(StartTimeKey), Variant(m_Reference)}});
    m_awaitingStamp = false;
}

void kx_RoundTime::ReadReference() {
    const auto stamp = MatchRoom::RoomFloat(StartTimeKey);
    if (!stamp) return;
    // The master client's stamp for the new round may still be on its way: the old one would
    // end the new round at once.
    if (m_hasStaleReference && *stamp <= m_staleReference) {
        m_awaitingStamp = true;
        return;
    }
    m_Reference = *stamp;
    m_awaitingStamp = false;
}

void kx_RoundTime::GetTime(bool ResetReference) {
    if (const auto length = MatchRoom::RoomInt(PropertiesKeys::TimeRoomKey)) RoundDuration = *length;
    if (MatchRoom::IsMaster()) {
        if (ResetReference) StampReference();
    } else {
        ReadReference();
    }
    if (!Initialized) {
        if (kx_GameManager* manager = kx_GameManager::Instance()) manager->SetGameState(MatchState::Playing);
    }
    Initialized = true;
}

void kx_RoundTime::Refresh() {
    if (!MatchRoom::InRoom()) return;
    if (MatchRoom::IsMaster()) {
        StampReference();
    } else {
        ReadReference();
    }
}

bool kx_RoundTime::GetTimeServed() const {
    return GetRuntime().Time() - m_sceneStart > 7.0;
}

void kx_RoundTime::OnFixedUpdate() {
    // Once the round is over the countdown runs; the clock must not end it again each step.
    if (!Initialized || Pause || isFinish) return;
    if (m_awaitingStamp) {
        // A client that became master while waiting stamps the round itself.
        Refresh();
        if (m_awaitingStamp) {
            CurrentTime = static_cast<float>(RoundDuration);
            return;
        }
    }
    const float left = RoundDuration - static_cast<float>(MatchRoom::Client().ServerTime() - m_Reference);
    if (left > 0.0001f) {
        CurrentTime = left;
        if (left <= 30.0f && !roomClose && MatchRoom::IsMaster()) {
            roomClose = true;
            MatchRoom::Client().SetRoomOpen(false);
            MatchRoom::Client().SetRoomVisible(false);
            platform::LogInfo("Close room to prevent player join");
        }
    } else if (GetTimeServed()) {
        CurrentTime = 0.0f;
        FinishRound();
    } else {
        Refresh();
    }
}

void kx_RoundTime::OnUpdate() {
    TimeControll();
}

void kx_RoundTime::TimeControll() {
    if (CurrentTime == 0.0f) return;
    const float t = std::ceil(CurrentTime);
    const int minutes = static_cast<int>(std::floor(std::fmod(t / 60.0f, 60.0f)));
    const int seconds = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    if (kx_UIReferences* hud = kx_UIReferences::Instance())
        kx_UIReferences::SetText(hud->TimeText, fmt::format("{:02}:{:02}", minutes, seconds));
}

void kx_RoundTime::FinishRound() {
    if (!MatchRoom::Client().IsConnected()) return;
    // Both team limits met at once, or a score check during the countdown: one round end.
    if (isFinish) return;
    kx_EventHandler::OnRoundEndEvent();
    isFinish = true;
    ++RoundsPlayed;
    // The stamp this round ran on: the room's, or ours had its change not arrived yet. The
    // master writes the next one only after its countdown, so the room cannot hold it yet.
    m_endedRoundStamp = std::max(m_Reference, MatchRoom::RoomFloat(StartTimeKey).value_or(m_Reference));
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->isFinish = true;
    kx_GameManager* manager = kx_GameManager::Instance();
    if (manager) manager->GameFinish = true;
    if (m_RoundStyle == RoundStyle::OneMacht) {
        if (kx_GameFinish* summary = GetScene().FindObjectOfType<kx_GameFinish>(true)) summary->CollectData();
    }
    const kx_RoomSettings* settings = kx_RoomSettings::Instance();
    const std::string winner = settings ? settings->GetWinnerName() : std::string(kx_GameTexts::NoOneWonName);
    platform::LogInfo("Round {} over for {}, winner: {}", RoundsPlayed, MatchRoom::LocalName(), winner);
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) {
        hud->SetCountDown(m_countdown);
        hud->SetFinalText(m_RoundStyle, winner);
        hud->ShowCrosshair(false);
    }
    m_countdownSequence = Every(1.0f, 1.0f, [this] { Countdown(); });
    if (manager) manager->SetGameState(MatchState::Finishing);
}

void kx_RoundTime::Countdown() {
    --m_countdown;
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->SetCountDown(m_countdown);
    if (m_countdown > 0) return;
    m_countdownSequence.Cancel();
    m_countdown = kCountdownSeconds;
    FinishGame();
}

void kx_RoundTime::FinishGame() {
    if (m_RoundStyle == RoundStyle::OneMacht) {
        if (kx_GameFinish* summary = GetScene().FindObjectOfType<kx_GameFinish>(true)) summary->Show();
        return;
    }
    if (!isFinish) return;  // a new round starts only from an ended one
    m_staleReference = m_endedRoundStamp;
    m_hasStaleReference = true;
    // Scores go back to zero before the new stamp, so no client checks the new round
    // against the old round's scores.
    if (kx_RoomSettings* settings = kx_RoomSettings::Instance()) settings->ResetRoom();
    // The bots' records start the round again too, or the old kills would end it at once.
    if (kx_AIMananger* bots = kx_AIMananger::Instance()) bots->NewRound();
    GetTime(true);
    isFinish = false;
    CurrentTime = static_cast<float>(RoundDuration);
    if (kx_GameManager* manager = kx_GameManager::Instance()) {
        manager->GameFinish = false;
        manager->DestroyPlayer(true);
    }
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->OnNewRound();
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->ResetRound();
    m_countdown = kCountdownSeconds;
    if (MatchRoom::IsMaster()) {
        MatchRoom::Client().SetRoomOpen(true);
        MatchRoom::Client().SetRoomVisible(true);
    }
}

void kx_RoundTime::RpcStartTime(int wait) {
    const kx_GameManager* manager = kx_GameManager::Instance();
    const float delay = static_cast<float>(std::clamp(wait, 0, 60));
    if (!manager || manager->LocalPlayerTeam == Team::None) {
        // Not spawned yet: nothing to respawn, but the clock must still run from the new
        // stamp, or this client would never end the round.
        After(delay, [this] {
            if (!Initialized) GetTime(false);
        });
        return;
    }
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->ShowWaiting("Starting Match...");
    After(delay, [this] { StartTime(); });
}

void kx_RoundTime::StartTime() {
    GetTime(false);
    Pause = false;
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->HideWaiting();
    kx_GameManager* manager = kx_GameManager::Instance();
    if (!manager) return;
    Team team = manager->LocalPlayerTeam;
    if (const platform::NetPlayer* local = MatchRoom::Client().LocalPlayer()) {
        if (const Team current = MatchRoom::PlayerTeam(*local); current != Team::None) team = current;
    }
    manager->SpawnPlayer(team);
}

}  // namespace skirmish

/*
 * Connects one player's copy to the voice chat, using the view owner's actor id to address a
 * remote voice. On the owner's copy, OnEnable starts recording and OnUpdate sets the transmit
 * state each frame. On a remote copy, OnEnable and the slow update decide whether the speaker is
 * on. OnDisable undoes whichever side applies. Enabling, updating and disabling leave the voice
 * chat alone while the room is not ready.
 */
#include "player/kx_PlayerVoice.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "platform/voice/VoiceChat.h"
#include "player/kx_TouchHelper.h"

namespace skirmish {

void kx_PlayerVoice::ReadFields(platform::FieldReader& fields) {
    fields.Read("PushButton", PushButton);
    fields.Read("RecorderIcon", RecorderIcon);
    fields.Read("Speaker", Speaker);
    fields.Read("PushToTalk", PushToTalk);
}

platform::VoiceChat& kx_PlayerVoice::Voice() const {
    return GetRuntime().System<platform::VoiceChat>();
}

int kx_PlayerVoice::OwnerActor() const {
    const platform::NetworkView* view = photonView();
    return view ? view->OwnerActor() : 0;
}

void kx_PlayerVoice::OnEnable() {
    kx_Tickable::OnEnable();
    if (!isRoomReady()) return;
    if (isMine()) {
        Voice().SetRecording(true);
        // Only the owner's copy listens to the touch button, so a press cannot reach a remote
        // copy.
        m_transmit = {kx_TouchHelper::OnTransmit(), [this](bool transmit) { OnPushToTalkMobile(transmit); }};
        return;
    }
    SetupSpeaker();
}

void kx_PlayerVoice::OnSlowUpdate() {
    // Teams are chosen after the copies come, and may change: the speaker follows.
    if (!isMine() && isRoomReady()) SetupSpeaker();
}

void kx_PlayerVoice::SetupSpeaker() {
    // Outside FFA only team mates are heard.
    bool on = Speaker;
    if (GetGameMode() != GameMode::FFA) {
        const platform::NetworkView* view = photonView();
        const auto mine = myTeam();
        // Without a view or a team of our own this is false, so the copy stays silent until a
        // later slow update finds matching teams.
        on = view && mine && GetTeam(view->Owner()) == mine;
    }
    Voice().SetSpeakerEnabled(OwnerActor(), on);
}

void kx_PlayerVoice::OnDisable() {
    kx_Tickable::OnDisable();
    // Dropped before the room check, so the subscription also ends when the room is no longer
    // ready.
    m_transmit = {};
    if (!isRoomReady()) return;
    if (isMine()) {
        Voice().SetRecording(false);
    } else {
        Voice().SetSpeakerEnabled(OwnerActor(), false);
    }
}

void kx_PlayerVoice::OnUpdate() {
    if (!isMine() || !isRoomReady()) return;
    platform::VoiceChat& voice = Voice();
    if (PushToTalk) {
        const bool held = platform::Input::Of(GetRuntime()).GetKey(PushButton);
        // The touch state is kept in a field because this line runs every frame and would
        // otherwise undo a held touch button.
        voice.SetTransmitting(held || m_touchTransmit);
    } else {
        voice.SetTransmitting(true);
    }
    if (platform::SceneObject* icon = RecorderIcon.Get();
        icon && icon->ActiveSelf() != voice.IsTransmitting())
        icon->SetActive(voice.IsTransmitting());
}

void kx_PlayerVoice::OnPushToTalkMobile(bool transmit) {
    m_touchTransmit = transmit;
    if (isMine()) Voice().SetTransmitting(transmit);
}

void kx_PlayerVoice::OnPushToTalkChange(bool pushToTalk) {
    PushToTalk = pushToTalk;
    if (kx_TouchHelper* hub = kx_TouchHelper::Instance()) hub->OnPushToTalkChange(pushToTalk);
}

void kx_PlayerVoice::OnMuteChange(bool muted) {
    Voice().SetListenerMuted(muted);
}

void kx_PlayerVoice::Mute(bool muted) {
    if (!isMine()) Voice().SetMuted(OwnerActor(), muted);
}

bool kx_PlayerVoice::IsSpeaking() const {
    const int actor = OwnerActor();
    if (isMine()) return Voice().IsTransmitting();
    return Voice().IsSpeaking(actor) && Voice().CanHear(actor);
}

}  // namespace skirmish

#pragma once
// A player's voice in the room: the owner records and transmits (always, or while the
// push-to-talk key or touch button is held), and each remote copy's speaker is on for team
// mates (everyone in FFA). Muting a player silences that player for the local listener; the
// mute setting silences every voice here.
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace skirmish {

namespace platform {
class NetworkView;
class VoiceChat;
}  // namespace platform

class kx_PlayerVoice : public kx_Tickable {
public:
    int PushButton = 'p';  // SDL key code
    platform::Handle<platform::SceneObject> RecorderIcon;
    // Whether a remote copy's speaker plays in FFA, where teams do not decide it.
    bool Speaker = true;
    bool PushToTalk = false;

    void OnMuteChange(bool muted);
    void OnPushToTalkChange(bool pushToTalk);
    void OnPushToTalkMobile(bool transmit);
    // Silences or restores this player for the local listener.
    void Mute(bool muted);
    // This player's voice is playing here now.
    bool IsSpeaking() const;

    void ReadFields(platform::FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnSlowUpdate() override;

private:
    platform::VoiceChat& Voice() const;
    int OwnerActor() const;
    void SetupSpeaker();

    bool m_touchTransmit = false;
    platform::Subscription<bool> m_transmit;
};

}  // namespace skirmish

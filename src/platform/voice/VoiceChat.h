#pragma once
// The voice chat of one runtime as the game sees it: whether this client records and
// transmits its microphone, which players are speaking now, and which ones the local listener
// has muted or cannot hear. The voice service (Opus frames over the relay) drives the speaking
// flags through SetSpeaking and asks CanHear before it plays a frame; until it is there the
// flags are kept all the same, so the HUD and the players' speakers work against them.
#include "platform/core/RuntimeSystem.h"

#include <set>

namespace skirmish::platform {

class Runtime;

class VoiceChat : public RuntimeSystem {
public:
    explicit VoiceChat(Runtime&) {}

    void SetRecording(bool recording);
    bool IsRecording() const { return m_recording; }
    // Transmitting needs the recorder on.
    void SetTransmitting(bool transmitting) { m_transmitting = transmitting; }
    bool IsTransmitting() const { return m_recording && m_transmitting; }

    // A player's voice reached this client now (set by the voice service).
    void SetSpeaking(int actor, bool speaking);
    bool IsSpeaking(int actor) const { return m_speaking.contains(actor); }

    // The local listener's choices: muted players and the players whose speaker is on.
    void SetMuted(int actor, bool muted);
    bool IsMuted(int actor) const { return m_muted.contains(actor); }
    void SetSpeakerEnabled(int actor, bool enabled);
    bool SpeakerEnabled(int actor) const { return m_speakers.contains(actor); }
    // Every voice silent here (the mute setting).
    void SetListenerMuted(bool muted) { m_listenerMuted = muted; }
    bool ListenerMuted() const { return m_listenerMuted; }
    // Whether a frame of this player's voice should be played here.
    bool CanHear(int actor) const { return !m_listenerMuted && SpeakerEnabled(actor) && !IsMuted(actor); }

    void OnStage(TickStage, float) override {}

private:
    bool m_recording = false;
    bool m_transmitting = false;
    bool m_listenerMuted = false;
    std::set<int> m_speaking;
    std::set<int> m_muted;
    std::set<int> m_speakers;
};

}  // namespace skirmish::platform

/*
 * Keeps the per-player voice flags as sets of actor numbers, where membership means the flag is
 * on.
 */
#include "platform/voice/VoiceChat.h"

namespace skirmish::platform {

namespace {
void Mark(std::set<int>& set, int actor, bool on) {
    if (on) {
        set.insert(actor);
    } else {
        set.erase(actor);
    }
}
}  // namespace

void VoiceChat::SetRecording(bool recording) {
    m_recording = recording;
    // Drops the transmit request too, so switching the recorder on again stays silent until
    // transmitting is asked for anew.
    if (!recording) m_transmitting = false;
}

void VoiceChat::SetSpeaking(int actor, bool speaking) {
    Mark(m_speaking, actor, speaking);
}

void VoiceChat::SetMuted(int actor, bool muted) {
    Mark(m_muted, actor, muted);
}

void VoiceChat::SetSpeakerEnabled(int actor, bool enabled) {
    Mark(m_speakers, actor, enabled);
}

}  // namespace skirmish::platform

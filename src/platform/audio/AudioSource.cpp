/*
 * Turns a component's clip and settings into mixer voices. One main voice is held in m_voice,
 * where 0 means none, and overlapping one-shots are listed with their own volume scale. ParamsFor
 * computes gains and flags for both kinds; Refresh pushes them to the mixer again and drops voices
 * that no longer accept them. Enabling registers with the audio service before any playback, and
 * disabling stops every voice before unregistering.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace skirmish::platform {

void AudioSource::ReadFields(FieldReader& fields) {
    fields.Read("clip", clip);
    fields.Read("volume", volume);
    fields.Read("pitch", pitch);
    fields.Read("loop", loop);
    fields.Read("playOnAwake", playOnAwake);
    fields.Read("spatialBlend", spatialBlend);
    fields.Read("minDistance", minDistance);
    fields.Read("maxDistance", maxDistance);
    fields.Read("mute", mute);
}

void AudioSource::OnEnable() {
    Audio::Of(GetRuntime()).Register(this);
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
    Stop();
    Audio::Of(GetRuntime()).Unregister(this);
}

void AudioSource::OnDestroy() {
    Stop();
}

VoiceParams AudioSource::ParamsFor(float volumeScale) const {
    VoiceParams params;
    // Muting sets the gain to zero instead of stopping the voice, so unmuting resumes mid-clip. A
    // negative volume counts as 0; volume 0.5 with scale 0.5 gives 0.25.
    const float v = mute ? 0.0f : std::max(volume, 0.0f) * volumeScale;
    Audio::Of(GetRuntime())
        .SpatialGains(GetTransform().Position(), v, minDistance, maxDistance, spatialBlend, params.gainLeft,
                      params.gainRight);
    params.pitch = pitch;
    params.loop = loop;
    params.paused = m_paused;
    return params;
}

void AudioSource::Play() {
    Audio& audio = Audio::Of(GetRuntime());
    // The old voice must stop before its id is overwritten, or Stop could not reach it any more.
    // m_paused is cleared before ParamsFor reads it, so a replay after Pause is heard.
    audio.Mixer().Stop(m_voice);
    m_paused = false;
    m_voice = clip.empty() ? 0 : audio.Mixer().Play(audio.Clip(clip), ParamsFor(1.0f));
}

void AudioSource::Stop() {
    Audio& audio = Audio::Of(GetRuntime());
    audio.Mixer().Stop(m_voice);
    m_voice = 0;
    m_paused = false;
    for (const auto& [id, scale] : m_oneShots) audio.Mixer().Stop(id);
    m_oneShots.clear();
}

void AudioSource::Pause() {
    m_paused = true;
    Refresh();
}

void AudioSource::UnPause() {
    m_paused = false;
    Refresh();
}

bool AudioSource::IsPlaying() const {
    return m_voice != 0 && !m_paused && Audio::Of(GetRuntime()).Mixer().IsPlaying(m_voice);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    Audio& audio = Audio::Of(GetRuntime());
    VoiceParams params = ParamsFor(volumeScale);
    // One-shots ignore the source's loop and pause state. Refresh repeats both overrides,
    // otherwise its next update would make them loop or pause.
    params.loop = false;
    params.paused = false;
    const VoiceId id = audio.Mixer().Play(audio.Clip(clipName), params);
    if (id) m_oneShots.emplace_back(id, volumeScale);
}

void AudioSource::Refresh() {
    Audio& audio = Audio::Of(GetRuntime());
    // A refused update means the voice is gone, so its id is forgotten.
    if (m_voice && !audio.Mixer().Set(m_voice, ParamsFor(1.0f))) m_voice = 0;
    std::erase_if(m_oneShots, [&](const auto& shot) {
        VoiceParams params = ParamsFor(shot.second);
        params.loop = false;
        params.paused = false;
        return !audio.Mixer().Set(shot.first, params);
    });
}

void AudioListener::OnEnable() {
    Audio::Of(GetRuntime()).Register(this);
}
void AudioListener::OnDisable() {
    Audio::Of(GetRuntime()).Unregister(this);
}

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
}

}  // namespace skirmish::platform

/*
 * Plays named clips through the mixer and sets the left and right gains of placed sounds from
 * where they lie relative to the listener. Clips come from a cache, then from disk, then from the
 * tone generator. With a device open, SDL pulls the mix through Callback; without one, OnStage
 * advances the mixer by the frame time. In the render stage OnStage also refreshes the registered
 * sources and re-aims the point voices, dropping those the mixer has finished.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <SDL.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skirmish::platform {

float DistanceGain(float distance, float minDistance, float maxDistance) {
    // Keeps minDistance above zero for the division below, and the next line keeps the range from
    // turning inside out.
    minDistance = std::max(minDistance, 0.01f);
    maxDistance = std::max(maxDistance, minDistance);
    // Written as a negation so that a NaN distance also returns here. When both limits are equal,
    // one of these two returns is taken and the fade never divides by zero.
    if (!(distance > minDistance)) return 1.0f;
    if (distance >= maxDistance) return 0.0f;
    const float inverse = minDistance / distance;
    // The last stretch fades linearly so the edge of hearing is not a cliff.
    const float fade = 1.0f - (distance - minDistance) / (maxDistance - minDistance);
    // With limits 1 and 5, a distance of 4 gives inverse 0.25 and fade 0.25, so the gain is 0.25 *
    // 0.5 = 0.125.
    return inverse * std::sqrt(fade);
}

void PanGains(float pan, float& left, float& right) {
    // Maps pan -1..1 onto 0 to a quarter turn. Pan 0.5 gives 67.5 degrees: left is about 0.54, and
    // right would be 1.31 but is capped at 1 below, so the nearer ear stays at full level while
    // the other drops.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    // Equal power, scaled so the centre gives both ears 1: a sound straight ahead keeps its level.
    left = std::cos(angle) * std::numbers::sqrt2_v<float>;
    right = std::sin(angle) * std::numbers::sqrt2_v<float>;
    left = std::min(left, 1.0f);
    right = std::min(right, 1.0f);
}

Audio::Audio(Runtime& runtime) : m_runtime(runtime) {}

Audio::~Audio() {
    // The callback holds a raw pointer to m_mixer, so the device has to close before the members
    // are destroyed.
    CloseDevice();
}

Audio& Audio::Of(Runtime& runtime) {
    return runtime.System<Audio>();
}

bool Audio::OpenDevice() {
    if (m_device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning("No sound: the audio system does not start ({})", SDL_GetError());
        return false;
    }
    // Tracked apart from m_device so that CloseDevice gives back the subsystem only if it was
    // started here.
    m_sdlAudioStarted = true;
    SDL_AudioSpec want{};
    want.freq = m_mixer.OutputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 10 ms: low latency for shots, large enough for phones
    want.callback = &Audio::Callback;
    want.userdata = &m_mixer;
    SDL_AudioSpec have{};
    // Allowing no changes (the last 0) makes SDL convert for the hardware itself, so the mixer can
    // count on stereo floats at its own rate.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_device) {
        LogWarning("No sound: the audio device does not open ({})", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlAudioStarted = false;
        return false;
    }
    // SDL opens a device paused; the callback starts with this call.
    SDL_PauseAudioDevice(m_device, 0);
    LogInfo("Audio on the {} driver", SDL_GetCurrentAudioDriver());
    return true;
}

void Audio::CloseDevice() {
    // The device goes before the subsystem it belongs to. Resetting both fields makes a second
    // call do nothing.
    if (m_device) SDL_CloseAudioDevice(m_device);
    m_device = 0;
    if (m_sdlAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlAudioStarted = false;
}

void Audio::Callback(void* userdata, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(userdata);
    // SDL counts bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
    mixer->Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
}

void Audio::AddClip(ClipPtr clip) {
    // Replaces a cached clip of the same name and takes precedence over a file on disk. Voices
    // already playing the old clip keep it alive through their own pointer.
    if (clip) m_clips[clip->name] = std::move(clip);
}

ClipPtr Audio::Clip(const std::string& name) {
    if (auto found = m_clips.find(name); found != m_clips.end()) return found->second;
    ClipPtr clip;
    const auto path = m_runtime.AssetsDir() / "audio" / (name + ".wav");
    if (std::filesystem::exists(path)) {
        auto loaded = LoadWav(path);
        if (loaded) {
            clip = loaded.Value();
        } else {
            LogWarning("Sound {} is unreadable: {}", name, loaded.Error().ToString());
        }
    }
    if (!clip) clip = MakePlaceholder(name);
    if (!clip) {
        if (m_warned.insert(name).second) LogWarning("Sound {} does not exist; a beep plays instead", name);
        clip = MakePlaceholder("beep");
    }
    // Even the fallback beep is stored under the requested name, so later calls do not search the
    // disk again.
    m_clips[name] = clip;
    return clip;
}

AudioListener* Audio::Listener() const {
    // The earliest registered listener is the one that hears; when it unregisters, the next in
    // line takes over.
    return m_listeners.empty() ? nullptr : m_listeners.front();
}

void Audio::Register(AudioListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}
void Audio::Unregister(AudioListener* listener) {
    std::erase(m_listeners, listener);
}
void Audio::Register(AudioSource* source) {
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
}
void Audio::Unregister(AudioSource* source) {
    std::erase(m_sources, source);
}

void Audio::SpatialGains(const glm::vec3& position, float volume, float minDistance, float maxDistance,
                         float spatialBlend, float& left, float& right) const {
    // This flat volume is the final answer when there is no listener or no blend.
    left = right = volume;
    const AudioListener* listener = Listener();
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (!listener || blend <= 0.0f) return;
    const Transform& ears = listener->GetTransform();
    const glm::vec3 offset = position - ears.Position();
    const float distance = glm::length(offset);
    // Only the sideways part of the direction counts, so straight ahead and straight behind both
    // give pan 0. Almost at the ears there is no usable direction, and the sound is centred.
    const float pan = distance > 1e-4f ? glm::dot(offset / distance, ears.Right()) : 0.0f;
    float panLeft = 1.0f, panRight = 1.0f;
    PanGains(pan, panLeft, panRight);
    const float gain = DistanceGain(distance, minDistance, maxDistance);
    // spatialBlend mixes the flat and the placed versions.
    left = volume * ((1.0f - blend) + blend * gain * panLeft);
    right = volume * ((1.0f - blend) + blend * gain * panRight);
}

VoiceId Audio::PlayClipAtPoint(const std::string& clip, const glm::vec3& position, float volume,
                               float maxDistance) {
    VoiceParams params;
    SpatialGains(position, volume, 1.0f, maxDistance, 1.0f, params.gainLeft, params.gainRight);
    const VoiceId id = m_mixer.Play(Clip(clip), params);
    // An id of 0 means nothing was started, so there is no voice to re-aim.
    if (id) m_pointVoices[id] = {position, volume, maxDistance};
    return id;
}

VoiceId Audio::PlayUi(const std::string& clip, float volume) {
    VoiceParams params;
    params.gainLeft = params.gainRight = volume;
    return m_mixer.Play(Clip(clip), params);
}

void Audio::OnStage(TickStage stage, float dt) {
    if (stage != TickStage::Render) return;
    if (!m_device) {
        // Nobody pulls the mix: keep the voices' clocks with the game's.
        m_frameRemainder += static_cast<double>(dt) * m_mixer.OutputRate();
        // Only whole frames can be advanced, so the fraction carries over: 796.8 frames advance
        // 796 and leave 0.8 for the next call. Without this the voices would slowly fall behind.
        const auto frames = static_cast<int>(m_frameRemainder);
        m_frameRemainder -= frames;
        m_mixer.Advance(frames);
    }
    // After everything moved this frame: aim every placed voice from where the ears are now.
    for (AudioSource* source : m_sources) source->Refresh();
    for (auto it = m_pointVoices.begin(); it != m_pointVoices.end();) {
        VoiceParams params;
        SpatialGains(it->second.position, it->second.volume, 1.0f, it->second.maxDistance, 1.0f,
                     params.gainLeft, params.gainRight);
        // Set fails once the voice has ended, which is how finished point voices leave this map.
        if (!m_mixer.Set(it->first, params)) {
            it = m_pointVoices.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace skirmish::platform

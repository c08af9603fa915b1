#pragma once
// The sound of one runtime: its mixer, the output device when there is one, the clip library
// and the listener. 3D voices are re-aimed once per frame from the listener's pose.
// Without a device (headless, or a device that would not open) everything still runs: voices
// advance with the game clock, and tests can pull the mixer by hand to hear what a player would.
#include "platform/audio/AudioMixer.h"
#include "platform/core/RuntimeSystem.h"

#include <glm/vec3.hpp>

#include <SDL_audio.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace skirmish::platform {

class AudioListener;
class AudioSource;
class Runtime;

// How loud a 3D sound is at a distance: full up to minDistance, falling as minDistance / d,
// and faded to silence at maxDistance.
float DistanceGain(float distance, float minDistance, float maxDistance);
// Equal-power left and right gains for a pan in [-1 (left), 1 (right)].
void PanGains(float pan, float& left, float& right);

class Audio : public RuntimeSystem {
public:
    explicit Audio(Runtime& runtime);
    ~Audio() override;
    static Audio& Of(Runtime& runtime);

    // Opens the output device (SDL_AUDIODRIVER=dummy works headless); false, logged, on failure.
    bool OpenDevice();
    void CloseDevice();
    bool HasDevice() const { return m_device != 0; }

    AudioMixer& Mixer() { return m_mixer; }
    void SetMasterVolume(float volume) { m_mixer.SetMasterVolume(volume); }
    float MasterVolume() const { return m_mixer.MasterVolume(); }

    // assets/audio/NAME.wav, else a generated placeholder of that name, else a plain beep
    // (logged once), so a missing sound never silences the game without a word.
    ClipPtr Clip(const std::string& name);
    void AddClip(ClipPtr clip);

    // A sound at a world point that plays once and is forgotten.
    VoiceId PlayClipAtPoint(const std::string& clip, const glm::vec3& position, float volume = 1.0f,
                            float maxDistance = 100.0f);
    // A sound without position (the HUD's clicks).
    VoiceId PlayUi(const std::string& clip, float volume = 1.0f);

    AudioListener* Listener() const;
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);

    // Left and right gains of a 3D sound for the current listener.
    void SpatialGains(const glm::vec3& position, float volume, float minDistance, float maxDistance,
                      float spatialBlend, float& left, float& right) const;

    void OnStage(TickStage stage, float dt) override;

private:
    static void Callback(void* userdata, Uint8* stream, int length);

    struct PointVoice {
        glm::vec3 position;
        float volume;
        float maxDistance;
    };

    Runtime& m_runtime;
    AudioMixer m_mixer;
    SDL_AudioDeviceID m_device = 0;
    double m_frameRemainder = 0.0;
    bool m_sdlAudioStarted = false;
    std::unordered_map<std::string, ClipPtr> m_clips;
    std::unordered_set<std::string> m_warned;
    std::vector<AudioListener*> m_listeners;
    std::vector<AudioSource*> m_sources;
    std::unordered_map<VoiceId, PointVoice> m_pointVoices;
};

}  // namespace skirmish::platform

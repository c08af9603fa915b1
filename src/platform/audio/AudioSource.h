#pragma once
// A sound attached to an object. spatialBlend 0 plays it flat (both ears, no fall-off);
// 1 places it at the object with distance fall-off and panning.
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"

#include <string>

namespace skirmish::platform {

class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 100.0f;
    bool mute = false;

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    // Another clip over whatever plays, with this source's place and settings.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

    // Called by the audio service each frame with the listener's view of this source.
    void Refresh();

private:
    VoiceParams ParamsFor(float volumeScale) const;

    VoiceId m_voice = 0;
    bool m_paused = false;
    std::vector<std::pair<VoiceId, float>> m_oneShots;
};

// The ears: usually on the main camera. The first live one is used.
class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace skirmish::platform

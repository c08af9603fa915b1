#pragma once
// Our mixer: voices of clips at a pitch, with left and right gains, summed into a stereo float
// buffer. A limiter keeps the sum inside [-1, 1] without flattening the peaks that reach it.
// The audio thread calls Mix; the game thread starts, changes and stops voices; a mutex keeps
// the two apart, and is held only for short copies.
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace skirmish::platform {

using VoiceId = std::uint32_t;

struct VoiceParams {
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
};

class AudioMixer {
public:
    static constexpr int kOutputRate = 48000;

    explicit AudioMixer(int outputRate = kOutputRate) : m_outputRate(outputRate) {}

    // 0 when the clip is empty.
    VoiceId Play(ClipPtr clip, const VoiceParams& params);
    // False when the voice has ended (or never was).
    bool Set(VoiceId id, const VoiceParams& params);
    void Stop(VoiceId id);
    void StopAll();
    bool IsPlaying(VoiceId id) const;
    // Position of the voice in its clip, in seconds; negative when it has ended.
    float PlaybackTime(VoiceId id) const;
    std::size_t VoiceCount() const;

    void SetMasterVolume(float volume);
    float MasterVolume() const;

    // Fills `frames` stereo frames (2 * frames floats).
    void Mix(float* out, int frames);
    // Moves every voice on by `frames` without producing sound: with no device pulling the
    // mix, sounds still end on time and finished voices do not pile up.
    void Advance(int frames);
    std::uint64_t FramesMixed() const;
    int OutputRate() const { return m_outputRate; }

private:
    struct Voice {
        VoiceId id = 0;
        ClipPtr clip;
        VoiceParams params;
        double position = 0.0;  // in clip frames
    };
    // Adds one voice into the buffer; false when it ran out.
    bool MixVoice(Voice& voice, float* out, int frames) const;

    int m_outputRate;
    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    VoiceId m_nextId = 1;
    float m_master = 1.0f;
    float m_limiterGain = 1.0f;
    std::uint64_t m_framesMixed = 0;
};

}  // namespace skirmish::platform

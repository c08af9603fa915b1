/*
 * Keeps a list of playing voices, sums them into a stereo buffer and limits the result. Play adds
 * a voice, and Mix or Advance moves the voices on and removes those that ran out, with one mutex
 * guarding the shared state. An id is valid only while its voice is in the list; after that Set
 * returns false and PlaybackTime gives -1. Parameters are cleaned on entry, so the mixing loop can
 * rely on finite gains and a positive pitch.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

// Time for the limiter to recover after a loud peak: short enough to be unheard, long
// enough not to pump on every cycle of a low note.
constexpr float kLimiterReleaseSeconds = 0.15f;

// Needed before std::clamp, which passes NaN straight through; one NaN gain would spoil the whole
// sum.
float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

VoiceParams Sanitized(VoiceParams p) {
    p.gainLeft = std::clamp(Finite(p.gainLeft, 0.0f), 0.0f, 4.0f);
    p.gainRight = std::clamp(Finite(p.gainRight, 0.0f), 0.0f, 4.0f);
    // The lower bound stays above zero so that a voice that is not paused keeps moving towards its
    // end.
    p.pitch = std::clamp(Finite(p.pitch, 1.0f), 0.01f, 8.0f);
    return p;
}

}  // namespace

VoiceId AudioMixer::Play(ClipPtr clip, const VoiceParams& params) {
    // MixVoice relies on this: it subtracts 1 from the frame count, takes a remainder by it and
    // knows only mono and stereo layouts.
    if (!clip || clip->Frames() == 0 || clip->channels < 1 || clip->channels > 2) return 0;
    std::lock_guard lock(m_mutex);
    const VoiceId id = m_nextId++;
    // 0 means failure to callers, so the counter skips it when it wraps.
    if (m_nextId == 0) m_nextId = 1;
    m_voices.push_back({id, std::move(clip), Sanitized(params), 0.0});
    return id;
}

bool AudioMixer::Set(VoiceId id, const VoiceParams& params) {
    std::lock_guard lock(m_mutex);
    for (Voice& v : m_voices) {
        if (v.id == id) {
            v.params = Sanitized(params);
            return true;
        }
    }
    return false;
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_voices, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(m_mutex);
    m_voices.clear();
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(), [id](const Voice& v) { return v.id == id; });
}

float AudioMixer::PlaybackTime(VoiceId id) const {
    std::lock_guard lock(m_mutex);
    for (const Voice& v : m_voices) {
        // The position counts clip frames, so the clip's own rate turns it into seconds: frame
        // 12000 of a 24000 Hz clip is 0.5 s, whatever the pitch.
        if (v.id == id) return static_cast<float>(v.position / static_cast<double>(v.clip->sampleRate));
    }
    return -1.0f;
}

std::size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(m_mutex);
    return m_voices.size();
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_master = std::clamp(Finite(volume, 1.0f), 0.0f, 1.0f);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(m_mutex);
    return m_master;
}

std::uint64_t AudioMixer::FramesMixed() const {
    std::lock_guard lock(m_mutex);
    return m_framesMixed;
}

// Runs with m_mutex already held by Mix; taking the lock again here would deadlock.
bool AudioMixer::MixVoice(Voice& voice, float* out, int frames) const {
    const AudioClip& clip = *voice.clip;
    const auto length = static_cast<double>(clip.Frames());
    // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz output moves 0.5 at pitch 1 and
    // 1.0 at pitch 2.
    const double step = static_cast<double>(voice.params.pitch) * clip.sampleRate / m_outputRate;
    const float gl = voice.params.gainLeft, gr = voice.params.gainRight;
    const bool stereo = clip.channels == 2;
    const float* s = clip.samples.data();
    const auto last = static_cast<std::size_t>(clip.Frames() - 1);
    for (int i = 0; i < frames; ++i) {
        // Tested before reading, so a voice that ends exactly with the buffer is removed by the
        // next Mix.
        if (voice.position >= length) {
            if (!voice.params.loop) return false;
            // The remainder keeps the overshoot, so a loop stays in time instead of restarting at
            // exactly 0.
            voice.position = std::fmod(voice.position, length);
        }
        // Linear interpolation between neighbouring frames; a loop wraps to its start.
        const auto i0 = static_cast<std::size_t>(voice.position);
        // At the final frame a voice that does not loop blends with itself, which avoids reading
        // past the samples.
        const std::size_t i1 = i0 < last ? i0 + 1 : (voice.params.loop ? 0 : last);
        const auto t = static_cast<float>(voice.position - static_cast<double>(i0));
        float left, right;
        if (stereo) {
            left = s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * t;
            right = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * t;
        } else {
            left = right = s[i0] + (s[i1] - s[i0]) * t;
        }
        // Added rather than assigned, because all voices share the buffer that Mix has cleared.
        out[i * 2] += left * gl;
        out[i * 2 + 1] += right * gr;
        voice.position += step;
    }
    return true;
}

void AudioMixer::Advance(int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_voices, [&](Voice& v) {
        if (v.params.paused) return false;
        const auto length = static_cast<double>(v.clip->Frames());
        // The same step as in MixVoice, taken for all frames at once, so a voice ends after the
        // same time with or without a device.
        v.position += static_cast<double>(v.params.pitch) * v.clip->sampleRate / m_outputRate * frames;
        if (v.position < length) return false;
        if (!v.params.loop) return true;
        v.position = std::fmod(v.position, length);
        return false;
    });
    m_framesMixed += static_cast<std::uint64_t>(frames);
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    std::lock_guard lock(m_mutex);
    // The predicate does the mixing as well as the test. Paused voices skip MixVoice, so they stay
    // silent, keep their place and are not removed.
    std::erase_if(m_voices, [&](Voice& v) { return !v.params.paused && !MixVoice(v, out, frames); });
    const float release = 1.0f / (kLimiterReleaseSeconds * static_cast<float>(m_outputRate));
    for (int i = 0; i < frames; ++i) {
        float& l = out[i * 2];
        float& r = out[i * 2 + 1];
        l *= m_master;
        r *= m_master;
        // Both ears share one peak and one gain, so limiting does not shift the stereo image.
        const float peak = std::max(std::abs(l), std::abs(r));
        // Instant attack: the gain for this frame never lets it pass 1.
        const float needed = peak > 1.0f ? 1.0f / peak : 1.0f;
        // Recovery closes a fixed share of the gap to 1 on each frame: at 48000 Hz that is 8 /
        // 7200, or 1/900, so a gain of 0.5 rises to about 0.5006.
        m_limiterGain = std::min(m_limiterGain + (1.0f - m_limiterGain) * release * 8.0f, 1.0f);
        // Must follow the recovery step, or the gain could rise above what this frame allows. A
        // peak of 2 pulls it down to 0.5 at once.
        m_limiterGain = std::min(m_limiterGain, needed);
        l *= m_limiterGain;
        r *= m_limiterGain;
    }
    m_framesMixed += static_cast<std::uint64_t>(frames);
}

}  // namespace skirmish::platform

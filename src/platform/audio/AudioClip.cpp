/*
 * Produces clips for the mixer, either by converting a WAV file with SDL or by computing a
 * waveform sample by sample. LoadWav changes only the sample format and channel count and reports
 * failures as an AssetError. MakePlaceholder chooses tone settings by name and passes them to
 * MakeTone, which builds a mono clip.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace skirmish::platform {

Expected<ClipPtr> LoadWav(const std::filesystem::path& path) {
    // SDL's audio conversion needs no device, only the library.
    SDL_AudioSpec wavSpec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.string().c_str(), &wavSpec, &buffer, &length)) {
        return AssetError{path.string(), "", std::string("not a readable WAV file: ") + SDL_GetError()};
    }
    const int channels = wavSpec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    // The source and target rates are the same, so no resampling happens here; the mixer makes up
    // the difference through its step size.
    if (SDL_BuildAudioCVT(&cvt, wavSpec.format, wavSpec.channels, wavSpec.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(channels), wavSpec.freq) < 0) {
        SDL_FreeWAV(buffer);
        return AssetError{path.string(), "", std::string("cannot convert its samples: ") + SDL_GetError()};
    }
    // SDL converts in place, so the buffer needs room for the data at its largest. 16-bit samples,
    // for example, double in size as floats.
    std::vector<Uint8> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::copy(buffer, buffer + length, work.begin());
    // The samples now live in the work buffer, so SDL's own buffer is released before the
    // remaining returns.
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        return AssetError{path.string(), "", std::string("cannot convert its samples: ") + SDL_GetError()};
    }
    // len_cvt is filled in by SDL_ConvertAudio, which is skipped when the file already has the
    // right format.
    const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    auto clip = std::make_shared<AudioClip>();
    clip->name = path.stem().string();
    clip->sampleRate = wavSpec.freq;
    clip->channels = channels;
    clip->samples.resize(static_cast<std::size_t>(bytes) / sizeof(float));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    if (clip->samples.empty()) return AssetError{path.string(), "", "the file holds no samples"};
    return ClipPtr(std::move(clip));
}

ClipPtr MakeTone(const std::string& name, const ToneSpec& tone, int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = sampleRate;
    clip->channels = 1;
    // Negative lengths become zero frames, and 0.25 s at 48000 Hz becomes 12000.
    const auto frames =
        static_cast<std::size_t>(std::max(tone.seconds, 0.0f) * static_cast<float>(sampleRate));
    clip->samples.resize(frames);
    double phase = 0.0;
    // The noise generator below would stay at zero forever if it started there.
    std::uint32_t noise = tone.seed ? tone.seed : 1u;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        // Dividing by frames - 1 lets the last sample reach endFrequency; a clip of one frame
        // would divide by zero.
        const float progress = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0.0f;
        const float frequency = tone.endFrequency > 0.0f
                                    ? tone.frequency + (tone.endFrequency - tone.frequency) * progress
                                    : tone.frequency;
        // Phase is summed in cycles rather than computed from t, so a sweep changes pitch without
        // jumps in the wave. Only the fraction is kept, which the waveforms below expect in [0,
        // 1).
        phase += static_cast<double>(frequency) / static_cast<double>(sampleRate);
        phase -= std::floor(phase);
        float value = 0.0f;
        switch (tone.waveform) {
            case Waveform::Sine:
                value = static_cast<float>(std::sin(phase * 2.0 * std::numbers::pi));
                break;
            case Waveform::Square:
                value = phase < 0.5 ? 1.0f : -1.0f;
                break;
            case Waveform::Saw:
                value = static_cast<float>(phase * 2.0 - 1.0);
                break;
            case Waveform::Noise:
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // Scales the 32-bit value from 0..2^32 down to 0..2, then shifts it to -1..1.
                value = static_cast<float>(noise) / 2147483648.0f - 1.0f;
                break;
        }
        // Short ramps at both ends, so no clip starts or stops with a click.
        float envelope = 1.0f;
        if (tone.attack > 0.0f) envelope = std::min(envelope, t / tone.attack);
        // The lower of the two ramps wins where they overlap. With 0.25 s and a decay of 0.1, the
        // fade starts at 0.15 s and stands at half level at 0.2 s.
        const float remaining = tone.seconds - t;
        if (tone.decay > 0.0f) envelope = std::min(envelope, remaining / tone.decay);
        clip->samples[i] = value * tone.volume * std::clamp(envelope, 0.0f, 1.0f);
    }
    return clip;
}

ClipPtr MakePlaceholder(const std::string& name, int sampleRate) {
    ToneSpec tone;
    if (name == "fire") {
        // Values follow the field order of ToneSpec: waveform, start and end frequency, seconds,
        // volume, attack, decay, seed. Here 0.16 s of the 0.18 s are fade, and the frequencies do
        // not affect noise.
        tone = {Waveform::Noise, 0.0f, 0.0f, 0.18f, 0.8f, 0.001f, 0.16f, 7};
    } else if (name == "explosion") {
        tone = {Waveform::Noise, 0.0f, 0.0f, 0.9f, 0.9f, 0.002f, 0.85f, 11};
    } else if (name == "reload") {
        tone = {Waveform::Square, 220.0f, 330.0f, 0.25f, 0.3f, 0.005f, 0.1f, 1};
    } else if (name == "hit") {
        tone = {Waveform::Sine, 880.0f, 660.0f, 0.08f, 0.5f, 0.001f, 0.06f, 1};
    } else if (name == "step") {
        tone = {Waveform::Noise, 0.0f, 0.0f, 0.06f, 0.25f, 0.002f, 0.05f, 3};
    } else if (name == "pickup") {
        tone = {Waveform::Sine, 660.0f, 1320.0f, 0.15f, 0.4f, 0.005f, 0.08f, 1};
    } else if (name == "click") {
        tone = {Waveform::Square, 1200.0f, 0.0f, 0.03f, 0.2f, 0.001f, 0.02f, 1};
    } else if (name == "beep") {
        tone = {Waveform::Sine, 440.0f, 0.0f, 0.2f, 0.4f, 0.005f, 0.05f, 1};
    } else {
        // A null result tells Audio::Clip to warn and use the beep.
        return nullptr;
    }
    return MakeTone(name, tone, sampleRate);
}

}  // namespace skirmish::platform

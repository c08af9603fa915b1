#pragma once
// Sound data in the mixer's format: 32-bit float samples, interleaved, one or two channels.
#include "platform/core/AssetError.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace skirmish::platform {

struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    int channels = 1;
    std::vector<float> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    float Length() const {
        return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// A WAV file converted to float at its own rate, mono or stereo (more channels fold to two).
Expected<ClipPtr> LoadWav(const std::filesystem::path& path);

enum class Waveform { Sine, Square, Saw, Noise };

struct ToneSpec {
    Waveform waveform = Waveform::Sine;
    float frequency = 440.0f;
    float endFrequency = 0.0f;  // a sweep towards this frequency; 0 keeps the pitch
    float seconds = 0.2f;
    float volume = 0.5f;
    float attack = 0.005f;   // seconds to full volume
    float decay = 0.15f;     // seconds of the fade at the end
    std::uint32_t seed = 1;  // for noise, so placeholders sound the same every run
};

// A generated sound, for placeholders until recorded ones exist.
ClipPtr MakeTone(const std::string& name, const ToneSpec& tone, int sampleRate = 48000);
// Placeholder sounds by name ("fire", "reload", "hit", "explosion", "step", "pickup", "click",
// "beep"); none for other names.
ClipPtr MakePlaceholder(const std::string& name, int sampleRate = 48000);

}  // namespace skirmish::platform

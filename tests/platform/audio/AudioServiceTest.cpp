// The audio service: fall-off, panning from the listener, clip loading and the real device.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "support/TestRuntime.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

namespace skirmish::testing {
namespace {

using platform::Audio;
using platform::AudioListener;
using platform::AudioSource;

// With a near distance of 1 and a far one of 100, the gain is exactly 1 up to the first and
// exactly 0 from the second on.
TEST(AudioFalloff, FullNearSilentAtMaxDistance) {
    struct Case {
        float distance, expected;
    };
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {100.0f, 0.0f}, {1000.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(platform::DistanceGain(c.distance, 1.0f, 100.0f), c.expected) << c.distance;
    float previous = 1.0f;
    // Starts just past the near distance, so even the first gain must be below 1. Each later one
    // must be strictly lower than the one before, up to 96.5.
    for (float d = 1.5f; d < 100.0f; d += 5.0f) {
        const float gain = platform::DistanceGain(d, 1.0f, 100.0f);
        EXPECT_LT(gain, previous) << "quieter with every step away, at " << d;
        previous = gain;
    }
}

// The strength of one output frame on both sides, without sign.
struct Heard {
    float left = 0.0f, right = 0.0f;
};

// Runs one game frame first so that moved transforms reach the mixer, then mixes 100 stereo
// frames. Samples alternate left and right, so 100 and 101 are the two sides of frame 50. Taken at
// the same moment, they differ by panning and not by the waveform.
Heard Listen(TestRuntime& rt) {
    rt.Run(1);
    std::vector<float> out(200);
    Audio::Of(rt.runtime).Mixer().Mix(out.data(), 100);
    return {std::abs(out[100]), std::abs(out[101])};
}

TEST(AudioSources, AreHeardFromWhereTheListenerStands) {
    TestRuntime rt;
    auto& ears = rt->GetScene().CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    auto& object = rt->GetScene().CreateObject("Radio");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = "beep";
    // One voice serves all the cases below, so it must not run out between them.
    source.loop = true;
    source.maxDistance = 50.0f;
    source.Play();

    struct Case {
        const char* name;
        glm::vec3 position;
        glm::vec3 earsEuler;
        bool rightLouder, leftLouder, silent;
    };
    // Turning the listener by 180 degrees swaps its sides, so a source at x = 5 is then heard on
    // the left. The last case stands at 80, beyond the source's maxDistance of 50.
    const Case cases[] = {
        {"to the right", {5, 0, 0}, {0, 0, 0}, true, false, false},
        {"to the left", {-5, 0, 0}, {0, 0, 0}, false, true, false},
        {"to the right after the listener turned around", {5, 0, 0}, {0, 180, 0}, false, true, false},
        {"beyond hearing", {80, 0, 0}, {0, 0, 0}, false, false, true},
    };
    for (const auto& c : cases) {
        object.GetTransform().SetPosition(c.position);
        ears.GetTransform().SetEulerAngles(c.earsEuler);
        const Heard heard = Listen(rt);
        if (c.silent) {
            EXPECT_EQ(heard.left + heard.right, 0.0f) << c.name;
            continue;
        }
        // A side counts as louder only when it has more than 1.5 times the other's level. Both
        // directions are checked, so sound from the wrong side fails as well.
        EXPECT_EQ(heard.right > heard.left * 1.5f, c.rightLouder) << c.name;
        EXPECT_EQ(heard.left > heard.right * 1.5f, c.leftLouder) << c.name;
    }
    source.Object().SetActive(false);
    // No frame runs after SetActive, so the voice has to be gone at once.
    EXPECT_EQ(Audio::Of(rt.runtime).Mixer().VoiceCount(), 0u) << "a disabled source stops";
}

TEST(AudioClips, LoadFromWavFilesOrFallBackToPlaceholders) {
    TempDir assets;
    std::filesystem::create_directories(assets.Path() / "audio");
    // The runtime below starts from this temporary folder and needs its app.json there. The sound
    // files are the test's own.
    std::filesystem::copy_file(std::filesystem::path(SKIRMISH_ASSETS_DIR) / "app.json",
                               assets.Path() / "app.json");
    {
        // 4 frames of 16-bit mono at 8 kHz: 0, half, -half, full.
        std::ofstream wav(assets.Path() / "audio" / "tick.wav", std::ios::binary);
        // Full scale for 16 bits is 32768, so 16384 must load as 0.5.
        const std::int16_t samples[] = {0, 16384, -16384, 32767};
        auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        // The RIFF size counts what follows its own field: 36 header bytes plus 8 of samples. The
        // format is PCM with one channel, 8000 frames a second at 2 bytes each, so 16000 bytes a
        // second. The commas keep the writes in order, and the numbers go out in the host's byte
        // order, which fits WAV on little-endian machines.
        wav.write("RIFF", 4), u32(36 + sizeof samples), wav.write("WAVEfmt ", 8), u32(16), u16(1), u16(1),
            u32(8000), u32(16000), u16(2), u16(16), wav.write("data", 4), u32(sizeof samples);
        wav.write(reinterpret_cast<const char*>(samples), sizeof samples);
        // The unnamed stream closes at the end of this statement, and the named one at the end of
        // the block, so both files are complete before the runtime starts.
        std::ofstream(assets.Path() / "audio" / "broken.wav") << "RIFF but not really";
    }
    TestRuntime rt({}, assets.Path());
    platform::LogCapture log;
    Audio& audio = Audio::Of(rt.runtime);
    const auto tick = audio.Clip("tick");
    ASSERT_TRUE(tick);
    // Fatal, because the checks below index into the samples.
    ASSERT_EQ(tick->Frames(), 4u);
    EXPECT_EQ(tick->sampleRate, 8000);
    EXPECT_NEAR(tick->samples[1], 0.5f, 1e-3f);
    EXPECT_NEAR(tick->samples[2], -0.5f, 1e-3f);

    // The folder has no file for this name, yet a clip with the right name comes back.
    EXPECT_EQ(audio.Clip("fire")->name, "fire") << "generated placeholder";
    EXPECT_TRUE(audio.Clip("broken")) << "an unreadable file still sounds";
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Sound broken is unreadable"));
    EXPECT_TRUE(audio.Clip("nothing"));
    EXPECT_TRUE(audio.Clip("nothing"));
    // The missing name was asked for twice but may be logged only once, or a sound played often
    // would flood the log.
    EXPECT_EQ(log.Count("Sound nothing does not exist; a beep plays instead"), 1);
}

TEST(AudioDevice, TheDummyDriverPullsTheMix) {
    // Named here as well as in the test environment: this test is about that driver.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    TestRuntime rt;
    Audio& audio = Audio::Of(rt.runtime);
    ASSERT_TRUE(audio.OpenDevice()) << SDL_GetError();
    audio.PlayUi("beep");
    // The device runs on its own thread; wait for its first buffers (bounded, not a timing check).
    for (int i = 0; i < 300 && audio.Mixer().FramesMixed() == 0; ++i) SDL_Delay(10);
    EXPECT_GT(audio.Mixer().FramesMixed(), 0u);
    audio.CloseDevice();
    EXPECT_FALSE(audio.HasDevice());
}

}  // namespace
}  // namespace skirmish::testing

namespace skirmish::testing {
namespace {

// No device is opened and nothing calls Mix here, so the voices can only move on with the game's
// own time.
TEST(AudioWithoutDevice, VoicesKeepTheGameClock) {
    TestRuntime rt;
    Audio& audio = Audio::Of(rt.runtime);
    const auto shot = audio.PlayClipAtPoint("fire", {0, 0, 0});  // 0.18 s
    auto& object = rt->GetScene().CreateObject("Loop");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = "beep";
    source.loop = true;
    source.Play();
    rt.RunFor(0.1f);
    EXPECT_TRUE(audio.Mixer().IsPlaying(shot));
    rt.RunFor(0.2f);
    // 0.3 s have passed by now, more than the shot's 0.18 s.
    EXPECT_FALSE(audio.Mixer().IsPlaying(shot)) << "a one-shot ends on time though nothing is heard";
    EXPECT_TRUE(source.IsPlaying()) << "a loop goes on";
    for (int i = 0; i < 200; ++i) audio.PlayClipAtPoint("hit", {0, 0, 0});
    rt.RunFor(0.5f);
    // The one voice left is the loop. The 200 shots must be gone even though no device played
    // them.
    EXPECT_EQ(audio.Mixer().VoiceCount(), 1u) << "finished one-shots do not pile up";
}

}  // namespace
}  // namespace skirmish::testing

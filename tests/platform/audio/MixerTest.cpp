// The mixer pulled by hand: levels, limiting, looping, pitch and master volume.
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace skirmish::platform {
namespace {

// A clip with one steady value, so an output sample shows the gains directly. At the default rate
// one clip frame fills one output frame, and 0 frames gives an empty clip.
ClipPtr Constant(float value, int frames, int rate = AudioMixer::kOutputRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->samples.assign(static_cast<std::size_t>(frames), value);
    return clip;
}

// Moves the mixer on by this many frames. The result has two samples per frame, left at even
// indexes and right at odd ones.
std::vector<float> Pull(AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(AudioMixer, TwoLoudSourcesNeverClip) {
    AudioMixer mixer;
    ToneSpec tone;
    tone.waveform = Waveform::Square;
    tone.volume = 1.0f;
    tone.seconds = 0.5f;
    // Without attack and decay the tones are at full level from the start, so their sum would come
    // to 2 without a limiter.
    tone.attack = tone.decay = 0.0f;
    mixer.Play(MakeTone("a", tone), {});
    tone.frequency = 300.0f;
    mixer.Play(MakeTone("b", tone), {});
    const auto out = Pull(mixer, 4800);
    EXPECT_LE(Peak(out), 1.0f);
    EXPECT_GT(Peak(out), 0.95f) << "the limiter lowers the sum to full scale, not below";
}

TEST(AudioMixer, QuietMixesPassUntouched) {
    AudioMixer mixer;
    mixer.Play(Constant(0.25f, 1000), {});
    // The first two parameters are the left and right gain. The sum stays at or below 0.5, where
    // the limiter has nothing to do.
    mixer.Play(Constant(0.25f, 1000), {0.5f, 1.0f});
    const auto out = Pull(mixer, 500);
    EXPECT_FLOAT_EQ(out[200], 0.375f) << "left: 0.25 + 0.25 * 0.5";
    EXPECT_FLOAT_EQ(out[201], 0.5f) << "right: 0.25 + 0.25";
}

TEST(AudioMixer, VoicesEndLoopOrRunFasterWithPitch) {
    struct Case {
        const char* name;
        VoiceParams params;
        int pulledFrames;
        bool stillPlaying;
    };
    // The parameters are left gain, right gain, pitch, loop and paused, and the clip has 1000
    // frames. At double pitch it is used up after 500 output frames, so 600 is past its end. The
    // paused voice must outlast 5000 without looping.
    const Case cases[] = {
        {"ends after its clip", {}, 1200, false},
        {"plays until its clip ends", {}, 900, true},
        {"loops", {1, 1, 1, true, false}, 5000, true},
        {"double pitch ends in half the time", {1, 1, 2.0f, false, false}, 600, false},
        {"a paused voice keeps its place", {1, 1, 1, false, true}, 5000, true},
    };
    for (const auto& c : cases) {
        // A new mixer for each case, so no voice carries over.
        AudioMixer mixer;
        const VoiceId id = mixer.Play(Constant(0.5f, 1000), c.params);
        Pull(mixer, c.pulledFrames);
        EXPECT_EQ(mixer.IsPlaying(id), c.stillPlaying) << c.name;
    }
}

TEST(AudioMixer, MasterVolumeScalesAndBadValuesAreTamed) {
    AudioMixer mixer;
    mixer.SetMasterVolume(0.5f);
    mixer.Play(Constant(0.5f, 1000), {NAN, 1.0f, NAN, false, false});
    const auto out = Pull(mixer, 100);
    // 0.5 from the clip times the master volume of 0.5. The pitch is not a number either, and the
    // voice must still sound.
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[0], 0.0f) << "a gain that is not a number plays silent";
    // The id 0 stands for no voice: a null clip and an empty one are both turned down this way.
    EXPECT_EQ(mixer.Play(nullptr, {}), 0u);
    EXPECT_EQ(mixer.Play(Constant(0.5f, 0), {}), 0u);
}

TEST(AudioMixer, ResamplesClipsOfOtherRates) {
    AudioMixer mixer;
    // A 24 kHz clip of 1000 frames lasts twice as many output frames.
    const VoiceId id = mixer.Play(Constant(0.5f, 1000, 24000), {});
    // The clip lasts 2000 output frames, so it still plays after 1900 and has ended after 2100.
    Pull(mixer, 1900);
    EXPECT_TRUE(mixer.IsPlaying(id));
    Pull(mixer, 200);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

}  // namespace
}  // namespace skirmish::platform

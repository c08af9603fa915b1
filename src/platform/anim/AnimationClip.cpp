/*
 * Turns a clip's JSON into keyed tracks and events, and samples those tracks at a given time.
 * Parse hands the values to a ClipParser, which remembers the first error, and returns either that
 * error or the finished clip. Sample wraps the time once and asks SampleTrack for each keyed
 * channel; SampleTrack finds the keys on either side through Locate. Sampling does no checks of
 * its own: it relies on Parse for ascending key times, as many values as times, and a positive
 * length.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace skirmish::platform {
namespace {

// Index of the last key at or before `time`, and how far `time` is towards the next key.
struct KeySpan {
    std::size_t index = 0;
    float t = 0.0f;
};

// For an empty track this still answers index 0, so callers must rule that out first. A t above 0
// is only returned when a key follows the index, which is what lets SampleTrack read index + 1.
KeySpan Locate(const std::vector<float>& times, float time) {
    if (times.size() < 2 || time <= times.front()) return {0, 0.0f};
    if (time >= times.back()) return {times.size() - 1, 0.0f};
    // The first key later than the time, so the one before it is at or before the time. With keys
    // at 0, 0.5 and 1 and a time of 0.6, next is key 2, i is 1 and t is 0.1 / 0.5 = 0.2. Where two
    // inner keys share a time, the later one wins at that time.
    const auto next = std::upper_bound(times.begin(), times.end(), time);
    const std::size_t i = static_cast<std::size_t>(next - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    return {i, span > 0.0f ? (time - times[i]) / span : 0.0f};
}

class ClipParser {
public:
    ClipParser(const std::string& file) : m_file(file) {}

    std::optional<AssetError> error;

    // Only the first error is kept. Parsing may carry on for a while after it, and what fails then
    // must not hide the original cause.
    void Fail(const std::string& path, std::string message) {
        if (!error) error = AssetError{m_file, path, std::move(message)};
    }

    std::optional<float> Number(const nlohmann::json& value, const std::string& path) {
        if (!value.is_number() || !std::isfinite(value.get<double>())) {
            Fail(path, "expected a finite number");
            return std::nullopt;
        }
        return value.get<float>();
    }

    // The caller's array must have room for max values. The count is set before the elements are
    // read, so it and the array are only meaningful when this returns true.
    bool Numbers(const nlohmann::json& value, const std::string& path, std::size_t min, std::size_t max,
                 float* out, std::size_t& count) {
        if (!value.is_array() || value.size() < min || value.size() > max) {
            Fail(path, "expected " + std::to_string(min) + (min == max ? "" : " or " + std::to_string(max)) +
                           " numbers");
            return false;
        }
        count = value.size();
        for (std::size_t i = 0; i < count; ++i) {
            auto n = Number(value[i], path + "/" + std::to_string(i));
            if (!n) return false;
            out[i] = *n;
        }
        return true;
    }

    // [[time, value], ...] with times ascending inside the clip.
    template <typename T, typename Convert>
    void Keys(const nlohmann::json& list, const std::string& path, float length, KeyTrack<T>& out,
              std::size_t minValues, std::size_t maxValues, Convert convert) {
        if (!list.is_array() || list.empty())
            return Fail(path, "expected a non-empty array of [time, value] keys");
        // An error left by an earlier channel also stops this loop, so no keys are read after a
        // failure.
        for (std::size_t i = 0; i < list.size() && !error; ++i) {
            const std::string keyPath = path + "/" + std::to_string(i);
            const auto& key = list[i];
            if (!key.is_array() || key.size() != 2) return Fail(keyPath, "expected [time, value]");
            auto time = Number(key[0], keyPath + "/0");
            if (!time) return;
            // Compares with the clip's length, so Parse has to read the length before it reads the
            // bones.
            if (*time < 0.0f || *time > length) return Fail(keyPath + "/0", "key time lies outside the clip");
            // Equal times are allowed and make a jump: with keys at 0, 0.5, 0.5 and 1, the value
            // blends towards the second key and switches to the third at 0.5.
            if (!out.times.empty() && *time < out.times.back())
                return Fail(keyPath + "/0", "key times must not decrease");
            // Four is the largest maxValues that Parse passes, for quaternions; a channel with
            // more numbers needs a larger array.
            float numbers[4] = {};
            std::size_t count = 0;
            if (!Numbers(key[1], keyPath + "/1", minValues, maxValues, numbers, count)) return;
            // Time and value are added together, after every check has passed, because SampleTrack
            // uses an index into the times to read the values.
            out.times.push_back(*time);
            out.values.push_back(convert(numbers, count));
        }
    }

private:
    // Held by reference, so the string must outlive the parser; Parse uses both within one call.
    const std::string& m_file;
};

glm::vec3 ToVec3(const float* n, std::size_t) {
    return {n[0], n[1], n[2]};
}

// Three numbers are Euler angles, four are a quaternion written x, y, z, w. The glm constructor
// takes w first, hence n[3] in front: [0, 0, 0, 1] gives the identity.
glm::quat ToRotation(const float* n, std::size_t count) {
    if (count == 3) return EulerToQuat({n[0], n[1], n[2]});
    const glm::quat q(n[3], n[0], n[1], n[2]);
    const float len = glm::length(q);
    // Scales to unit length, as slerp expects; a quaternion of almost zero length has no direction
    // and becomes the identity instead of being divided by zero.
    return len > 1e-6f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

// The track must hold at least one key. A t of 0 returns the key itself, which also avoids reading
// past the last value when the time is at or after the final key.
glm::vec3 SampleTrack(const KeyTrack<glm::vec3>& track, float time) {
    const KeySpan span = Locate(track.times, time);
    if (span.t <= 0.0f) return track.values[span.index];
    return glm::mix(track.values[span.index], track.values[span.index + 1], span.t);
}

glm::quat SampleTrack(const KeyTrack<glm::quat>& track, float time) {
    const KeySpan span = Locate(track.times, time);
    if (span.t <= 0.0f) return track.values[span.index];
    // glm::slerp takes the short way round, so keys across the +/- flip still turn smoothly.
    return glm::slerp(track.values[span.index], track.values[span.index + 1], span.t);
}

float AnimationClip::WrapTime(float time) const {
    if (!loop) return std::clamp(time, 0.0f, length);
    // fmod keeps the sign of the time, so negative results are shifted up by one length: with a
    // length of 2, -0.5 becomes 1.5. A time of exactly 2 becomes 0, the start of the clip. The
    // length must not be 0.
    const float wrapped = std::fmod(time, length);
    return wrapped < 0.0f ? wrapped + length : wrapped;
}

// Only length and loop come from the clip; the keys come from the track passed in. All three
// channels use the same wrapped time.
BoneSample AnimationClip::Sample(const BoneTrack& track, float time) const {
    const float t = WrapTime(time);
    BoneSample out;
    if (!track.position.Empty()) {
        out.hasPosition = true;
        out.position = SampleTrack(track.position, t);
    }
    if (!track.rotation.Empty()) {
        out.hasRotation = true;
        out.rotation = SampleTrack(track.rotation, t);
    }
    if (!track.scale.Empty()) {
        out.hasScale = true;
        out.scale = SampleTrack(track.scale, t);
    }
    return out;
}

Expected<AnimationClip> AnimationClip::Parse(const nlohmann::json& document, const std::string& file) {
    ClipParser parser(file);
    AnimationClip clip;
    if (!document.is_object()) return AssetError{file, "", "expected a clip object"};
    for (const auto& [key, value] : document.items()) {
        // Unknown keys are errors, so a misspelt optional key such as "loop" is reported and not
        // silently ignored.
        if (key != "name" && key != "length" && key != "loop" && key != "bones" && key != "events")
            parser.Fail("/" + key, "unknown clip key");
    }
    if (auto it = document.find("name"); it != document.end()) {
        if (!it->is_string())
            parser.Fail("/name", "expected a text");
        else
            clip.name = it->get<std::string>();
    }
    if (auto it = document.find("loop"); it != document.end()) {
        if (!it->is_boolean())
            parser.Fail("/loop", "expected true or false");
        else
            clip.loop = it->get<bool>();
    }
    if (auto it = document.find("length"); it == document.end()) {
        parser.Fail("/length", "a clip needs its length in seconds");
    } else if (auto length = parser.Number(*it, "/length")) {
        // A bad length is still stored, but the recorded error keeps the bones and events below
        // from being read against it.
        if (*length <= 0.0f) parser.Fail("/length", "the length must be positive");
        clip.length = *length;
    }
    if (auto bones = document.find("bones"); bones != document.end() && !parser.error) {
        if (!bones->is_object()) return AssetError{file, "/bones", "expected an object of bone names"};
        for (const auto& [bone, channels] : bones->items()) {
            const std::string path = "/bones/" + bone;
            if (!channels.is_object()) {
                parser.Fail(path, "expected an object with position, rotation or scale keys");
                break;
            }
            BoneTrack track;
            track.bone = bone;
            for (const auto& [channel, keys] : channels.items()) {
                const std::string channelPath = path + "/" + channel;
                if (channel == "position")
                    parser.Keys(keys, channelPath, clip.length, track.position, 3, 3, ToVec3);
                else if (channel == "scale")
                    parser.Keys(keys, channelPath, clip.length, track.scale, 3, 3, ToVec3);
                else if (channel == "rotation")
                    parser.Keys(keys, channelPath, clip.length, track.rotation, 3, 4, ToRotation);
                else
                    parser.Fail(channelPath, "expected position, rotation or scale");
            }
            // After a failed channel the track may be incomplete; that does no harm, since the
            // clip is not returned once an error is recorded.
            clip.tracks.push_back(std::move(track));
        }
    }
    if (auto events = document.find("events"); events != document.end() && !parser.error) {
        if (!events->is_array()) parser.Fail("/events", "expected an array of events");
        for (std::size_t i = 0; events->is_array() && i < events->size() && !parser.error; ++i) {
            const std::string path = "/events/" + std::to_string(i);
            const auto& event = (*events)[i];
            // The contains checks must come before the lookups, because reading a missing key from
            // a const JSON object is undefined.
            const bool wellFormed = event.is_object() && event.contains("time") &&
                                    event["time"].is_number() && event.contains("function") &&
                                    event["function"].is_string() &&
                                    !event["function"].get<std::string>().empty();
            if (!wellFormed) {
                parser.Fail(path, "an event needs a time and a function name");
                break;
            }
            // The fallback 0 never reaches a returned clip: when Number fails it has already
            // recorded the error.
            const float time = parser.Number(event["time"], path + "/time").value_or(0.0f);
            if (time < 0.0f || time > clip.length)
                parser.Fail(path + "/time", "event time lies outside the clip");
            clip.events.push_back({time, event["function"].get<std::string>()});
        }
        // Puts the events in the ascending order the header promises. The sort is stable, so
        // events at the same time keep their order in the file: A at 0.5, B at 0.2, C at 0.5
        // becomes B, A, C.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    if (parser.error) return *parser.error;
    return clip;
}

}  // namespace skirmish::platform

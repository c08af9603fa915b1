// The animator's pose: which clips a state plays with what weights, how layers blend them over
// the bind pose, and the look-at posture laid over the result.
#include "platform/anim/Animator.h"

#include "platform/core/MathUtil.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>

namespace skirmish::platform {
namespace {

// Depth-first search that never tests the root itself. With duplicate names the first match wins,
// so one deep under an earlier child beats a direct child that comes later.
Transform* FindDescendant(Transform& root, std::string_view name) {
    for (Transform* child : root.Children()) {
        if (child->Object().Name() == name) return child;
        if (Transform* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// The look-at posture turns these bones, parent first; the first two are the body's share.
constexpr std::string_view kLookAtChain[] = {"Spine", "Chest", "Neck", "Head"};
constexpr std::size_t kBodyBones = 2;

// Both vectors must be of unit length, as d is read as the cosine of the angle between them. The
// quaternion (1 + d, cross) points along the half-angle rotation and needs only normalising: at 90
// degrees d is 0, giving (1, axis), which normalises to 0.707 and 0.707 times the axis.
glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to) {
    const float d = glm::dot(from, to);
    if (d > 0.99999f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Near opposite vectors leave a cross product too short to give an axis, so a fixed half turn
    // about Y is used.
    if (d < -0.99999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 axis = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

}  // namespace

// An empty name or "." means the animator's own transform. Other names are searched for below it,
// and the result is null when none matches.
Transform* Animator::GetBoneTransform(std::string_view boneName) {
    if (boneName == "." || boneName.empty()) return &GetTransform();
    return FindDescendant(GetTransform(), boneName);
}

// Registers a bone at its first lookup and captures its bind pose at that moment. Misses are
// cached as -1 too, so an absent name costs one search; callers must test for a negative index.
int Animator::BoneIndex(std::string_view name) {
    const std::string key(name);
    if (auto it = m_boneIndex.find(key); it != m_boneIndex.end()) return it->second;
    Transform* transform = GetBoneTransform(name);
    int index = -1;
    if (transform) {
        index = static_cast<int>(m_bones.size());
        Bone bone;
        // The handle is kept beside the raw transform pointer so that later passes can test that
        // the object still exists before they touch the transform.
        bone.object.Reset(&transform->Object());
        bone.transform = transform;
        bone.bindPosition = transform->LocalPosition();
        bone.bindRotation = transform->LocalRotation();
        bone.bindScale = transform->LocalScale();
        m_bones.push_back(bone);
    }
    m_boneIndex.emplace(key, index);
    return index;
}

// Registers every bone that the clips or the look-at posture name, then sizes the masks and pose
// sums. Those must come last, because BoneIndex grows m_bones and they are indexed by bone.
void Animator::BindBones() {
    // Bones are bound once, at their pose when first animated: that pose is what layers blend over.
    m_bound = true;
    m_trackBones.clear();
    m_lookAtChain.clear();
    for (const auto& clip : m_controller->Clips()) {
        std::vector<int> bones;
        bones.reserve(clip->tracks.size());
        // Missing bones stay in the list as -1, so that entry t still belongs to track t of the
        // clip.
        for (const BoneTrack& track : clip->tracks) bones.push_back(BoneIndex(track.bone));
        m_trackBones.emplace_back(clip.get(), std::move(bones));
    }
    // TrackBones does a binary search by clip address. std::less gives a total order even for
    // pointers to unrelated objects, and both places must use the same one.
    std::sort(m_trackBones.begin(), m_trackBones.end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    // Chain bones that no clip moves join m_bones as well. EvaluatePose then puts them back at
    // their bind pose, so a look-at turn from an earlier frame does not pile up.
    for (std::string_view name : kLookAtChain) m_lookAtChain.push_back(BoneIndex(name));
    m_layerMasks.assign(m_layers.size(), std::vector<bool>(m_bones.size(), true));
    for (std::size_t l = 0; l < m_layers.size(); ++l) {
        const auto& mask = m_controller->layers[l].mask;
        if (mask.empty()) continue;
        for (const auto& [name, index] : m_boneIndex) {
            if (index < 0) continue;
            // A mask lists bones one by one and names must match exactly: naming a bone does not
            // include its children.
            m_layerMasks[l][static_cast<std::size_t>(index)] =
                std::find(mask.begin(), mask.end(), name) != mask.end();
        }
    }
    m_final.assign(m_bones.size(), PoseSum{});
    m_layerSum.assign(m_bones.size(), PoseSum{});
}

// An unknown clip yields an empty list, which makes the track loop in AddMotion do nothing.
const std::vector<int>& Animator::TrackBones(const AnimationClip& clip) {
    static const std::vector<int> none;
    auto it = std::lower_bound(
        m_trackBones.begin(), m_trackBones.end(), &clip,
        [](const auto& entry, const AnimationClip* key) { return std::less<>()(entry.first, key); });
    return it == m_trackBones.end() || it->first != &clip ? none : it->second;
}

// Fills one weight per child, in child order, adding up to 1; a tree without children gives an
// empty list.
void Animator::BlendWeights(const StateDef& state, std::vector<float>& weights) const {
    const std::size_t n = state.children.size();
    weights.assign(n, 0.0f);
    if (n == 0) return;
    auto value = [this](int parameter) {
        // A tree axis with no parameter reads as 0.
        return parameter >= 0 ? m_parameters[static_cast<std::size_t>(parameter)].floatValue : 0.0f;
    };
    if (state.kind == StateDef::Kind::Blend1D) {
        const float x = value(state.blendX);
        // The nearest threshold at or below x and the nearest at or above share the weight.
        int below = -1, above = -1;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = state.children[i].position.x;
            // Children need not be sorted by threshold. The strict comparison means that, of
            // several equal thresholds, the first child is kept.
            if (t <= x && (below < 0 || t > state.children[static_cast<std::size_t>(below)].position.x))
                below = static_cast<int>(i);
            if (t >= x && (above < 0 || t < state.children[static_cast<std::size_t>(above)].position.x))
                above = static_cast<int>(i);
        }
        // Past either end only one neighbour exists and plays alone; exactly on a threshold both
        // are the same child. Beyond this point lo is strictly less than hi, so the division is
        // sound.
        if (below < 0 || above < 0 || below == above) {
            weights[static_cast<std::size_t>(below >= 0 ? below : above)] = 1.0f;
            return;
        }
        const float lo = state.children[static_cast<std::size_t>(below)].position.x;
        const float hi = state.children[static_cast<std::size_t>(above)].position.x;
        // With thresholds 0, 2 and 6 and x = 3, lo is 2 and hi is 6, so t is 0.25 and the weights
        // are 0, 0.75 and 0.25.
        const float t = (x - lo) / (hi - lo);
        weights[static_cast<std::size_t>(below)] = 1.0f - t;
        weights[static_cast<std::size_t>(above)] = t;
        return;
    }
    // Gradient bands: each clip weighs by how far the point is from every other clip's side of
    // it, so clips far from the point add nothing and a clip's own point plays it alone.
    const glm::vec2 p(value(state.blendX), value(state.blendY));
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 pi = state.children[i].position;
        float w = 1.0f;
        for (std::size_t j = 0; j < n && w > 0.0f; ++j) {
            if (j == i) continue;
            const glm::vec2 edge = state.children[j].position - pi;
            const float len2 = glm::dot(edge, edge);
            // Children at the same point have no direction between them, and dividing by len2
            // would blow up. Skipping the pair leaves both with equal weights.
            if (len2 < 1e-8f) continue;
            // The projection of p on the edge runs from 0 at this child to 1 at the other, and the
            // tightest limit wins. For children at (0,0) and (2,0) with p at (0.5,0), the weights
            // are 0.75 and 0.25.
            w = std::min(w, 1.0f - glm::dot(p - pi, edge) / len2);
        }
        weights[i] = std::max(w, 0.0f);
        total += weights[i];
    }
    if (total <= 1e-6f) {
        // Outside every band: the nearest clip plays.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (glm::distance(p, state.children[i].position) <
                glm::distance(p, state.children[nearest].position))
                nearest = i;
        }
        weights.assign(n, 0.0f);
        weights[nearest] = 1.0f;
        return;
    }
    // Bands overlap, so raw weights can exceed 1 in total: children at (0,0), (1,0) and (0,1) with
    // p at (0.5,0.5) each get 0.5, which becomes a third here.
    for (float& w : weights) w /= total;
}

// Appends to out without clearing it, so that EvaluatePose can gather the current and the next
// state in one list. The given weight scales each child's: 0.25 of a fade times 0.4 in the tree
// gives 0.1.
void Animator::Motions(const StateDef& state, float weight, std::vector<Motion>& out) const {
    if (weight <= 0.0f) return;
    if (state.kind == StateDef::Kind::Clip) {
        if (state.clip) out.push_back({state.clip.get(), weight});
        return;
    }
    if (state.kind == StateDef::Kind::Empty) return;
    // The scratch buffer is a member shared by all calls, so its content holds only until the next
    // BlendWeights into it.
    BlendWeights(state, m_blendScratch);
    for (std::size_t i = 0; i < state.children.size(); ++i) {
        if (m_blendScratch[i] > 1e-4f)
            out.push_back({state.children[i].clip.get(), weight * m_blendScratch[i]});
    }
}

// Adds one clip's weighted samples to m_layerSum, which the caller resets for each layer.
// Position, rotation and scale keep separate weights because a track may carry only some of them.
void Animator::AddMotion(const Motion& motion, float normalizedTime, const std::vector<bool>& mask) {
    const AnimationClip& clip = *motion.clip;
    const std::vector<int>& bones = TrackBones(clip);
    // The clips of a blend tree share one normalised time, so different lengths stay in phase: at
    // 0.5, clips of 0.8 and 1.2 seconds are sampled at 0.4 and 0.6.
    const float time = normalizedTime * clip.length;
    for (std::size_t t = 0; t < clip.tracks.size() && t < bones.size(); ++t) {
        const int bone = bones[t];
        if (bone < 0 || !mask[static_cast<std::size_t>(bone)]) continue;
        const BoneSample sample = clip.Sample(clip.tracks[t], time);
        PoseSum& sum = m_layerSum[static_cast<std::size_t>(bone)];
        const float w = motion.weight;
        if (sample.hasPosition) {
            sum.position += sample.position * w;
            sum.positionWeight += w;
        }
        if (sample.hasRotation) {
            glm::vec4 q(sample.rotation.x, sample.rotation.y, sample.rotation.z, sample.rotation.w);
            // q and -q are one rotation: add them on the same side so they do not cancel.
            if (glm::dot(sum.rotation, q) < 0.0f) q = -q;
            sum.rotation += q * w;
            sum.rotationWeight += w;
        }
        if (sample.hasScale) {
            sum.scale += sample.scale * w;
            sum.scaleWeight += w;
        }
    }
}

// Starts from the bind pose, blends each layer over it in order, then writes the result to the
// transforms. Later layers therefore cover earlier ones, and bones that no layer moves return to
// their bind pose.
void Animator::EvaluatePose() {
    if (!m_bound) BindBones();
    const std::size_t n = m_bones.size();
    if (n == 0) return;
    for (std::size_t b = 0; b < n; ++b) {
        const Bone& bone = m_bones[b];
        m_final[b].position = bone.bindPosition;
        m_final[b].rotation =
            glm::vec4(bone.bindRotation.x, bone.bindRotation.y, bone.bindRotation.z, bone.bindRotation.w);
        m_final[b].scale = bone.bindScale;
    }
    for (std::size_t l = 0; l < m_layers.size(); ++l) {
        const LayerState& ls = m_layers[l];
        if (ls.weight <= 0.0f) continue;
        const int layer = static_cast<int>(l);
        const float fade = TransitionWeight(layer);
        m_motions.clear();
        if (const StateDef* current = StateOf(layer, ls.state)) Motions(*current, 1.0f - fade, m_motions);
        // Motions before this index belong to the current state and the rest to the next one; each
        // group is sampled at its own state's time.
        const std::size_t currentCount = m_motions.size();
        if (const StateDef* next = ls.next >= 0 ? StateOf(layer, ls.next) : nullptr)
            Motions(*next, fade, m_motions);
        // An empty state, for example, adds no motions, and the layers below show through
        // unchanged.
        if (m_motions.empty()) continue;
        std::fill(m_layerSum.begin(), m_layerSum.end(), PoseSum{});
        for (std::size_t m = 0; m < m_motions.size(); ++m)
            AddMotion(m_motions[m], m < currentCount ? ls.time : ls.nextTime, m_layerMasks[l]);
        // Bones the layer moves only in part (a fade towards a state that leaves them alone)
        // keep the rest of what the layers below gave them.
        for (std::size_t b = 0; b < n; ++b) {
            const PoseSum& sum = m_layerSum[b];
            PoseSum& out = m_final[b];
            if (sum.positionWeight > 0.0f) {
                // Dividing by the summed weight gives the plain average, and the sum itself says
                // how much of the bone is covered. Fading by 0.25 towards an empty state leaves a
                // sum of 0.75, so at full layer weight a quarter of the lower pose remains.
                const float t = ls.weight * std::min(sum.positionWeight, 1.0f);
                out.position = glm::mix(out.position, sum.position / sum.positionWeight, t);
            }
            // Opposed rotations can add up to almost nothing, which cannot be normalised; the bone
            // then keeps its rotation from below.
            if (sum.rotationWeight > 0.0f && glm::dot(sum.rotation, sum.rotation) > 1e-12f) {
                const float t = ls.weight * std::min(sum.rotationWeight, 1.0f);
                const glm::vec4 r = glm::normalize(sum.rotation);
                const glm::quat from(out.rotation.w, out.rotation.x, out.rotation.y, out.rotation.z);
                // A layer that covers the bone in full replaces it: no blend to compute.
                if (t >= 0.9999f) {
                    out.rotation = r;
                } else {
                    const glm::quat q = glm::slerp(from, glm::quat(r.w, r.x, r.y, r.z), t);
                    out.rotation = glm::vec4(q.x, q.y, q.z, q.w);
                }
            }
            if (sum.scaleWeight > 0.0f) {
                const float t = ls.weight * std::min(sum.scaleWeight, 1.0f);
                out.scale = glm::mix(out.scale, sum.scale / sum.scaleWeight, t);
            }
        }
    }
    for (std::size_t b = 0; b < n; ++b) {
        Bone& bone = m_bones[b];
        // The transform pointer may be used only while the object handle still tests true.
        if (!bone.object) continue;
        const PoseSum& pose = m_final[b];
        bone.transform->SetLocalPosition(pose.position);
        bone.transform->SetLocalRotation(
            glm::quat(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z));
        bone.transform->SetLocalScale(pose.scale);
    }
}

// Values are limited to 0..1, and a NaN or infinity counts as 0.
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    m_lookAt.weight = unit(weight);
    m_lookAt.body = unit(body);
    m_lookAt.head = unit(head);
    m_lookAt.eyes = unit(eyes);
    m_lookAt.clamp = unit(clamp);
}

void Animator::SetLookAtPosition(const glm::vec3& worldPosition) {
    // A non-finite target is ignored, which keeps the previous one in force.
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y) || !std::isfinite(worldPosition.z))
        return;
    m_lookAt.position = worldPosition;
    m_lookAt.hasPosition = true;
}

// Turns the chain from the pose its transforms hold now, so it belongs after EvaluatePose, which
// would overwrite the turn. Before BindBones the chain is empty and nothing happens.
void Animator::ApplyLookAt() {
    if (m_lookAt.weight <= 0.0f || !m_lookAt.hasPosition) return;
    constexpr std::size_t kChain = std::size(kLookAtChain);
    std::array<Transform*, kChain> chain{};
    std::array<float, kChain> cumulative{};
    std::size_t links = 0;
    const float bodyShare = m_lookAt.weight * m_lookAt.body;
    // Shares are cumulative along the chain. With weight 1, body 0.5 and head 0.8, bodyShare is
    // 0.5 and headShare 0.9, so Spine, Chest, Neck and Head reach 0.25, 0.5, 0.7 and 0.9.
    const float headShare = m_lookAt.weight * (m_lookAt.body + (1.0f - m_lookAt.body) * m_lookAt.head);
    for (std::size_t i = 0; i < m_lookAtChain.size() && i < kChain; ++i) {
        const int index = m_lookAtChain[i];
        // A missing bone is left out, and the next one present makes up its share, since the
        // shares are cumulative.
        if (index < 0 || !m_bones[static_cast<std::size_t>(index)].object) continue;
        const bool bodyBone = i < kBodyBones;
        const float share = bodyBone ? bodyShare * static_cast<float>(i + 1) / kBodyBones
                                     : bodyShare + (headShare - bodyShare) *
                                                       static_cast<float>(i - kBodyBones + 1) /
                                                       static_cast<float>(kChain - kBodyBones);
        chain[links] = m_bones[static_cast<std::size_t>(index)].transform;
        cumulative[links] = share;
        ++links;
    }
    if (links == 0) return;
    // The last bone found does the aiming, even if it is not the head.
    Transform& head = *chain[links - 1];
    const glm::vec3 toTarget = m_lookAt.position - head.Position();
    if (glm::dot(toTarget, toTarget) < 1e-8f) return;
    glm::vec3 wanted = glm::normalize(toTarget);
    // The clamp limits how far from the body's facing the look may turn.
    const glm::vec3 facing = GetTransform().Forward();
    // A clamp of 0 allows 180 degrees, 0.5 allows 90 and 1 none. For a target 120 degrees away at
    // clamp 0.5, the slerp below goes 90/120 = 0.75 of the way.
    const float limit = (1.0f - m_lookAt.clamp) * glm::pi<float>();
    const float angle = std::acos(std::clamp(glm::dot(facing, wanted), -1.0f, 1.0f));
    if (angle > limit && angle > 1e-5f) {
        const glm::quat towards = RotationBetween(facing, wanted);
        wanted = glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), towards, limit / angle) * facing;
    }
    // World rotations of the chain, walked down once when each bone is the parent of the next.
    bool line = true;
    // Any bone in between breaks the line, and then local rotations alone cannot give the world
    // rotations.
    for (std::size_t i = 1; i < links; ++i) line = line && chain[i]->Parent() == chain[i - 1];
    std::array<glm::quat, kChain + 1> world{};  // world[0]: the chain's parent
    const Transform* top = chain[0]->Parent();
    world[0] = top ? top->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < links; ++i)
        world[i + 1] = line ? glm::normalize(world[i] * chain[i]->LocalRotation()) : chain[i]->Rotation();
    const glm::vec3 headForward = world[links] * kForward;
    const glm::quat full = RotationBetween(glm::normalize(headForward), wanted);
    // Each bone turns by its share of one rotation, so the shares add up along the chain. The
    // shares are powers of one rotation and commute, so each bone's new local rotation follows
    // from its parent's pose before any turn.
    float done = 0.0f;
    for (std::size_t i = 0; i < links; ++i) {
        // Turning a parent carries its children along, so each bone adds only what its ancestors
        // have not yet done: 0.25, 0.25, 0.2 and 0.2 in the example above.
        const float step = cumulative[i] - done;
        done = cumulative[i];
        if (step <= 0.0f) continue;
        const glm::quat delta = glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), full, step);
        if (line) {
            // The parent's accumulated turn cancels out: inverse(D * world[i]) * D * delta *
            // world[i + 1] leaves just this product. That is why world must hold the rotations
            // from before the first turn.
            chain[i]->SetLocalRotation(glm::inverse(world[i]) * delta * world[i + 1]);
        } else {
            // Rotation() is read afresh here because it already includes the turns given to
            // ancestors earlier in this loop.
            chain[i]->SetRotation(delta * chain[i]->Rotation());
        }
    }
}

}  // namespace skirmish::platform

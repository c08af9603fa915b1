/*
 * Runs one animator: it keeps parameter values and the playing state of each layer, moves them
 * forward in time and queues the events that time passes over. Advance is the frame path: each
 * layer is stepped, then the pose and look-at are computed, and the queued events go to their
 * handlers last. Setters, Play and CrossFade just change parameters or layer state, so their
 * effect shows at the next Advance. SetController rebuilds both arrays from the shared, read-only
 * controller, and the indices stored in that controller are used directly on them. State times are
 * normalised: 2.25 means two whole loops and a quarter of the third.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

// Bounds m_warned, whose messages contain caller-supplied names and so could take endless forms.
constexpr std::size_t kMaxWarnings = 64;
// A frame longer than this many loops of a clip fires its events only this often.
constexpr int kMaxLoopsPerFrame = 16;

const char* ParameterTypeName(ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return "Float";
        case ParameterType::Int:
            return "Int";
        case ParameterType::Bool:
            return "Bool";
        case ParameterType::Trigger:
            return "Trigger";
    }
    return "?";
}

}  // namespace

// The controller is loaded while the fields are read, so a failed load is reported against the
// "controller" field with the asset's own error text.
void Animator::ReadFields(FieldReader& fields) {
    fields.Read("controller", m_controllerName);
    fields.Read("speed", speed);
    if (!m_controllerName.empty()) {
        auto controller = AnimationSystem::Of(GetRuntime()).Controller(m_controllerName);
        if (!controller) return fields.Fail("controller", controller.Error().ToString());
        SetController(controller.Value());
    }
}

// Does nothing when ReadFields has already set a controller; it covers an object that has a name
// but no controller yet.
void Animator::Awake() {
    if (!m_controller && !m_controllerName.empty()) SetController(m_controllerName);
}

void Animator::OnEnable() {
    AnimationSystem::Of(GetRuntime()).Add(*this);
}

// FindSystem may give null, and then there is no list to leave.
void Animator::OnDisable() {
    if (AnimationSystem* system = GetRuntime().FindSystem<AnimationSystem>()) system->Remove(*this);
}

// On failure the previous controller, its name and its playing states stay as they were.
bool Animator::SetController(std::string_view name) {
    auto controller = AnimationSystem::Of(GetRuntime()).Controller(name);
    if (!controller) {
        LogError("Animator on \"{}\": {}", Object().Name(), controller.Error().ToString());
        return false;
    }
    // The name may be a view of m_controllerName itself, as in Awake, so a separate string is
    // built before the member is replaced.
    m_controllerName = std::string(name);
    SetController(controller.Value());
    return true;
}

// Starts afresh: parameters return to their defaults and layers to their default states, and
// clearing m_bound marks the bone bindings as out of date. Registered event handlers are kept.
// Null is allowed and leaves an animator without parameters or layers.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_controller = std::move(controller);
    m_parameters.clear();
    m_layers.clear();
    m_bound = false;
    if (!m_controller) return;
    for (const ParameterDef& def : m_controller->parameters) {
        Parameter parameter{def.type};
        // The single float default fills all three forms, and the type decides which one is read.
        // A default of 2.6 gives an Int 3, and any non-zero default gives a Bool true.
        parameter.floatValue = def.defaultValue;
        parameter.intValue = static_cast<int>(std::lround(def.defaultValue));
        parameter.boolValue = def.defaultValue != 0.0f;
        m_parameters.push_back(parameter);
    }
    for (std::size_t i = 0; i < m_controller->layers.size(); ++i) {
        const LayerDef& def = m_controller->layers[i];
        LayerState layer;
        layer.state = def.defaultState;
        // The base layer always counts in full.
        layer.weight = i == 0 ? 1.0f : std::clamp(def.weight, 0.0f, 1.0f);
        m_layers.push_back(layer);
    }
}

// ---- parameters ----

Animator::Parameter* Animator::FindParameter(std::string_view name, ParameterType type,
                                             const char* operation) {
    // The const overload does the search. Casting const away is legal because this object is
    // itself not const here.
    return const_cast<Parameter*>(std::as_const(*this).FindParameter(name, type, operation));
}

const Animator::Parameter* Animator::FindParameter(std::string_view name, ParameterType type,
                                                   const char* operation) const {
    // m_parameters has the same order as the controller's parameter list, so one index serves
    // both.
    const int index = m_controller ? m_controller->FindParameter(name) : -1;
    if (index < 0) {
        WarnOnce(fmt::format("Animator on \"{}\": {} of parameter \"{}\", which does not exist",
                             Object().Name(), operation, name));
        return nullptr;
    }
    const Parameter& parameter = m_parameters[static_cast<std::size_t>(index)];
    // GetBool may also read a trigger, but SetBool on a trigger is refused. The operation is
    // compared as text, so its spelling here must match the one GetBool passes.
    const bool fits =
        parameter.type == type || (type == ParameterType::Bool && parameter.type == ParameterType::Trigger &&
                                   operation == std::string_view("GetBool"));
    if (!fits) {
        WarnOnce(fmt::format("Animator on \"{}\": {} of parameter \"{}\", which is a {}", Object().Name(),
                             operation, name, ParameterTypeName(parameter.type)));
        return nullptr;
    }
    return &parameter;
}

void Animator::SetFloat(std::string_view name, float value) {
    // A NaN or infinity would spread into blend weights, speeds and state lengths, so the old
    // value is kept.
    if (!std::isfinite(value)) return;
    if (Parameter* p = FindParameter(name, ParameterType::Float, "SetFloat")) p->floatValue = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* p = FindParameter(name, ParameterType::Int, "SetInteger")) p->intValue = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = FindParameter(name, ParameterType::Bool, "SetBool")) p->boolValue = value;
}
void Animator::SetTrigger(std::string_view name) {
    // The trigger stays set until a transition uses it or ResetTrigger clears it, however many
    // frames that takes.
    if (Parameter* p = FindParameter(name, ParameterType::Trigger, "SetTrigger")) p->boolValue = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = FindParameter(name, ParameterType::Trigger, "ResetTrigger")) p->boolValue = false;
}
float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = FindParameter(name, ParameterType::Float, "GetFloat");
    return p ? p->floatValue : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const Parameter* p = FindParameter(name, ParameterType::Int, "GetInteger");
    return p ? p->intValue : 0;
}
bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = FindParameter(name, ParameterType::Bool, "GetBool");
    return p && p->boolValue;
}
bool Animator::HasParameter(std::string_view name) const {
    return m_controller && m_controller->FindParameter(name) >= 0;
}

// ---- layers and states ----

int Animator::LayerCount() const {
    return static_cast<int>(m_layers.size());
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    if (!m_controller) return -1;
    for (std::size_t i = 0; i < m_controller->layers.size(); ++i) {
        if (m_controller->layers[i].name == layerName) return static_cast<int>(i);
    }
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? m_layers[static_cast<std::size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 is refused along with unknown layers, which keeps the base layer at the full weight
    // SetController gave it.
    if (layer <= 0 || layer >= LayerCount() || !std::isfinite(weight)) return;
    m_layers[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

bool Animator::HasState(int layer, std::string_view stateName) const {
    return m_controller && m_controller->FindState(layer, stateName) >= 0;
}

// Returns the layer and writes the state index to `state`; both are -1 when nothing matches. A
// negative `layer` searches upwards from the base layer, so a name used on several layers resolves
// to the lowest.
int Animator::ResolveLayer(std::string_view stateName, int layer, int& state) const {
    state = -1;
    if (!m_controller) return -1;
    if (layer >= 0) {
        state = m_controller->FindState(layer, stateName);
        return state >= 0 ? layer : -1;
    }
    for (int l = 0; l < LayerCount(); ++l) {
        state = m_controller->FindState(l, stateName);
        if (state >= 0) return l;
    }
    return -1;
}

// Returns null for any index out of range, so callers can pass a layer's -1 states straight in.
const StateDef* Animator::StateOf(int layer, int state) const {
    if (!m_controller || layer < 0 || layer >= LayerCount() || state < 0) return nullptr;
    const auto& states = m_controller->layers[static_cast<std::size_t>(layer)].states;
    return state < static_cast<int>(states.size()) ? &states[static_cast<std::size_t>(state)] : nullptr;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    int state = -1;
    const int l = ResolveLayer(stateName, layer, state);
    if (l < 0) {
        WarnOnce(fmt::format("Animator on \"{}\": no state \"{}\" to play", Object().Name(), stateName));
        return;
    }
    LayerState& ls = m_layers[static_cast<std::size_t>(l)];
    // kKeepTime is minus infinity, so it can be compared exactly. Calling Play each frame
    // therefore does not restart the state, but while a fade is under way the same call ends the
    // fade and starts the state at 0.
    if (normalizedTime == kKeepTime && ls.state == state && ls.next < 0) return;
    ls.state = state;
    ls.time = normalizedTime == kKeepTime || !std::isfinite(normalizedTime) ? 0.0f : normalizedTime;
    ls.next = -1;
    // Lets events lying exactly at the start time fire on the first step.
    ls.freshCurrent = true;
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layer, float normalizedTime) {
    int state = -1;
    const int l = ResolveLayer(stateName, layer, state);
    if (l < 0) {
        WarnOnce(
            fmt::format("Animator on \"{}\": no state \"{}\" to cross-fade to", Object().Name(), stateName));
        return;
    }
    LayerState& ls = m_layers[static_cast<std::size_t>(l)];
    // Repeating the call during the fade leaves it running; restarting it each frame would keep
    // its weight at 0 and it would never finish.
    if (normalizedTime == kKeepTime && ls.next == state) return;
    if (normalizedTime == kKeepTime && ls.state == state && ls.next < 0) return;
    // A fade already under way hands over from whichever state shows most.
    if (ls.next >= 0 && TransitionWeight(l) >= 0.5f) {
        // With 0.3 s of a 0.4 s fade elapsed the weight is 0.75, so the incoming state becomes the
        // new source at its own time. At 0.1 s the weight is 0.25 and the old source stays.
        ls.state = ls.next;
        ls.time = ls.nextTime;
    }
    ls.next = -1;
    StartTransition(static_cast<std::size_t>(l), state, std::isfinite(seconds) ? seconds : 0.0f,
                    normalizedTime == kKeepTime || !std::isfinite(normalizedTime) ? 0.0f : normalizedTime);
}

// Shared by CrossFade and TryTransitions. A duration of zero or less switches at once, so a layer
// with a `next` state has a positive fadeDuration, which TransitionWeight relies on when it
// divides.
void Animator::StartTransition(std::size_t index, int to, float seconds, float normalizedTime) {
    LayerState& ls = m_layers[index];
    if (seconds <= 0.0f) {
        ls.state = to;
        ls.time = normalizedTime;
        ls.next = -1;
        ls.freshCurrent = true;
        return;
    }
    ls.next = to;
    ls.nextTime = normalizedTime;
    ls.fadeElapsed = 0.0f;
    ls.fadeDuration = seconds;
    ls.freshNext = true;
}

// An unknown state gives the default info with an empty name. The name is a view into the
// controller, so it must not be used after that controller is released.
AnimatorStateInfo Animator::StateInfo(int layer, int state, float normalizedTime) const {
    AnimatorStateInfo info;
    if (const StateDef* def = StateOf(layer, state)) {
        info.name = def->name;
        info.normalizedTime = normalizedTime;
        info.length = StateLengthOf(*def);
        // Leaves out the animator's own `speed`, which Advance multiplies into the time step
        // instead.
        info.speed = StateSpeed(*def);
        info.loop = def->kind == StateDef::Kind::Clip ? def->clip && def->clip->loop
                                                      : def->kind != StateDef::Kind::Empty;
    }
    return info;
}

// During a fade this is still the state being left; the one coming in is reported by
// GetNextAnimatorStateInfo.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const LayerState& ls = m_layers[static_cast<std::size_t>(layer)];
    return StateInfo(layer, ls.state, ls.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    const LayerState& ls = m_layers[static_cast<std::size_t>(layer)];
    return StateInfo(layer, ls.next, ls.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && m_layers[static_cast<std::size_t>(layer)].next >= 0;
}

float Animator::TransitionWeight(int layer) const {
    if (!IsInTransition(layer)) return 0.0f;
    const LayerState& ls = m_layers[static_cast<std::size_t>(layer)];
    return std::clamp(ls.fadeElapsed / ls.fadeDuration, 0.0f, 1.0f);
}

float Animator::ClipLength(std::string_view clipName) const {
    if (!m_controller) return 0.0f;
    // Clips() builds a new list on each call, so a result needed often is better kept by the
    // caller.
    for (const auto& clip : m_controller->Clips()) {
        if (clip->name == clipName) return clip->length;
    }
    return 0.0f;
}

float Animator::StateLength(std::string_view stateName, int layer) const {
    int state = -1;
    const int l = ResolveLayer(stateName, layer, state);
    const StateDef* def = l >= 0 ? StateOf(l, state) : nullptr;
    return def ? StateLengthOf(*def) : 0.0f;
}

// Multiplies the state's speed by its speed parameter, if it has one: speed 2 with a parameter of
// 0.5 gives 1. A negative product plays the state backwards.
float Animator::StateSpeed(const StateDef& state) const {
    float result = state.speed;
    if (state.speedParameter >= 0)
        result *= m_parameters[static_cast<std::size_t>(state.speedParameter)].floatValue;
    return result;
}

// StepLayer divides by this result, so states without a usable length count as one second. For
// blend trees it overwrites m_blendScratch, so weights read from there must not be kept across a
// call.
float Animator::StateLengthOf(const StateDef& state) const {
    switch (state.kind) {
        case StateDef::Kind::Empty:
            return 1.0f;
        case StateDef::Kind::Clip:
            return state.clip ? state.clip->length : 1.0f;
        case StateDef::Kind::Blend1D:
        case StateDef::Kind::Blend2D: {
            // The tree's clips run in step; one loop lasts as long as their weighted lengths.
            BlendWeights(state, m_blendScratch);
            // Weights 0.25 and 0.75 on clips of 1 s and 2 s give a loop of 1.75 s.
            float length = 0.0f;
            for (std::size_t i = 0; i < state.children.size(); ++i)
                length += m_blendScratch[i] * state.children[i].clip->length;
            return length > 1e-4f ? length : 1.0f;
        }
    }
    return 1.0f;
}

// ---- advancing ----

bool Animator::ConditionsHold(const TransitionDef& transition) const {
    // All conditions must hold. An empty list holds as well, which lets a transition with just an
    // exit time pass.
    for (const TransitionCondition& condition : transition.conditions) {
        const Parameter& p = m_parameters[static_cast<std::size_t>(condition.parameter)];
        const float number = p.type == ParameterType::Int ? static_cast<float>(p.intValue) : p.floatValue;
        // Equals and NotEqual compare whole numbers, so the float threshold is rounded first:
        // 2.9999 counts as 3.
        const int whole = static_cast<int>(std::lround(condition.threshold));
        bool holds = false;
        switch (condition.mode) {
            case ConditionMode::If:
                holds = p.boolValue;
                break;
            case ConditionMode::IfNot:
                holds = !p.boolValue;
                break;
            case ConditionMode::Greater:
                holds = number > condition.threshold;
                break;
            case ConditionMode::Less:
                holds = number < condition.threshold;
                break;
            case ConditionMode::Equals:
                holds = p.intValue == whole;
                break;
            case ConditionMode::NotEqual:
                holds = p.intValue != whole;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Starts the first transition that fits, in the order of the index lists. The layer must have a
// valid current state, because that state picks the second list.
void Animator::TryTransitions(std::size_t index) {
    LayerState& ls = m_layers[index];
    const LayerDef& layer = m_controller->layers[index];
    // Transitions from any state are looked at first, then those of the current state.
    const std::vector<int>* lists[] = {&layer.anyTransitions,
                                       &layer.stateTransitions[static_cast<std::size_t>(ls.state)]};
    for (const std::vector<int>* list : lists) {
        for (int t : *list) {
            const TransitionDef& transition = layer.transitions[static_cast<std::size_t>(t)];
            const bool fromAny = transition.from == TransitionDef::kAnyState;
            // Without this, a condition that stays true would restart the current state again and
            // again.
            if (fromAny && transition.to == ls.state && !transition.canTransitionToSelf) continue;
            // The time includes whole loops, so an exit time of 2.5 waits until the middle of the
            // third loop, and once it is passed the transition stays open.
            if (!fromAny && transition.hasExitTime && ls.time < transition.exitTime) continue;
            if (!ConditionsHold(transition)) continue;
            // The transition that uses a trigger consumes it, so one trigger moves one state.
            for (const TransitionCondition& condition : transition.conditions) {
                // Layers share the parameters and are stepped in order, so a trigger used by a
                // lower layer is already spent when a higher one looks.
                Parameter& p = m_parameters[static_cast<std::size_t>(condition.parameter)];
                if (p.type == ParameterType::Trigger) p.boolValue = false;
            }
            StartTransition(index, transition.to, transition.duration, transition.offset);
            return;
        }
    }
}

// Moves the current state and, during a fade, the next one, each at its own speed. Then it
// finishes the fade if its time is up and looks for a transition.
void Animator::StepLayer(std::size_t index, float dt) {
    LayerState& ls = m_layers[index];
    const int layer = static_cast<int>(index);
    if (const StateDef* current = StateOf(layer, ls.state)) {
        const float from = ls.time;
        // Converts seconds to loops: a step of 0.1 s at speed 2 in a state of 0.5 s adds 0.4.
        ls.time += dt * StateSpeed(*current) / StateLengthOf(*current);
        CollectEvents(*current, from, ls.time, ls.freshCurrent);
        ls.freshCurrent = false;
    }
    if (const StateDef* next = ls.next >= 0 ? StateOf(layer, ls.next) : nullptr) {
        const float from = ls.nextTime;
        ls.nextTime += dt * StateSpeed(*next) / StateLengthOf(*next);
        CollectEvents(*next, from, ls.nextTime, ls.freshNext);
        ls.freshNext = false;
        ls.fadeElapsed += std::abs(dt);  // a fade ends also while the animator runs backwards
        if (ls.fadeElapsed >= ls.fadeDuration) {
            // The state carries on from the time it reached during the fade. freshCurrent was
            // cleared above, so its first events do not fire twice.
            ls.state = ls.next;
            ls.time = ls.nextTime;
            ls.next = -1;
        }
    }
    // No transition is looked for during a fade, so a trigger set meanwhile waits. A fade that
    // ended in this step can be followed by a transition at once.
    if (ls.next < 0 && ls.state >= 0) TryTransitions(index);
}

// Queues the names of the events between two normalised times; DispatchEvents calls them later.
// During a fade both states queue theirs. Playing backwards fires none.
void Animator::CollectEvents(const StateDef& state, float from, float to, bool inclusiveStart) {
    if (to < from) return;
    // Spares states without events the blend weight computation below.
    if (!state.hasEvents) return;
    const AnimationClip* clip = nullptr;
    if (state.kind == StateDef::Kind::Clip) {
        clip = state.clip.get();
    } else if (!state.children.empty()) {
        // A blend tree fires the events of the clip that shows most.
        BlendWeights(state, m_blendScratch);
        // When two weights are equal the earlier child wins.
        const auto best =
            std::max_element(m_blendScratch.begin(), m_blendScratch.end()) - m_blendScratch.begin();
        clip = state.children[static_cast<std::size_t>(best)].clip.get();
    }
    if (!clip || clip->events.empty()) return;
    const float length = clip->length;
    // Back to seconds of this clip, counted on through all loops. In a blend tree this uses the
    // clip's own length rather than the blended one, since its clips run in step.
    const float start = from * length, end = to * length;
    for (const AnimationEvent& event : clip->events) {
        if (!clip->loop) {
            // The start is left out and the end included, so an event exactly between two frames
            // fires once: at 0.5 it belongs to the frame ending there, not to the one starting
            // there.
            if ((inclusiveStart ? event.time >= start : event.time > start) && event.time <= end)
                m_pendingEvents.push_back(event.function);
            continue;
        }
        // Once per loop whose event time this frame reaches, also when it steps over several.
        float k = std::max(0.0f, std::ceil((start - event.time) / length));
        // `k` is the loop of the first firing. With length 1, an event at 0.25 and a frame from
        // 1.25 to 2.5, it starts at 1; that firing lies on the start and belonged to the last
        // frame, so it moves to 2, and 2.25 fires.
        if (!inclusiveStart && k * length + event.time <= start) k += 1.0f;
        for (int fired = 0; k * length + event.time <= end && fired < kMaxLoopsPerFrame; ++fired, k += 1.0f)
            m_pendingEvents.push_back(event.function);
    }
}

// Handlers run last, when the pose is finished and no loop over m_layers is open, so they may call
// Play or even SetController, which clears that array.
void Animator::Advance(float dt) {
    if (!m_controller || !Object().ActiveInHierarchy()) return;
    // A speed that is not finite holds the animation still instead of spoiling the layer times.
    const float scaled = dt * (std::isfinite(speed) ? speed : 0.0f);
    for (std::size_t i = 0; i < m_layers.size(); ++i) StepLayer(i, scaled);
    EvaluatePose();
    ApplyLookAt();
    DispatchEvents();
}

// ---- events ----

void Animator::AddEventHandler(std::string function, Component& owner, std::function<void()> handler) {
    // The owner is held through a handle, which tells when the component is gone. Several handlers
    // may share a function name and run in the order they were added.
    m_handlers.push_back({std::move(function), Handle<Component>(owner), std::move(handler)});
}

void Animator::RemoveEventHandlers(const Component& owner) {
    std::erase_if(m_handlers,
                  [&owner](const EventHandler& h) { return h.owner.Get() == &owner || !h.owner; });
}

void Animator::DispatchEvents() {
    if (m_pendingEvents.empty()) return;
    // Empties the queue before any handler runs, so no event is delivered twice.
    const auto events = std::exchange(m_pendingEvents, {});
    std::erase_if(m_handlers, [](const EventHandler& h) { return !h.owner; });
    const auto handlers = m_handlers;  // handlers may add or remove others
    for (const std::string& function : events) {
        bool handled = false;
        for (const EventHandler& handler : handlers) {
            // The owner is tested again because an earlier handler may have destroyed it. A
            // handler that was merely removed during this round still runs, since the loop uses
            // the copy.
            if (handler.function != function || !handler.owner) continue;
            handled = true;
            // One failing handler does not keep the others from running, and it still counts as
            // handled.
            try {
                handler.call();
            } catch (const std::exception& e) {
                LogError("Animation event \"{}\" on \"{}\" failed: {}", function, Object().Name(), e.what());
            }
        }
        if (!handled)
            WarnOnce(
                fmt::format("Animation event \"{}\" on \"{}\" has no handler", function, Object().Name()));
    }
}

void Animator::WarnOnce(const std::string& message) const {
    // Compares the whole text, so the same fault with another name or operation is logged
    // separately. The getters warn too, which is why this is const and m_warned mutable.
    if (std::find(m_warned.begin(), m_warned.end(), message) != m_warned.end()) return;
    if (m_warned.size() < kMaxWarnings) m_warned.push_back(message);
    LogWarning("{}", message);
}

}  // namespace skirmish::platform

/*
 * Turns a JSON document into an animator controller and answers lookups on it. Parsing replaces
 * names by indices, so order matters: parameters come before layers, and within a layer the states
 * come before the default state and the transitions. The first error is kept and stops the loops,
 * and Parse then returns it instead of the controller. Clips are stored by name alone here; the
 * clip pointers must be filled in before Clips and NoteEvents have anything to work on.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <set>

namespace skirmish::platform {
namespace {

// Fills the controller piece by piece and records what is wrong in `error` instead of throwing.
// After a failure the controller may be half filled, so the caller must check `error` before using
// it.
class ControllerParser {
public:
    // Keeps references to both arguments, so they must outlive the parser.
    ControllerParser(const std::string& file, AnimatorController& out) : m_file(file), m_out(out) {}

    std::optional<AssetError> error;

    // Keeps the first error, since later ones are often its consequences. It does not stop
    // anything by itself: callers return or test `error`.
    void Fail(const std::string& path, std::string message) {
        if (!error) error = AssetError{m_file, path, std::move(message)};
    }

    // Reports a misspelt key such as "treshold", which would otherwise leave the default in place
    // unnoticed.
    void OnlyKeys(const nlohmann::json& object, const std::string& path,
                  std::initializer_list<std::string_view> keys) {
        for (const auto& item : object.items()) {
            bool known = false;
            for (std::string_view key : keys) known = known || item.key() == key;
            if (!known) Fail(path + "/" + item.key(), "unknown key");
        }
    }

    const nlohmann::json* Object(const nlohmann::json& value, const std::string& path) {
        if (!value.is_object()) {
            Fail(path, "expected an object");
            return nullptr;
        }
        return &value;
    }

    // A missing optional key leaves `out` as it was, so defaults survive. An empty string is an
    // error even where the key is optional.
    void Text(const nlohmann::json& object, const char* key, const std::string& path, std::string& out,
              bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) Fail(path + "/" + key, "missing");
            return;
        }
        if (!it->is_string() || it->get<std::string>().empty())
            return Fail(path + "/" + key, "expected a name");
        out = it->get<std::string>();
    }

    // A missing key keeps the value already in `out`, which is how the defaults of the definitions
    // apply.
    void Number(const nlohmann::json& object, const char* key, const std::string& path, float& out) {
        auto it = object.find(key);
        if (it == object.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Fail(path + "/" + key, "expected a number");
        out = it->get<float>();
    }

    void Flag(const nlohmann::json& object, const char* key, const std::string& path, bool& out) {
        auto it = object.find(key);
        if (it == object.end()) return;
        if (!it->is_boolean()) return Fail(path + "/" + key, "expected true or false");
        out = it->get<bool>();
    }

    // Turns a parameter name into its index in the controller, so that playing needs no name
    // search. The parameters must have been read already, and their type must be among those the
    // caller allows.
    int Parameter(const nlohmann::json& object, const char* key, const std::string& path,
                  std::initializer_list<ParameterType> allowed) {
        std::string name;
        Text(object, key, path, name, true);
        // Also stops on an error from earlier in the document, as nothing found after it would be
        // used.
        if (error) return -1;
        const int index = m_out.FindParameter(name);
        if (index < 0) {
            Fail(path + "/" + key, "no parameter named \"" + name + "\"");
            return -1;
        }
        bool fits = false;
        for (ParameterType type : allowed) fits = fits || m_out.parameters[index].type == type;
        if (!fits) Fail(path + "/" + key, "parameter \"" + name + "\" has the wrong type here");
        return index;
    }

    void Parameters(const nlohmann::json& list) {
        if (!list.is_array()) return Fail("/parameters", "expected an array");
        // Ends at the first error, so later entries are not read.
        for (std::size_t i = 0; i < list.size() && !error; ++i) {
            const std::string path = "/parameters/" + std::to_string(i);
            const nlohmann::json* item = Object(list[i], path);
            if (!item) return;
            OnlyKeys(*item, path, {"name", "type", "default"});
            ParameterDef def;
            Text(*item, "name", path, def.name, true);
            std::string type;
            Text(*item, "type", path, type, true);
            if (type == "Float")
                def.type = ParameterType::Float;
            else if (type == "Int")
                def.type = ParameterType::Int;
            else if (type == "Bool")
                def.type = ParameterType::Bool;
            else if (type == "Trigger")
                def.type = ParameterType::Trigger;
            else
                Fail(path + "/type", "expected Float, Int, Bool or Trigger");
            // A Bool or Trigger may be given as true or false. It is stored as 1 or 0, which the
            // animator turns back into a bool.
            if (auto it = item->find("default"); it != item->end()) {
                if (it->is_boolean())
                    def.defaultValue = it->get<bool>() ? 1.0f : 0.0f;
                else
                    Number(*item, "default", path, def.defaultValue);
            }
            // Must run before the push, or the parameter would find itself. Lookups return the
            // first match, so a second one of the same name could never be reached.
            if (m_out.FindParameter(def.name) >= 0) Fail(path + "/name", "parameter named twice");
            m_out.parameters.push_back(std::move(def));
        }
    }

    // Reads the tree into the state itself: its kind, the one or two Float parameters that steer
    // it, and a position for each clip.
    void BlendTree(const nlohmann::json& tree, const std::string& path, StateDef& state) {
        if (!Object(tree, path)) return;
        OnlyKeys(tree, path, {"type", "parameter", "parameters", "children"});
        std::string type;
        Text(tree, "type", path, type, true);
        if (type == "1D") {
            state.kind = StateDef::Kind::Blend1D;
            state.blendX = Parameter(tree, "parameter", path, {ParameterType::Float});
        } else if (type == "2D") {
            state.kind = StateDef::Kind::Blend2D;
            auto names = tree.find("parameters");
            if (names == tree.end() || !names->is_array() || names->size() != 2 || !(*names)[0].is_string() ||
                !(*names)[1].is_string())
                return Fail(path + "/parameters", "expected two parameter names");
            // Packs the two names into a small object so that Parameter can check them as it does
            // any other key. An error in the first is reported at ".../parameters/x".
            const nlohmann::json pair{{"x", (*names)[0]}, {"y", (*names)[1]}};
            state.blendX = Parameter(pair, "x", path + "/parameters", {ParameterType::Float});
            state.blendY = Parameter(pair, "y", path + "/parameters", {ParameterType::Float});
        } else {
            return Fail(path + "/type", "expected 1D or 2D");
        }
        // At least one child is required, because a tree without clips has no length and nothing
        // to show.
        auto children = tree.find("children");
        if (children == tree.end() || !children->is_array() || children->empty())
            return Fail(path + "/children", "a blend tree needs clips");
        for (std::size_t i = 0; i < children->size() && !error; ++i) {
            const std::string childPath = path + "/children/" + std::to_string(i);
            const nlohmann::json* child = Object((*children)[i], childPath);
            if (!child) return;
            OnlyKeys(*child, childPath, {"clip", "threshold", "position"});
            BlendChild motion;
            Text(*child, "clip", childPath, motion.clipName, true);
            // A 1D threshold is stored as the x of the child's position, so both kinds of tree
            // share one field. A 2D child must give its position in full.
            if (state.kind == StateDef::Kind::Blend1D) {
                Number(*child, "threshold", childPath, motion.position.x);
            } else {
                auto position = child->find("position");
                if (position == child->end() || !position->is_array() || position->size() != 2 ||
                    !(*position)[0].is_number() || !(*position)[1].is_number())
                    return Fail(childPath + "/position", "expected [x, y]");
                motion.position = {(*position)[0].get<float>(), (*position)[1].get<float>()};
            }
            state.children.push_back(std::move(motion));
        }
    }

    // A state may have a clip or a blend tree but not both. With neither it keeps the default kind
    // of StateDef.
    void State(const nlohmann::json& value, const std::string& path, LayerDef& layer) {
        const nlohmann::json* item = Object(value, path);
        if (!item) return;
        OnlyKeys(*item, path, {"name", "clip", "blendTree", "speed", "speedParameter"});
        StateDef state;
        Text(*item, "name", path, state.name, true);
        if (item->contains("clip") && item->contains("blendTree"))
            Fail(path, "a state plays a clip or a blend tree");
        if (item->contains("clip")) {
            state.kind = StateDef::Kind::Clip;
            Text(*item, "clip", path, state.clipName, true);
        } else if (auto tree = item->find("blendTree"); tree != item->end()) {
            BlendTree(*tree, path + "/blendTree", state);
        }
        Number(*item, "speed", path, state.speed);
        if (item->contains("speedParameter"))
            state.speedParameter = Parameter(*item, "speedParameter", path, {ParameterType::Float});
        // Transitions and Play find states by name and take the first match, so names must differ
        // within a layer. Two layers may use the same name.
        for (const StateDef& other : layer.states) {
            if (other.name == state.name) Fail(path + "/name", "state named twice in one layer");
        }
        layer.states.push_back(std::move(state));
    }

    // After an error it returns 0 rather than -1, because Layer still uses a transition's `from`
    // as an index before Parse gives up the result.
    int StateIndex(const LayerDef& layer, const std::string& stateName, const std::string& path) {
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            if (layer.states[i].name == stateName) return static_cast<int>(i);
        }
        Fail(path, "no state named \"" + stateName + "\" in layer \"" + layer.name + "\"");
        return 0;
    }

    // The mode is read first since it decides which parameter types are allowed: Bool or Trigger
    // for If and IfNot, Float or Int for Greater and Less, and Int alone for Equals and NotEqual.
    void Condition(const nlohmann::json& value, const std::string& path, TransitionDef& transition) {
        const nlohmann::json* item = Object(value, path);
        if (!item) return;
        OnlyKeys(*item, path, {"parameter", "mode", "threshold"});
        TransitionCondition condition;
        std::string mode;
        Text(*item, "mode", path, mode, true);
        if (mode == "If" || mode == "IfNot") {
            condition.mode = mode == "If" ? ConditionMode::If : ConditionMode::IfNot;
            condition.parameter =
                Parameter(*item, "parameter", path, {ParameterType::Bool, ParameterType::Trigger});
        } else if (mode == "Greater" || mode == "Less") {
            condition.mode = mode == "Greater" ? ConditionMode::Greater : ConditionMode::Less;
            condition.parameter =
                Parameter(*item, "parameter", path, {ParameterType::Float, ParameterType::Int});
        } else if (mode == "Equals" || mode == "NotEqual") {
            condition.mode = mode == "Equals" ? ConditionMode::Equals : ConditionMode::NotEqual;
            condition.parameter = Parameter(*item, "parameter", path, {ParameterType::Int});
        } else {
            return Fail(path + "/mode", "expected If, IfNot, Greater, Less, Equals or NotEqual");
        }
        // Optional in all modes; If and IfNot do not use it when the condition is tested.
        Number(*item, "threshold", path, condition.threshold);
        transition.conditions.push_back(condition);
    }

    // Needs the layer's states to be complete, since both ends are looked up by name. A transition
    // may therefore name any state of its own layer but none of another.
    void Transition(const nlohmann::json& value, const std::string& path, LayerDef& layer) {
        const nlohmann::json* item = Object(value, path);
        if (!item) return;
        OnlyKeys(*item, path,
                 {"from", "to", "duration", "offset", "hasExitTime", "exitTime", "canTransitionToSelf",
                  "conditions"});
        TransitionDef transition;
        std::string from, to;
        Text(*item, "from", path, from, true);
        Text(*item, "to", path, to, true);
        // Without both names the lookups below would just add misleading errors.
        if (error) return;
        // "Any" is reserved as a source: a state of that name could be a target, but a transition
        // could not start from it alone.
        transition.from = from == "Any" ? TransitionDef::kAnyState : StateIndex(layer, from, path + "/from");
        transition.to = StateIndex(layer, to, path + "/to");
        Number(*item, "duration", path, transition.duration);
        Number(*item, "offset", path, transition.offset);
        Number(*item, "exitTime", path, transition.exitTime);
        Flag(*item, "hasExitTime", path, transition.hasExitTime);
        Flag(*item, "canTransitionToSelf", path, transition.canTransitionToSelf);
        // Zero is allowed and means a switch without a fade.
        if (transition.duration < 0.0f) Fail(path + "/duration", "the duration may not be negative");
        if (auto conditions = item->find("conditions"); conditions != item->end()) {
            if (!conditions->is_array()) return Fail(path + "/conditions", "expected an array");
            for (std::size_t i = 0; i < conditions->size() && !error; ++i)
                Condition((*conditions)[i], path + "/conditions/" + std::to_string(i), transition);
        }
        // Without conditions or an exit time a transition would fire every frame.
        if (!transition.hasExitTime && transition.conditions.empty())
            Fail(path, "a transition needs conditions or an exit time");
        layer.transitions.push_back(std::move(transition));
    }

    // Builds the layer in a local and appends it at the end, so StateIndex searches this layer's
    // states alone.
    void Layer(const nlohmann::json& value, const std::string& path) {
        const nlohmann::json* item = Object(value, path);
        if (!item) return;
        OnlyKeys(*item, path, {"name", "weight", "mask", "defaultState", "states", "transitions"});
        LayerDef layer;
        Text(*item, "name", path, layer.name, true);
        Number(*item, "weight", path, layer.weight);
        if (auto mask = item->find("mask"); mask != item->end()) {
            if (!mask->is_array()) return Fail(path + "/mask", "expected bone names");
            for (const auto& bone : *mask) {
                if (!bone.is_string()) return Fail(path + "/mask", "expected bone names");
                layer.mask.push_back(bone.get<std::string>());
            }
        }
        // Requiring a state guarantees that index 0 exists, which StateIndex returns on failure.
        auto states = item->find("states");
        if (states == item->end() || !states->is_array() || states->empty())
            return Fail(path + "/states", "a layer needs states");
        for (std::size_t i = 0; i < states->size() && !error; ++i)
            State((*states)[i], path + "/states/" + std::to_string(i), layer);
        std::string defaultState;
        // Left out, the layer keeps the default index of LayerDef.
        Text(*item, "defaultState", path, defaultState, false);
        if (!defaultState.empty())
            layer.defaultState = StateIndex(layer, defaultState, path + "/defaultState");
        if (auto transitions = item->find("transitions"); transitions != item->end()) {
            if (!transitions->is_array()) return Fail(path + "/transitions", "expected an array");
            for (std::size_t i = 0; i < transitions->size() && !error; ++i)
                Transition((*transitions)[i], path + "/transitions/" + std::to_string(i), layer);
        }
        // Sorts the transitions by source, so each frame looks at just those that can apply.
        // Sources 1, Any and 1 give state 1 the list {0, 2} and the any-state list {1}. Document
        // order is kept, and it is the priority among transitions in the same list.
        layer.stateTransitions.assign(layer.states.size(), {});
        for (std::size_t i = 0; i < layer.transitions.size(); ++i) {
            const int from = layer.transitions[i].from;
            // kAnyState is a marker and not a state, so it must be tested before `from` is used as
            // an index.
            auto& list = from == TransitionDef::kAnyState
                             ? layer.anyTransitions
                             : layer.stateTransitions[static_cast<std::size_t>(from)];
            list.push_back(static_cast<int>(i));
        }
        m_out.layers.push_back(std::move(layer));
    }

private:
    const std::string& m_file;
    AnimatorController& m_out;
};

}  // namespace

// Returns -1 for an unknown name. The index also fits the animator's own parameter array, which is
// built in this order.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    }
    return -1;
}

// Accepts any layer number and gives -1 when it is out of range, so callers need not check it
// first.
int AnimatorController::FindState(int layer, std::string_view stateName) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

// Lists each clip once, in the order of first use, even when several states share it. Clips are
// told apart by pointer and not by name, and states without a clip add nothing.
std::vector<std::shared_ptr<const AnimationClip>> AnimatorController::Clips() const {
    std::vector<std::shared_ptr<const AnimationClip>> out;
    std::set<const AnimationClip*> seen;
    auto add = [&](const std::shared_ptr<const AnimationClip>& clip) {
        if (clip && seen.insert(clip.get()).second) out.push_back(clip);
    };
    for (const LayerDef& layer : layers) {
        for (const StateDef& state : layer.states) {
            add(state.clip);
            for (const BlendChild& child : state.children) add(child.clip);
        }
    }
    return out;
}

// Must run after the clips are attached, and again if they change: the animator skips event
// collection for a state whose flag is false, so its events would stay silent.
void AnimatorController::NoteEvents() {
    for (LayerDef& layer : layers) {
        for (StateDef& state : layer.states) {
            // Assigns first, which clears an earlier result, and then adds what the blend children
            // have.
            state.hasEvents = state.clip && !state.clip->events.empty();
            for (const BlendChild& child : state.children)
                state.hasEvents |= child.clip && !child.clip->events.empty();
        }
    }
}

// Checks the structure and the names inside the document. Whether the named clips exist is not
// checked here.
Expected<AnimatorController> AnimatorController::Parse(const nlohmann::json& document,
                                                       const std::string& file) {
    AnimatorController controller;
    if (!document.is_object()) return AssetError{file, "", "expected a controller object"};
    ControllerParser parser(file, controller);
    parser.OnlyKeys(document, "", {"name", "parameters", "layers"});
    parser.Text(document, "name", "", controller.name, false);
    // Parameters may be missing altogether, but they are read before the layers because speeds,
    // blend trees and conditions refer to them.
    if (auto parameters = document.find("parameters"); parameters != document.end())
        parser.Parameters(*parameters);
    auto layers = document.find("layers");
    if (layers == document.end() || !layers->is_array() || layers->empty())
        parser.Fail("/layers", "a controller needs at least one layer");
    // Fail does not leave the function, so the loop repeats the checks on `layers` before it
    // touches them, and it ends after the first layer with an error.
    for (std::size_t i = 0;
         layers != document.end() && layers->is_array() && i < layers->size() && !parser.error; ++i)
        parser.Layer((*layers)[i], "/layers/" + std::to_string(i));
    // The half-filled controller is dropped here, so callers get either a complete one or the
    // first error.
    if (parser.error) return *parser.error;
    return controller;
}

}  // namespace skirmish::platform

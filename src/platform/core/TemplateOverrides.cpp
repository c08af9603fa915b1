/*
 * Writes per-instance changes into a template's JSON body, in place. Each path is walked child by
 * child from the body; where it ends, object keys are set and component fields merged. When the
 * target lies inside a nested template instance, the patch is stored in that node's own
 * "overrides" instead. Names are held back to a second pass so that renaming an object does not
 * break the paths of others. The first error stops the work and is returned, with earlier patches
 * left in the body.
 */
#include "platform/core/TemplateOverrides.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace skirmish::platform {
namespace {

// Bounds the chain of templates followed for a name, so templates that refer to each other in a
// circle end in "Object" instead of endless recursion.
constexpr int kMaxNameDepth = 16;
// Object keys an override may set; every other key names a component type.
const std::set<std::string, std::less<>> kObjectKeys = {"name",     "tag",      "layer", "active",
                                                        "position", "rotation", "scale"};

// A path as one JSON pointer token.
std::string PointerToken(std::string_view key) {
    // Escaped so that the path stays a single token: "Panel/Label" becomes "Panel~1Label".
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string DescribedName(const nlohmann::json& node, const TemplateLookup& lookup, int depth) {
    if (auto name = node.find("name"); name != node.end() && name->is_string())
        return name->get<std::string>();
    auto templateName = node.find("template");
    if (depth < kMaxNameDepth && templateName != node.end() && templateName->is_string()) {
        if (const nlohmann::json* body = lookup(templateName->get<std::string>()); body && body->is_object())
            return DescribedName(*body, lookup, depth + 1);
    }
    return "Object";
}

// Later overrides win: the outer instance's values replace what the inner template set.
void MergeInto(nlohmann::json& target, const nlohmann::json& patch) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        // An object key is replaced whole, while a component present on both sides is merged field
        // by field: {"text": "A", "size": 12} patched with {"text": "B"} keeps its size.
        if (kObjectKeys.contains(it.key()) || !it->is_object() || !target.contains(it.key()) ||
            !target[it.key()].is_object()) {
            target[it.key()] = *it;
        } else {
            target[it.key()].update(*it);
        }
    }
}

void HandOn(nlohmann::json& instance, const std::string& path, const nlohmann::json& patch) {
    // The index operator creates a missing entry as null, which the next line turns into an
    // object.
    nlohmann::json& overrides = instance["overrides"];
    if (!overrides.is_object()) overrides = nlohmann::json::object();
    MergeInto(overrides[path], patch);
}

struct Patcher {
    const std::string& file;
    const TemplateLookup& lookup;

    Status Fail(const std::string& jsonPath, std::string message) const {
        return AssetError{file, jsonPath, std::move(message)};
    }

    Status PatchNode(nlohmann::json& node, const nlohmann::json& patch, const std::string& jsonPath) const {
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            if (kObjectKeys.contains(it.key())) {
                node[it.key()] = *it;
                continue;
            }
            if (!it->is_object())
                return Fail(jsonPath + "/" + it.key(), "expected the fields of a component");
            if (nlohmann::json* fields = FieldsOf(node, it.key())) {
                fields->update(*it);
            } else if (node.contains("template")) {
                // The component may come from the template this node instantiates, so the change
                // goes to that template's root, ".".
                HandOn(node, ".", nlohmann::json{{it.key(), *it}});
            } else {
                return Fail(jsonPath + "/" + it.key(), "no component \"" + it.key() + "\" there");
            }
        }
        return StatusOk();
    }

    static nlohmann::json* FieldsOf(nlohmann::json& node, std::string_view type) {
        auto components = node.find("components");
        if (components == node.end() || !components->is_array()) return nullptr;
        for (auto& component : *components) {
            if (!component.is_object()) continue;
            auto t = component.find("type");
            if (t == component.end() || !t->is_string() || t->get<std::string>() != type) continue;
            nlohmann::json& fields = component["fields"];
            // A component without fields gets an empty object to write into; fields of another
            // kind make the component count as not found.
            if (fields.is_null()) fields = nlohmann::json::object();
            return fields.is_object() ? &fields : nullptr;
        }
        return nullptr;
    }

    nlohmann::json* Child(nlohmann::json& node, std::string_view name) const {
        auto children = node.find("children");
        if (children == node.end() || !children->is_array()) return nullptr;
        for (auto& child : *children) {
            // Names are compared as DescribedName gives them, so a child that has no name of its
            // own is found by the name inside its template.
            if (child.is_object() && DescribedName(child, lookup, 0) == name) return &child;
        }
        return nullptr;
    }

    Status Apply(nlohmann::json& body, const std::string& path, const nlohmann::json& patch,
                 const std::string& jsonPath) const {
        if (!patch.is_object()) return Fail(jsonPath, "expected an object of keys and components");
        nlohmann::json* node = &body;
        std::string_view rest = path == "." ? std::string_view() : std::string_view(path);
        while (!rest.empty()) {
            const auto slash = rest.find('/');
            const std::string_view segment = rest.substr(0, slash);
            // For "Panel/Row/Label" the segment is "Panel" and the remainder "Row/Label"; at the
            // last segment the remainder is empty and the loop ends.
            const std::string_view after = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
            if (nlohmann::json* child = Child(*node, segment)) {
                node = child;
                rest = after;
                continue;
            }
            // The object lies inside a deeper template: that instance applies it when it builds.
            if (node->contains("template")) {
                // Passes on the part not yet matched: for "Panel/Button/Label" with Button as the
                // instance, the key is "Label", which is relative to the root of Button's
                // template.
                HandOn(*node, std::string(rest), patch);
                return StatusOk();
            }
            return Fail(jsonPath, "no object \"" + std::string(segment) + "\" inside the template");
        }
        return PatchNode(*node, patch, jsonPath);
    }
};

}  // namespace

std::string DescribedName(const nlohmann::json& node, const TemplateLookup& lookup) {
    return DescribedName(node, lookup, 0);
}

Status ApplyTemplateOverrides(nlohmann::json& body, const nlohmann::json& overrides, const std::string& file,
                              const std::string& jsonPath, const TemplateLookup& lookup) {
    if (!overrides.is_object()) return AssetError{file, jsonPath, "expected an object of paths"};
    if (!body.is_object()) return StatusOk();  // the build reports the body itself
    const Patcher patcher{file, lookup};
    // Paths use the template's own names, so renames come last, deepest first.
    std::vector<std::pair<std::string, nlohmann::json>> renames;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        nlohmann::json patch = *it;
        // The patch is a copy, so taking the name out leaves the caller's overrides as they were.
        if (patch.is_object() && patch.contains("name")) {
            renames.emplace_back(it.key(), nlohmann::json{{"name", patch["name"]}});
            patch.erase("name");
        }
        Status applied = patcher.Apply(body, it.key(), patch, jsonPath + "/" + PointerToken(it.key()));
        if (!applied) return applied;
    }
    // Deepest paths first: "Panel/Label" is renamed while "Panel" still has its old name, and then
    // "Panel" itself.
    std::stable_sort(renames.begin(), renames.end(), [](const auto& a, const auto& b) {
        return std::count(a.first.begin(), a.first.end(), '/') >
               std::count(b.first.begin(), b.first.end(), '/');
    });
    for (const auto& [path, patch] : renames) {
        Status applied = patcher.Apply(body, path, patch, jsonPath + "/" + PointerToken(path));
        if (!applied) return applied;
    }
    return StatusOk();
}

}  // namespace skirmish::platform

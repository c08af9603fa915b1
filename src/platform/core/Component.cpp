/*
 * Connects a component to its object, scene and runtime, and guards when its sequences may run.
 * The owner sets m_object, and the accessors here go through it without a null check, so they need
 * an attached component. Timing calls hand the component to the runtime's sequence system as
 * owner, which is how StopAllSequences finds them again.
 */
#include "platform/core/Component.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace skirmish::platform {

std::string DemangledTypeName(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used. For AudioSource the full name "skirmish::platform::AudioSource" is
    // cut after the last "::" to "AudioSource".
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Content files and logs use the bare class name.
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

Transform& Component::GetTransform() const {
    return m_object->GetTransform();
}
Scene& Component::GetScene() const {
    return m_object->GetScene();
}
Runtime& Component::GetRuntime() const {
    return m_object->GetRuntime();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Before waking, or once destruction is requested, only the flag is stored and no hook is
    // triggered from here.
    if (!m_awake || m_destroyRequested) return;
    // Enabling is not enough to go live: under an inactive parent the component stays off although
    // Enabled() returns true.
    GetScene().SetLive(*this, enabled && m_object->ActiveInHierarchy());
}

void Component::ReadFields(FieldReader&) {}

bool Component::CanRunSequences() const {
    // Live, or about to be: a creation hook may start sequences as well.
    return m_live || (m_awake && m_enabled && !m_destroyRequested && m_object->ActiveInHierarchy());
}

// Returns an empty handle and drops the action when the component cannot run sequences; the other
// starters below do the same.
SequenceHandle Component::After(float seconds, std::function<void()> action) {
    if (!CanRunSequences()) return {};
    return GetRuntime().Sequences().After(*this, GetRuntime().FrameTime(), seconds, std::move(action));
}

SequenceHandle Component::Every(float period, float firstAfter, std::function<void()> action) {
    if (!CanRunSequences()) return {};
    return GetRuntime().Sequences().Every(*this, GetRuntime().FrameTime(), period, firstAfter,
                                          std::move(action));
}

// Counts frames instead of time, so it takes FrameCount where After and Every take FrameTime.
SequenceHandle Component::NextFrame(std::function<void()> action) {
    if (!CanRunSequences()) return {};
    return GetRuntime().Sequences().NextFrame(*this, GetRuntime().FrameCount(), std::move(action));
}

SequenceHandle Component::WaitUntil(std::function<bool()> condition, std::function<void()> action) {
    if (!CanRunSequences()) return {};
    return GetRuntime().Sequences().WaitUntil(*this, std::move(condition), std::move(action));
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    // A sequence cannot start on a component that is disabled or inactive.
    if (!CanRunSequences()) return {};
    Runtime& runtime = GetRuntime();
    return runtime.Sequences().Start(*this, runtime.FrameTime(), runtime.FrameCount(), std::move(sequence));
}

void Component::StopAllSequences() {
    GetRuntime().Sequences().CancelOwner(*this);
}

}  // namespace skirmish::platform

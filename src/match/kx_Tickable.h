#pragma once
// Base of components updated by the scene's scheduler rather than by the engine directly.
// A subclass joins only the passes whose operation it overrides, decided once per type.
#include "match/kx_TovoHelper.h"

#include <cstdint>
#include <type_traits>

namespace skirmish {

enum TickPassBits : std::uint32_t {
    kTickRegular = 1u << 0,
    kTickFixed = 1u << 1,
    kTickSlow = 1u << 2,
    kTickLate = 1u << 3,
};

class kx_Tickable : public kx_TovoHelper {
public:
    bool isRegister = false;

    // Registration hooks; a subclass that overrides one calls this one from its own.
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnEnable() override;

    // Called by the scheduler; empty here.
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnSlowUpdate() {}

    std::uint32_t TickPasses() const { return TypeInfo().extraHooks; }

    template <typename T>
    static void DescribeType(platform::ComponentTypeInfo& info) {
        kx_TovoHelper::DescribeType<T>(info);
        if (!std::is_same_v<decltype(&T::OnUpdate), void (kx_Tickable::*)()>) info.extraHooks |= kTickRegular;
        if (!std::is_same_v<decltype(&T::OnFixedUpdate), void (kx_Tickable::*)()>)
            info.extraHooks |= kTickFixed;
        if (!std::is_same_v<decltype(&T::OnSlowUpdate), void (kx_Tickable::*)()>)
            info.extraHooks |= kTickSlow;
        if (!std::is_same_v<decltype(&T::OnLateUpdate), void (kx_Tickable::*)()>)
            info.extraHooks |= kTickLate;
    }
};

}  // namespace skirmish

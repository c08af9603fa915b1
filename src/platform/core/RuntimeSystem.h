#pragma once
// A service of one runtime (physics world, realtime client, renderer, ...), called in tick order.
namespace skirmish::platform {

class Runtime;

enum class TickStage {
    Input,            // before anything else of the frame
    NetworkDelivery,  // incoming messages, unless delivery is paused
    PhysicsStep,      // once per fixed step, before the components' physics-step hooks
    AfterFrame,       // after the frame callbacks, before the timed sequences
    Render,           // last
};

class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void OnStage(TickStage stage, float dt) = 0;
};

}  // namespace skirmish::platform

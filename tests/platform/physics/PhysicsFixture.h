#pragma once
// Small scenes built in code for the physics tests.
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish::testing {

class PhysicsTest : public ::testing::Test {
protected:
    platform::PhysicsWorld& World() { return rt->System<platform::PhysicsWorld>(); }
    platform::Scene& Scene() { return rt->GetScene(); }

    platform::SceneObject& Object(const std::string& name, const glm::vec3& position, int layer = 0) {
        auto& object = Scene().CreateObject(name);
        object.GetTransform().SetPosition(position);
        object.SetLayer(layer);
        return object;
    }
    platform::BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                               int layer = 0) {
        auto& box = Object(name, position, layer).AddComponent<platform::BoxCollider>();
        box.SetSize(size);
        return box;
    }
    platform::BoxCollider& Ground(float size = 40.0f) {
        return Box("Ground", {0, -0.5f, 0}, {size, 1, size});
    }
    // A ramp of `degrees` rising along +Z whose foot is at z = 0 on the ground.
    platform::BoxCollider& Ramp(float degrees) {
        const float length = 20.0f;
        auto& box = Box("Ramp", {0, 0, 0}, {6, 0.2f, length});
        box.GetTransform().SetEulerAngles({-degrees, 0, 0});
        // Put the upper face's lower end at the origin.
        const glm::vec3 up = box.GetTransform().Up();
        const glm::vec3 fwd = box.GetTransform().Forward();
        box.GetTransform().SetPosition(fwd * (length * 0.5f) - up * 0.1f);
        return box;
    }
    // A terrain collider with its corner at `corner`.
    platform::TerrainCollider& Terrain(const glm::vec3& corner, const platform::HeightmapSettings& settings) {
        auto& terrain = Object("Terrain", corner).AddComponent<platform::TerrainCollider>();
        terrain.SetSettings(settings);
        return terrain;
    }
    platform::CharacterController& Character(const glm::vec3& foot, int layer = platform::layers::Player) {
        auto& object = Object("Player", foot + glm::vec3(0, 1.0f, 0), layer);
        object.SetTag("Player");
        return object.AddComponent<platform::CharacterController>();
    }
    // Moves the character for `seconds` at `speed` along `direction` with gravity, one move per fixed step.
    void Walk(platform::CharacterController& cc, const glm::vec3& direction, float speed, float seconds) {
        const float dt = platform::Runtime::kFixedStep;
        for (float t = 0; t < seconds; t += dt) {
            const float vy = cc.IsGrounded() ? -2.0f : -9.81f * 0.5f;
            cc.Move((direction * speed + glm::vec3(0, vy, 0)) * dt);
            World().Step(dt);
        }
    }

    TestRuntime rt{{&platform::RegisterPhysicsComponents}};
};

}  // namespace skirmish::testing

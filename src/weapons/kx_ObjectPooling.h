#pragma once
// The scene's pool of reusable objects by entry name: each entry holds a fixed ring of
// instances of one template, handed out in turn, so frequent effects are not created and
// destroyed each time.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

class kx_ObjectPooling : public platform::Component {
public:
    struct PreRegister {
        std::string Name;
        std::string Template;
        int Lenght = 1;
    };
    struct PoolObject {
        std::string Name;
        std::string Template;
        std::vector<platform::Handle<platform::SceneObject>> PoolList;
        int CurrentPool = 0;
    };
    std::vector<PreRegister> RegistreOnStart;
    std::vector<PoolObject> PoolObjectList;

    // The pool of the current scene, found on first use and kept.
    static kx_ObjectPooling* Instance();

    // Makes `count` inactive instances of `templateName` under the pool.
    void RegisterObject(const std::string& name, const std::string& templateName, int count);
    // The next object of the entry, placed and active; none (with an error) for an unknown name.
    platform::SceneObject* Instantiate(std::string_view objectName, const glm::vec3& position,
                                       const glm::quat& rotation);

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    platform::Handle<platform::SceneObject> MakeInstance(const PoolObject& entry);
};

}  // namespace skirmish

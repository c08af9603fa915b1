#pragma once
// Binds a button of the lobby scene to one lobby operation, named in the content file:
// {"type": "LobbyControl", "fields": {"action": "ChangeWindow", "value": 4}}.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>

namespace skirmish::platform {
class InputField;
}

namespace skirmish {

class kx_Lobby;

class LobbyControl : public platform::Component {
public:
    std::string action;
    int value = 0;
    int value2 = -1;
    bool flag = false;
    // The field an action reads (a password field, a nickname field).
    platform::Handle<platform::InputField> field;
    // Hidden when the action runs (the notice the button closes).
    platform::Handle<platform::SceneObject> hide;

    // Runs the action on the scene's lobby; false when the name is unknown or there is no lobby.
    bool Run();
    static bool IsKnownAction(std::string_view name);

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

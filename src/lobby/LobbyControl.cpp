/*
 * Turns a click on a lobby button into one call on the scene's kx_Lobby. Content supplies the
 * action name and its arguments, ReadFields rejects a name the table lacks, Awake hooks the click,
 * and Run finds the entry and calls it with the lobby and this control. The load-time check and
 * the run share one table, so a new action needs only a new entry there.
 */
#include "lobby/LobbyControl.h"

#include "lobby/kx_Lobby.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <functional>
#include <map>

namespace skirmish {

namespace {
using Action = std::function<void(kx_Lobby&, const LobbyControl&)>;

// When the field handle resolves to nothing, the lobby operation is skipped with a warning. Run
// still returns true then, because the action itself was found.
void WithField(const LobbyControl& control, const std::function<void(platform::InputField&)>& run) {
    if (platform::InputField* input = control.field.Get())
        run(*input);
    else
        platform::LogWarning("Lobby action \"{}\" needs a field", control.action);
}

// Built on the first call and kept for the rest of the program. std::less<> lets a string_view be
// looked up without building a std::string. The keys are the spellings content must use,
// "OnEnterPassworld" included. "Hide" has an empty body because Run has already hidden the target
// by then.
const std::map<std::string, Action, std::less<>>& Actions() {
    static const std::map<std::string, Action, std::less<>> actions{
        {"EnterName",
         [](kx_Lobby& l, const LobbyControl& c) { WithField(c, [&](auto& f) { l.EnterName(f); }); }},
        {"EnterPassword",
         [](kx_Lobby& l, const LobbyControl& c) { WithField(c, [&](auto& f) { l.EnterPassword(f); }); }},
        {"OnEnterPassworld",
         [](kx_Lobby& l, const LobbyControl& c) { WithField(c, [&](auto& f) { l.OnEnterPassworld(f); }); }},
        {"ClosePassField", [](kx_Lobby& l, const LobbyControl&) { l.ClosePassField(); }},
        {"ConnectTovo", [](kx_Lobby& l, const LobbyControl&) { l.ConnectTovo(); }},
        {"AutoMatch", [](kx_Lobby& l, const LobbyControl&) { l.AutoMatch(); }},
        {"CreateRoom", [](kx_Lobby& l, const LobbyControl&) { l.CreateRoom(); }},
        {"ChangeWindow", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeWindow(c.value, c.value2); }},
        {"ChangeOptionsWindow", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeOptionsWindow(c.value); }},
        {"ChangeMaxPlayer", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeMaxPlayer(c.flag); }},
        {"ChangeRoundTime", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeRoundTime(c.flag); }},
        {"ChangeMaxKills", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeMaxKills(c.flag); }},
        {"ChangeGameMode", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeGameMode(c.flag); }},
        {"ChangeMap", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeMap(c.flag); }},
        {"ChangeMaxPing", [](kx_Lobby& l, const LobbyControl& c) { l.ChangeMaxPing(c.flag); }},
        {"OnChangeClass", [](kx_Lobby& l, const LobbyControl& c) { l.OnChangeClass(c.value); }},
        {"Save", [](kx_Lobby& l, const LobbyControl&) { l.Save(); }},
        {"ResetSettings", [](kx_Lobby& l, const LobbyControl&) { l.ResetSettings(); }},
        {"QuitGame", [](kx_Lobby& l, const LobbyControl& c) { l.QuitGame(c.flag); }},
        {"CloseKickMessage", [](kx_Lobby& l, const LobbyControl&) { l.CloseKickMessage(); }},
        {"GoToMainMenu", [](kx_Lobby& l, const LobbyControl&) { l.GoToMainMenu(); }},
        {"ShowLevelList", [](kx_Lobby& l, const LobbyControl&) { l.ShowLevelList(); }},
        {"ShowBuyCoins", [](kx_Lobby& l, const LobbyControl&) { l.ShowBuyCoins(); }},
        {"Hide", [](kx_Lobby&, const LobbyControl&) {}},
    };
    return actions;
}
}  // namespace

bool LobbyControl::IsKnownAction(std::string_view name) {
    return Actions().contains(name);
}

void LobbyControl::ReadFields(platform::FieldReader& fields) {
    fields.Read("action", action);
    fields.Read("value", value);
    fields.Read("value2", value2);
    fields.Read("flag", flag);
    fields.Read("field", field);
    fields.Read("hide", hide);
    // Failing here reports a misspelt action while content loads, instead of leaving a button that
    // does nothing when clicked.
    if (!IsKnownAction(action)) fields.Fail("action", "not a lobby operation: \"" + action + "\"");
}

void LobbyControl::Awake() {
    if (auto* button = Object().GetComponent<platform::Button>()) {
        // The callback holds a handle, not `this`: the button may still raise clicks after this
        // component is gone, and such a click then finds nothing to run.
        button->onClick.Subscribe([self = platform::Handle<LobbyControl>(this)] {
            if (LobbyControl* control = self.Get()) control->Run();
        });
    }
}

bool LobbyControl::Run() {
    auto it = Actions().find(action);
    kx_Lobby* lobby = GetScene().FindObjectOfType<kx_Lobby>(true);
    // Both checks come before the hide, so a run that fails leaves the notice on screen.
    if (it == Actions().end() || !lobby) return false;
    // Hidden before the action runs, so an action that shows the same object has the last word.
    if (platform::SceneObject* target = hide.Get()) target->SetActive(false);
    it->second(*lobby, *this);
    return true;
}

}  // namespace skirmish

/*
 * Ties the component classes of the player's body, weapons and touch controls to the names under
 * which the registry knows them. It is one flat run of registrations with no state of its own, so
 * it has to be called on a registry before that registry is asked for one of these names.
 */
#include "player/PlayerComponents.h"

#include "player/DesktopKeys.h"
#include "player/MouseLook.h"
#include "player/TouchButtonBinding.h"
#include "player/kx_BodyPart.h"
#include "player/kx_DamageIndicator.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_FootStepsLibrary.h"
#include "player/kx_Joystick.h"
#include "player/kx_JumpPlatform.h"
#include "player/kx_Ladder.h"
#include "player/kx_NetworkGun.h"
#include "player/kx_PlayerAnimations.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerSettings.h"
#include "player/kx_PlayerSync.h"
#include "player/kx_PlayerVoice.h"
#include "player/kx_SyncWeapon.h"
#include "player/kx_TouchBloquer.h"
#include "player/kx_TouchHelper.h"
#include "player/kx_TouchPad.h"
#include "player/kx_WorldIcon.h"

namespace skirmish {

// The string is separate from the C++ type, though the two match in each line here. Content files
// refer to the string, so renaming a class must leave its string alone or the content has to
// change with it. The compiler does not check that the two agree.
void RegisterPlayerComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_FirstPersonController>("kx_FirstPersonController");
    registry.Register<kx_PlayerSettings>("kx_PlayerSettings");
    registry.Register<MouseLook>("MouseLook");
    registry.Register<kx_Ladder>("kx_Ladder");
    registry.Register<kx_JumpPlatform>("kx_JumpPlatform");
    registry.Register<kx_FootStepsLibrary>("kx_FootStepsLibrary");
    registry.Register<kx_TouchHelper>("kx_TouchHelper");
    registry.Register<kx_Joystick>("kx_Joystick");
    registry.Register<kx_TouchPad>("kx_TouchPad");
    registry.Register<kx_TouchBloquer>("kx_TouchBloquer");
    registry.Register<TouchButtonBinding>("TouchButtonBinding");
    registry.Register<DesktopKeys>("DesktopKeys");
    registry.Register<kx_PlayerDamageManager>("kx_PlayerDamageManager");
    registry.Register<kx_BodyPart>("kx_BodyPart");
    // This manager has no include named after it in the list above, unlike the other types
    // registered here.
    registry.Register<kx_BodyPartManager>("kx_BodyPartManager");
    registry.Register<kx_DamageIndicator>("kx_DamageIndicator");
    registry.Register<kx_WorldIcon>("kx_WorldIcon");
    registry.Register<kx_SyncWeapon>("kx_SyncWeapon");
    registry.Register<kx_PlayerSync>("kx_PlayerSync");
    registry.Register<kx_NetworkGun>("kx_NetworkGun");
    registry.Register<kx_PlayerAnimations>("kx_PlayerAnimations");
    registry.Register<kx_PlayerVoice>("kx_PlayerVoice");
}

}  // namespace skirmish

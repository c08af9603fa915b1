/*
 * Ties each weapon-related component class to the string that content uses for it, in one call on
 * the given registry.
 */
#include "weapons/WeaponComponents.h"

#include "hud/kx_WeaponLoadoutUI.h"
#include "weapons/DecalDestroyer.h"
#include "weapons/kx_AutoWeaponFire.h"
#include "weapons/kx_Blast.h"
#include "weapons/kx_Bullet.h"
#include "weapons/kx_CameraRay.h"
#include "weapons/kx_DamageArea.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_GunManager.h"
#include "weapons/kx_GunPickUp.h"
#include "weapons/kx_ObjectPooling.h"
#include "weapons/kx_PickGunManager.h"
#include "weapons/kx_Projectile.h"
#include "weapons/kx_Recoil.h"
#include "weapons/kx_SniperScope.h"
#include "weapons/kx_WeaponAnimation.h"
#include "weapons/kx_WeaponMobileSwitcher.h"

namespace skirmish {

void RegisterWeaponComponents(platform::ComponentRegistry& registry) {
    // Each string is a key separate from the C++ name, though both are spelled alike here.
    // Renaming a class therefore needs no change to content as long as its string stays; changing
    // the string breaks content that still uses the old one. A new component that content must
    // name needs its own line here and a header that declares it.
    registry.Register<kx_ObjectPooling>("kx_ObjectPooling");
    registry.Register<DecalDestroyer>("DecalDestroyer");
    registry.Register<kx_Bullet>("kx_Bullet");
    registry.Register<kx_Blast>("kx_Blast");
    registry.Register<kx_DamageArea>("kx_DamageArea");
    registry.Register<kx_Projectile>("kx_Projectile");
    registry.Register<kx_GunPickUp>("kx_GunPickUp");
    // PickUpTrigger has no header of its own name above; its declaration arrives through one of
    // the other includes.
    registry.Register<PickUpTrigger>("PickUpTrigger");
    registry.Register<kx_PickGunManager>("kx_PickGunManager");
    registry.Register<kx_CameraRay>("kx_CameraRay");
    registry.Register<kx_AutoWeaponFire>("kx_AutoWeaponFire");
    registry.Register<kx_Gun>("kx_Gun");
    registry.Register<kx_GunManager>("kx_GunManager");
    registry.Register<kx_WeaponMobileSwitcher>("kx_WeaponMobileSwitcher");
    // The loadout strip lives with the weapons it shows.
    registry.Register<kx_WeaponLoadoutUI>("kx_WeaponLoadoutUI");
    registry.Register<kx_Recoil>("kx_Recoil");
    registry.Register<kx_WeaponAnimation>("kx_WeaponAnimation");
    registry.Register<kx_SniperScope>("kx_SniperScope");
}

}  // namespace skirmish

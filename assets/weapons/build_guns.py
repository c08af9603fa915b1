#!/usr/bin/env python3
"""Writes the first-person guns (assets/templates/Gun_*.json) and the weapon holder that carries
them under the player's camera (assets/templates/FirstPersonWeapons.json).

Each gun is the catalogue weapon's model ("Weapon_<name>") in a pair of hands, with its
animator, its sound source and the gun's tunables below. Run it again after changing a value.
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "templates")

HIP = [0.16, -0.2, 0.5]
HIP_TURN = [1.5, -3.0, 0.0]
AIM = [0.0, -0.085, 0.2]
WEAPON_LAYER = 1 << 14

RIFLE_RELOAD = {"ReloadSound": "weapon_mag_out", "ReloadSound2": "weapon_mag_in", "ReloadSound3": "weapon_bolt"}

# Catalogue order (assets/GameData.json "AllWeapons"): name, model, controller, gun fields.
GUNS = [
    ("M4A1", "M4A1", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_rifle", "bulletsPerClip": 30, "numberOfClips": 4, "RecoilAmount": 1.2,
        "baseSpread": 1.0, "maxSpread": 4.0, **RIFLE_RELOAD}),
    ("AK-47", "AK47", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_rifle", "bulletsPerClip": 30, "numberOfClips": 4, "RecoilAmount": 1.6,
        "baseSpread": 1.1, "maxSpread": 4.5, **RIFLE_RELOAD}),
    ("MP5", "MP5", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_smg", "bulletsPerClip": 30, "numberOfClips": 4, "RecoilAmount": 0.8,
        "baseSpread": 1.2, "maxSpread": 4.0, **RIFLE_RELOAD}),
    ("P90", "P90", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_smg", "bulletsPerClip": 50, "numberOfClips": 3, "RecoilAmount": 0.7,
        "baseSpread": 1.3, "maxSpread": 4.5, **RIFLE_RELOAD}),
    ("FAMAS", "FAMAS", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_rifle", "bulletsPerClip": 25, "numberOfClips": 4, "RecoilAmount": 1.0,
        "roundsPerBurst": 3, "lagBetweenShots": 0.08, **RIFLE_RELOAD}),
    ("SPAS-12", "SPAS12", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_shotgun", "bulletsPerClip": 8, "numberOfClips": 4, "RecoilAmount": 4.0,
        "pelletsPerShot": 10, "baseSpread": 2.5, "maxSpread": 5.0, "SplitReloadAnimation": True,
        "ReloadSound": "weapon_mag_out", "ReloadSound2": "weapon_shell_in", "ReloadSound3": "weapon_bolt",
        "CanAuto": False, "CanSemi": False}),
    ("L96", "L96", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_sniper", "bulletsPerClip": 5, "numberOfClips": 4, "RecoilAmount": 5.0,
        "AimFog": 20, "bulletSpeed": 400, "CanAuto": False, "CanSemi": False, **RIFLE_RELOAD}),
    ("Dragunov", "Dragunov", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_sniper", "bulletsPerClip": 10, "numberOfClips": 4, "RecoilAmount": 3.5,
        "AimFog": 25, "bulletSpeed": 350, "CanAuto": False, "CanSemi": False, **RIFLE_RELOAD}),
    ("Glock", "Glock", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_pistol", "bulletsPerClip": 17, "numberOfClips": 4, "RecoilAmount": 1.5,
        "CanAuto": False, "CanSemi": False, **RIFLE_RELOAD}),
    ("Desert Eagle", "DesertEagle", "FirstPersonWeapon", {
        "FireSound": "weapon_fire_pistol", "bulletsPerClip": 7, "numberOfClips": 4, "RecoilAmount": 3.0,
        "CanAuto": False, "CanSemi": False, **RIFLE_RELOAD}),
    ("Frag Grenade", "FragGrenade", "FirstPersonThrow", {
        "FireSound": "weapon_throw", "bulletsPerClip": 1, "numberOfClips": 2, "RecoilAmount": 0.5,
        "grenade": "Projectile_FragGrenade", "ThrowByAnimation": True, "bulletSpeed": 14, "impactForce": 20,
        "OnAmmoLauncher": ["Hands/Model"]}),
    ("Molotov", "Molotov", "FirstPersonThrow", {
        "FireSound": "weapon_throw", "bulletsPerClip": 1, "numberOfClips": 1, "RecoilAmount": 0.5,
        "grenade": "Projectile_Molotov", "ThrowByAnimation": True, "bulletSpeed": 12, "impactForce": 20,
        "OnAmmoLauncher": ["Hands/Model"]}),
    ("Knife", "Knife", "FirstPersonWeapon", {
        "FireSound": "weapon_knife", "bulletsPerClip": 1, "numberOfClips": 0, "RecoilAmount": 0.5,
        "AutoReload": False}),
]


def gun_template(gun_id, model, controller, fields):
    has_muzzle = model not in ("FragGrenade", "Knife")
    has_shells = has_muzzle and model != "Molotov"
    gun = {"GunID": gun_id, "Model": "Hands/Model", "TakeSound": "weapon_draw", "DryFireSound": "weapon_dry",
           "AimPosition": AIM, "AimSmooth": 10}
    if has_muzzle:
        gun["muzzlePoint"] = "Hands/Model/Muzzle"
    if has_shells:
        gun["shellPoint"] = "Hands/Model/ShellPort"
        gun["shell"] = "FX_ShellEject"
    if has_muzzle and has_shells:
        gun["muzzleFlash"] = "FX_MuzzleFlash"
    gun.update(fields)
    animation = {"m_AnimationType": "Animator"}
    if controller == "FirstPersonThrow":
        animation.update({"FireAnimations": ["fp_throw"], "FireAimAnimation": "fp_throw", "DrawAfterFire": True})
    components = []
    if model in ("L96", "Dragunov"):
        components.append({"type": "kx_SniperScope", "fields": {"Scope": "scope", "OnScopeDisable": ["Hands"]}})
    if fields.get("SplitReloadAnimation"):
        animation["InsertSpeed"] = 0.45
    return {
        "name": "Gun_" + model,
        "active": False,
        "position": HIP,
        "rotation": HIP_TURN,
        "components": [
            {"type": "AudioSource", "fields": {"spatialBlend": 0, "playOnAwake": False}},
            {"type": "Animator", "fields": {"controller": controller}},
            {"type": "kx_WeaponAnimation", "fields": animation},
            {"type": "kx_Gun", "fields": gun},
        ] + components,
        "children": [{"name": "Hands", "children": [{"template": "Weapon_" + model, "name": "Model"}]}],
    }


def holder(active_id):
    guns = []
    for gun_id, (_, model, _, _) in enumerate(GUNS):
        node = {"template": "Gun_" + model}
        if gun_id == active_id:
            node["overrides"] = {".": {"active": True}}
        guns.append(node)
    return {
        "name": "WeaponCamera",
        "components": [{"type": "Camera", "fields": {
            "fieldOfView": 52, "nearClipPlane": 0.01, "farClipPlane": 5, "depth": 1, "clearFlags": "Depth",
            "cullingMask": WEAPON_LAYER}}],
        "children": [{"name": "Weapons", "components": [{"type": "kx_Recoil"}, {"type": "kx_SyncWeapon"}],
                      "children": guns}],
    }


def write(name, data):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def main():
    for gun_id, (_, model, controller, fields) in enumerate(GUNS):
        write("Gun_" + model, gun_template(gun_id, model, controller, fields))
    # Until the loadout picks one, the Assault class's first weapon is in hand.
    write("FirstPersonWeapons", holder(0))


if __name__ == "__main__":
    main()

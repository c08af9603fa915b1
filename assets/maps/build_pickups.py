#!/usr/bin/env python3
"""Writes the weapon pick-up templates assets/templates/PickUp<Weapon>.json.

A pick-up is a small rigid body with the weapon's model and a trigger sphere around it. Its
ammunition is what a weapon found lying on a map carries: the reserve in rounds (the game
data's Bullets mode), then the rounds in its magazine. Run:
    python3 assets/maps/build_pickups.py assets/templates
"""
import json, sys

# Template suffix, catalogue id, model template, box size, reserve, magazine.
WEAPONS = [
    ("M4A1", 0, "Weapon_M4A1", [0.08, 0.2, 0.8], 60, 30),
    ("AK47", 1, "Weapon_AK47", [0.08, 0.2, 0.8], 60, 30),
    ("MP5", 2, "Weapon_MP5", [0.08, 0.2, 0.6], 60, 30),
    ("P90", 3, "Weapon_P90", [0.08, 0.2, 0.55], 100, 50),
    ("FAMAS", 4, "Weapon_FAMAS", [0.08, 0.2, 0.7], 50, 25),
    ("SPAS12", 5, "Weapon_SPAS12", [0.08, 0.2, 0.9], 16, 8),
    ("L96", 6, "Weapon_L96", [0.08, 0.2, 1.1], 10, 5),
    ("Dragunov", 7, "Weapon_Dragunov", [0.08, 0.2, 1.1], 20, 10),
    ("Glock", 8, "Weapon_Glock", [0.05, 0.14, 0.2], 34, 17),
    ("DesertEagle", 9, "Weapon_DesertEagle", [0.05, 0.15, 0.25], 14, 7),
    ("FragGrenade", 10, "Weapon_FragGrenade", [0.1, 0.1, 0.1], 1, 1),
    ("Molotov", 11, "Weapon_Molotov", [0.1, 0.25, 0.1], 1, 1),
    ("Knife", 12, "Weapon_Knife", [0.04, 0.05, 0.3], 0, 0),
]

def pickup(suffix, gun_id, model, size, reserve, magazine):
    return {
        "name": "PickUp" + suffix,
        "layer": "Items",
        "components": [
            {"type": "BoxCollider", "fields": {"size": size}},
            {"type": "Rigidbody", "fields": {"mass": 3, "angularDrag": 0.5}},
            {"type": "kx_GunPickUp", "fields": {"GunID": gun_id, "m_DetectMode": "Trigger",
                                                "Clips": reserve, "Bullets": magazine}},
        ],
        "children": [
            {"name": "Model", "template": model},
            {"name": "Trigger", "layer": "Trigger", "components": [
                {"type": "SphereCollider", "fields": {"radius": 1.2, "isTrigger": True}},
                {"type": "PickUpTrigger"},
            ]},
        ],
    }

folder = sys.argv[1] if len(sys.argv) > 1 else "assets/templates"
for weapon in WEAPONS:
    data = pickup(*weapon)
    with open(f"{folder}/{data['name']}.json", "w") as out:
        out.write(json.dumps(data, indent=2) + "\n")

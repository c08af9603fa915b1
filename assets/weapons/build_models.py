#!/usr/bin/env python3
"""Writes the weapon model templates (assets/templates/Weapon_*.json).

Each of the catalogue's weapons is a handful of primitives in metres: the origin is where the
right hand grips it, +Z runs out of the muzzle, +Y is up. Empty children mark the points the
game attaches to: "Muzzle" (flash, tracer start), "ShellPort" (ejected shells) and "LeftHand"
(where the supporting hand holds it). Run it again after changing a model.
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "templates")

BLACK = [0.13, 0.13, 0.14, 1]
GUNMETAL = [0.20, 0.21, 0.23, 1]
STEEL = [0.62, 0.64, 0.66, 1]
WOOD = [0.50, 0.30, 0.15, 1]
TAN = [0.60, 0.54, 0.40, 1]
OLIVE = [0.30, 0.34, 0.20, 1]
GLASS = [0.20, 0.45, 0.22, 1]
LENS = [0.35, 0.75, 1.0, 1]


def part(name, shape, size, at, color, material="Metal", rot=None):
    node = {"name": name, "position": at,
            "components": [{"type": "MeshRenderer",
                            "fields": {"shape": shape, "size": size, "color": color, "material": material}}]}
    if rot:
        node["rotation"] = rot
    return node


def box(name, size, at, color, material="Metal", rot=None):
    return part(name, "Box", size, at, color, material, rot)


def tube(name, diameter, length, at, color, material="Metal", rot=(90, 0, 0)):
    # Capsules stand along +Y; turned by default to lie along the barrel.
    return part(name, "Capsule", [diameter, length, diameter], at, color, material, list(rot) if rot else None)


def ball(name, diameter, at, color, material="Metal"):
    return part(name, "Sphere", [diameter, diameter, diameter], at, color, material)


def marker(name, at):
    return {"name": name, "position": at}


def scope(z, y, length=0.26, diameter=0.04):
    return [tube("Scope", diameter, length, [0, y, z], BLACK),
            tube("ScopeBell", diameter * 1.35, 0.05, [0, y, z + length * 0.5 - 0.02], BLACK),
            tube("ScopeEye", diameter * 1.2, 0.04, [0, y, z - length * 0.5 + 0.02], BLACK),
            box("ScopeMount", [0.02, y - 0.06, 0.05], [0, (y + 0.06) * 0.5, z], GUNMETAL),
            ball("Lens", diameter * 1.1, [0, y, z + length * 0.5], LENS, "Glow")]


def rifle(receiver_len, barrel_len, color, furniture, furniture_mat, mag, stock=True, extra=()):
    muzzle = receiver_len * 0.6 + barrel_len
    parts = [
        box("Receiver", [0.05, 0.08, receiver_len], [0, 0.03, receiver_len * 0.15], color),
        box("Handguard", [0.056, 0.06, receiver_len * 0.55], [0, 0.03, receiver_len * 0.5], furniture, furniture_mat),
        tube("Barrel", 0.022, barrel_len, [0, 0.045, receiver_len * 0.6 + barrel_len * 0.5], GUNMETAL),
        box("Grip", [0.03, 0.1, 0.04], [0, -0.045, -0.01], furniture, furniture_mat, [15, 0, 0]),
        box("FrontSight", [0.01, 0.045, 0.015], [0, 0.08, muzzle - 0.06], BLACK),
        box("RearSight", [0.02, 0.03, 0.03], [0, 0.08, -0.02], BLACK),
        marker("Muzzle", [0, 0.045, muzzle]),
        marker("ShellPort", [0.03, 0.05, 0.08]),
        marker("LeftHand", [0, -0.01, receiver_len * 0.5]),
    ]
    parts += mag
    if stock:
        parts += [box("Stock", [0.04, 0.07, 0.24], [0, 0.0, -0.2], furniture, furniture_mat),
                  box("Butt", [0.045, 0.12, 0.03], [0, -0.01, -0.32], furniture, furniture_mat)]
    return parts + list(extra)


def straight_mag(z, length=0.15, color=BLACK):
    return [box("Magazine", [0.028, length, 0.06], [0, -0.05 - length * 0.3, z], color, "Metal", [-8, 0, 0])]


def curved_mag(z, color=GUNMETAL):
    return [box("Magazine", [0.028, 0.1, 0.06], [0, -0.06, z], color, "Metal", [-10, 0, 0]),
            box("MagazineTip", [0.028, 0.09, 0.055], [0, -0.14, z + 0.04], color, "Metal", [-30, 0, 0])]


MODELS = {
    "M4A1": rifle(0.36, 0.26, BLACK, BLACK, "Plain", straight_mag(0.12),
                  extra=[box("CarryRail", [0.022, 0.02, 0.22], [0, 0.08, 0.06], BLACK)]),
    "AK47": rifle(0.38, 0.24, GUNMETAL, WOOD, "Wood", curved_mag(0.13),
                  extra=[tube("GasTube", 0.02, 0.22, [0, 0.075, 0.28], GUNMETAL)]),
    "MP5": rifle(0.26, 0.1, BLACK, BLACK, "Plain", curved_mag(0.1, BLACK), stock=False,
                 extra=[box("Stock", [0.03, 0.03, 0.2], [0, 0.03, -0.15], GUNMETAL),
                        box("Butt", [0.04, 0.09, 0.02], [0, 0.0, -0.26], BLACK, "Plain")]),
    "P90": [box("Body", [0.06, 0.11, 0.46], [0, 0.02, 0.02], [0.16, 0.17, 0.15, 1], "Plain"),
            box("Sight", [0.03, 0.04, 0.14], [0, 0.095, 0.08], BLACK),
            box("Magazine", [0.04, 0.018, 0.3], [0, 0.085, -0.02], [0.45, 0.42, 0.32, 1], "Plain"),
            box("TriggerGuard", [0.03, 0.07, 0.06], [0, -0.05, 0.04], BLACK, "Plain"),
            tube("Barrel", 0.02, 0.06, [0, 0.02, 0.27], GUNMETAL),
            marker("Muzzle", [0, 0.02, 0.3]), marker("ShellPort", [0, -0.04, 0.0]),
            marker("LeftHand", [0, -0.03, 0.16])],
    "FAMAS": rifle(0.42, 0.18, TAN, TAN, "Plain", straight_mag(-0.12, 0.12), stock=False,
                   extra=[box("CarryHandle", [0.025, 0.04, 0.36], [0, 0.1, 0.05], BLACK),
                          box("HandleFront", [0.02, 0.05, 0.02], [0, 0.07, 0.22], BLACK),
                          box("Butt", [0.05, 0.1, 0.04], [0, 0.0, -0.2], BLACK, "Plain")]),
    "SPAS12": [box("Receiver", [0.05, 0.08, 0.26], [0, 0.03, 0.05], BLACK),
               tube("Barrel", 0.03, 0.5, [0, 0.06, 0.42], GUNMETAL),
               tube("MagTube", 0.03, 0.42, [0, 0.025, 0.38], GUNMETAL),
               box("Pump", [0.06, 0.05, 0.16], [0, 0.025, 0.3], BLACK, "Plain"),
               box("Grip", [0.03, 0.1, 0.04], [0, -0.045, -0.01], BLACK, "Plain", [15, 0, 0]),
               box("Stock", [0.015, 0.015, 0.26], [0, 0.04, -0.2], GUNMETAL),
               box("StockLow", [0.015, 0.015, 0.24], [0, -0.02, -0.19], GUNMETAL, "Metal", [-12, 0, 0]),
               box("Butt", [0.04, 0.1, 0.025], [0, 0.01, -0.32], BLACK, "Plain"),
               marker("Muzzle", [0, 0.06, 0.68]), marker("ShellPort", [0.03, 0.05, 0.06]),
               marker("LeftHand", [0, -0.005, 0.3])],
    "L96": rifle(0.4, 0.5, [0.22, 0.27, 0.18, 1], [0.22, 0.27, 0.18, 1], "Plain", straight_mag(0.06, 0.08), stock=False,
                 extra=scope(0.08, 0.12) + [
                     box("Stock", [0.05, 0.1, 0.3], [0, -0.01, -0.22], [0.22, 0.27, 0.18, 1], "Plain"),
                     box("Cheek", [0.04, 0.03, 0.16], [0, 0.06, -0.2], [0.22, 0.27, 0.18, 1], "Plain"),
                     box("Bolt", [0.05, 0.012, 0.012], [0.04, 0.05, -0.02], STEEL)]),
    "Dragunov": rifle(0.44, 0.46, GUNMETAL, WOOD, "Wood", straight_mag(0.1, 0.1, GUNMETAL), stock=False,
                      extra=scope(0.04, 0.12, 0.22, 0.035) + [
                          box("StockTop", [0.035, 0.025, 0.26], [0, 0.03, -0.2], WOOD, "Wood"),
                          box("StockBottom", [0.035, 0.03, 0.28], [0, -0.06, -0.2], WOOD, "Wood", [-8, 0, 0]),
                          box("Butt", [0.04, 0.13, 0.03], [0, -0.02, -0.34], WOOD, "Wood")]),
    "Glock": [box("Slide", [0.028, 0.032, 0.18], [0, 0.06, 0.06], BLACK),
              box("Frame", [0.026, 0.02, 0.15], [0, 0.036, 0.05], [0.14, 0.14, 0.13, 1], "Plain"),
              box("Grip", [0.028, 0.11, 0.045], [0, -0.015, -0.005], [0.14, 0.14, 0.13, 1], "Plain", [18, 0, 0]),
              box("TriggerGuard", [0.008, 0.02, 0.04], [0, 0.015, 0.05], [0.14, 0.14, 0.13, 1], "Plain"),
              marker("Muzzle", [0, 0.06, 0.15]), marker("ShellPort", [0.02, 0.075, 0.06]),
              marker("LeftHand", [-0.02, -0.02, 0.0])],
    "DesertEagle": [box("Slide", [0.034, 0.04, 0.24], [0, 0.065, 0.08], STEEL),
                    box("BarrelTop", [0.024, 0.012, 0.2], [0, 0.09, 0.1], STEEL),
                    box("Frame", [0.03, 0.024, 0.18], [0, 0.036, 0.06], STEEL),
                    box("Grip", [0.032, 0.12, 0.05], [0, -0.02, -0.005], BLACK, "Plain", [16, 0, 0]),
                    marker("Muzzle", [0, 0.07, 0.2]), marker("ShellPort", [0.02, 0.08, 0.07]),
                    marker("LeftHand", [-0.02, -0.02, 0.0])],
    "FragGrenade": [ball("Body", 0.07, [0, 0.02, 0.02], OLIVE, "Plain"),
                    box("Fuse", [0.02, 0.025, 0.02], [0, 0.06, 0.02], GUNMETAL),
                    box("Lever", [0.012, 0.07, 0.006], [0, 0.04, -0.015], STEEL, "Metal", [-12, 0, 0]),
                    ball("Ring", 0.022, [0.018, 0.07, 0.02], STEEL),
                    marker("LeftHand", [-0.03, 0.0, 0.02])],
    "Molotov": [tube("Bottle", 0.07, 0.18, [0, 0.04, 0.0], GLASS, "Plain", None),
                tube("Neck", 0.028, 0.09, [0, 0.16, 0.0], GLASS, "Plain", None),
                box("Rag", [0.03, 0.08, 0.02], [0, 0.22, 0.0], [0.85, 0.80, 0.70, 1], "Plain", [0, 0, 12]),
                ball("Flame", 0.04, [0, 0.27, 0.0], [1.0, 0.6, 0.15, 1], "Glow"),
                marker("Muzzle", [0, 0.27, 0.0]),
                marker("LeftHand", [-0.03, 0.0, 0.0])],
    "Knife": [box("Blade", [0.005, 0.03, 0.16], [0, 0.01, 0.1], STEEL),
              box("Tip", [0.005, 0.021, 0.021], [0, 0.017, 0.178], STEEL, "Metal", [45, 0, 0]),
              box("Guard", [0.02, 0.05, 0.01], [0, 0.0, 0.016], GUNMETAL),
              tube("Handle", 0.026, 0.1, [0, 0.0, -0.03], BLACK, "Plain"),
              marker("LeftHand", [-0.03, -0.02, -0.02])],
}


def main():
    for name, parts in MODELS.items():
        template = {"name": "Weapon_" + name, "children": parts}
        with open(os.path.join(OUT, "Weapon_" + name + ".json"), "w") as out:
            json.dump(template, out, indent=2)
            out.write("\n")


if __name__ == "__main__":
    main()

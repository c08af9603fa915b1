#!/usr/bin/env python3
"""Writes the map scenes assets/scenes/Outpost.json and assets/scenes/Ridge.json.

Objects stand on the terrain's flat areas, whose heights are exact, so every height here is
known without sampling the noise. Edit the layout here and run:
    python3 assets/maps/build_scenes.py assets/scenes
"""
import json, math, sys

def obj(name, pos, tag=None, layer=None, rot=None, components=None, children=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if layer: o["layer"] = layer
    o["position"] = [round(v, 3) for v in pos]
    if rot: o["rotation"] = rot
    if components: o["components"] = components
    if children: o["children"] = children
    return o

def box(name, pos, size, tag="Concrete", rot=None, trigger=False, layer=None):
    fields = {"size": size}
    if trigger: fields["isTrigger"] = True
    return obj(name, pos, tag, layer, rot, [{"type": "BoxCollider", "fields": fields}])

def marker(name, pos, tag, rot=None):
    return obj(name, pos, tag, None, rot)

def building(name, cx, cz, y, w, d, h, tag, door_side="south"):
    # Four walls with a door gap and a roof; the inside is walkable.
    t = 0.4
    walls = []
    gap = 2.0
    walls.append(box(name + "North", [cx, y + h/2, cz + d/2 - t/2], [w, h, t], tag))
    walls.append(box(name + "East", [cx + w/2 - t/2, y + h/2, cz], [t, h, d - 2*t], tag))
    walls.append(box(name + "West", [cx - w/2 + t/2, y + h/2, cz], [t, h, d - 2*t], tag))
    seg = (w - gap) / 2
    walls.append(box(name + "SouthA", [cx - gap/2 - seg/2, y + h/2, cz - d/2 + t/2], [seg, h, t], tag))
    walls.append(box(name + "SouthB", [cx + gap/2 + seg/2, y + h/2, cz - d/2 + t/2], [seg, h, t], tag))
    walls.append(box(name + "Roof", [cx, y + h + 0.15, cz], [w, 0.3, d], tag))
    return walls

def ladder(name, x, z, y, top, facing_z):
    # A ladder up the side of a tall block; it faces -Z (the climber stands at z - 0.6).
    # The ladder object is tipped back (-90 about X) so that its forward axis runs up the
    # ladder; its up axis then points at the climber. The children are given in world-aligned
    # offsets and turned back, so their boxes stay upright.
    s = -1 if facing_z < 0 else 1
    def local(offset):
        ox, oy, oz = offset
        return [ox, -oz, oy]  # the world offset in the tipped ladder's frame
    upright = [90, 0, 0]
    children = [
        box("BottomTrigger", local([0, 1.0, 0]), [1.2, 2.0, 1.0], "Ladder", rot=upright, trigger=True, layer="Trigger"),
        box("TopTrigger", local([0, top - y + 0.9, -s * 0.9]), [1.2, 1.8, 1.2], "Ladder", rot=upright, trigger=True,
            layer="Trigger"),
        marker("PointBottom", local([0, 0, s * 1.2]), "Untagged", upright),
        marker("PointEntry", local([0, 0.5, s * 0.1]), "Untagged", upright),
        marker("PointTop", local([0, top - y, -s * 1.5]), "Untagged", upright),
    ]
    climb = {"type": "kx_Ladder", "fields": {
        "Points": [f"{name}/PointBottom", f"{name}/PointEntry", f"{name}/PointTop"],
        "TopCollider": f"{name}/TopTrigger", "BottomCollider": f"{name}/BottomTrigger"}}
    return obj(name, [x, y, z], "Ladder", None, [-90, 0, 0], [climb], children)

def cover_point(name, pos):
    # Covers named "CoverCrouch..." stand behind something low: the bot crouches there.
    return obj(name, pos, "CoverPoint", None, None,
               [{"type": "kx_AICoverPoint", "fields": {"Crouch": "Crouch" in name}}])

def jump_pad(name, pos, force=15.0):
    pad = box(name, pos, [2, 1.0, 2], "JumpPlatform", trigger=True, layer="Trigger")
    pad["components"].append({"type": "kx_JumpPlatform", "fields": {"JumpForce": force}})
    return pad

def weapon(suffix, pos):
    # A weapon lying on the map from the start; unlike a dropped one it stays until taken.
    return {"name": "MapPickUp" + suffix, "template": "PickUp" + suffix, "position": [round(v, 3) for v in pos],
            "overrides": {".": {"kx_GunPickUp": {"AutoDestroy": False}}}}

def terrain(size, resolution, height, seed, frequency, octaves, flats):
    half = size / 2
    return obj("Terrain", [-half, 0, -half], "Dirt", "Terrain", None, [
        {"type": "TerrainCollider", "fields": {
            "size": [size, size], "resolution": resolution, "height": height, "seed": seed,
            "frequency": frequency, "octaves": octaves,
            "flats": [{"center": [c[0] + half, c[1] + half], "radius": r, "blend": b, "height": hh}
                      for (c, r, b, hh) in flats]}}])

def spawn_point(name, pos, team, rot=None):
    return obj(name, pos, "SpawnPoint", None, rot,
               [{"type": "kx_SpawnPoint", "fields": {"m_Team": team, "SpawnSpace": 3.0}}])

def spawn_ring(prefix, cx, cz, y, count, radius, face_deg, team):
    out = []
    for i in range(count):
        a = 2 * math.pi * i / count
        out.append(spawn_point(f"{prefix}{i+1}", [cx + radius * math.cos(a), y, cz + radius * math.sin(a)], team,
                               [0, face_deg, 0]))
    return out

def flag(team, pos, view_id, colour):
    # A pole with its cloth; the flag's object is the point a carrier brings home.
    pole = obj("Pole", [0, 1.25, 0], None, None, None,
               [{"type": "MeshRenderer", "fields": {"shape": "Box", "size": [0.08, 2.5, 0.08], "color": "#D0D0D0FF"}}])
    cloth = obj("Cloth", [0.45, 2.2, 0], None, None, None,
                [{"type": "MeshRenderer", "fields": {"shape": "Box", "size": [0.8, 0.5, 0.03], "color": colour}}])
    icon = marker("IconTarget", [0, 3.0, 0], "Untagged")
    return obj("Flag" + team, pos, "FlagPoint", None, None, [
        {"type": "NetworkView", "fields": {"viewId": view_id}},
        {"type": "kx_FlagInfo", "fields": {"Team": team, "ReturnTime": 20.0, "TouchRadius": 1.5,
                                           "FlagIcon": "flag", "IconTarget": "IconTarget", "IconSize": [7, 7]}}],
        [pole, cloth, icon])

def ctf_flags(delta_pos, recon_pos):
    # Both teams' flags, present only in capture the flag.
    return obj("CaptureTheFlag", [0, 0, 0], None, None, None,
               [{"type": "kx_GameModeObject", "fields": {"m_GameMode": "CTF"}}],
               [flag("Delta", delta_pos, 20, "#C03A2BFF"), flag("Recon", recon_pos, 21, "#3CC24AFF")])

# The game manager, round clock, room menu and match HUD of every map.
MATCH_SYSTEMS = {"template": "MatchSystems"}

def navsurface(cell):
    return obj("Navigation", [0, 0, 0], None, None, None, [
        {"type": "NavMeshSurface", "fields": {"agentRadius": 0.4, "agentHeight": 2.0, "maxClimb": 0.4,
                                              "maxSlope": 40, "cellSize": cell, "cellHeight": 0.2}}])

def outpost():
    H = 3.0
    objs = []
    objs.append(terrain(160, 129, 9.0, 4217, 2.5, 3, [
        ((0, 0), 26, 12, H),           # the outpost yard
        ((-55, -55), 13, 10, H),       # Delta camp
        ((55, 55), 13, 10, H),         # Recon camp
        ((-50, 45), 9, 10, 1.0),       # the pond hollow
        ((48, -45), 9, 8, H),          # the radio mast
    ]))
    objs.append(navsurface(0.35))
    # The yard: one walk-in barracks, the watch tower with its ladder, crates for cover.
    objs += building("Barracks", -10, 6, H, 10, 8, 3.2, "Concrete")
    objs.append(box("WatchTower", [10, H + 6, 8], [4, 12, 4], "Concrete"))
    objs.append(ladder("Ladder1", 10, 5.8, H, H + 12, -1))
    crates = [(-4, -8), (5, -10), (14, -4), (-16, -6), (0, 16), (-18, 14), (18, 16)]
    for i, (x, z) in enumerate(crates):
        objs.append(box(f"Crate{i+1}", [x, H + 0.6, z], [1.2, 1.2, 1.2], "Wood"))
    objs.append(box("LowWall1", [-6, H + 0.5, -16], [6, 1.0, 0.5], "Concrete"))
    objs.append(box("LowWall2", [8, H + 0.5, -18], [5, 1.0, 0.5], "Concrete"))
    objs.append(box("Step1", [20, H + 0.15, -12], [3, 0.3, 3], "Concrete"))
    objs.append(box("MetalDeck", [-20, H + 0.1, -14], [4, 0.2, 4], "Metal", layer=None))
    objs.append(jump_pad("JumpPad1", [0, H + 0.5, -4]))
    objs.append(box("Pond", [-50, 1.2, 45], [14, 0.2, 14], "Water", layer="Water"))
    objs.append(box("RadioMast", [48, H + 5, -45], [1.0, 10, 1.0], "Metal"))
    objs.append(box("DeathZone", [0, -15, 0], [400, 10, 400], "DeathZone", trigger=True, layer="Trigger"))
    # Camps.
    objs.append(box("DeltaBunker", [-55, H + 1, -62], [8, 2, 1.5], "Concrete"))
    objs.append(box("ReconBunker", [55, H + 1, 62], [8, 2, 1.5], "Concrete"))
    objs += spawn_ring("SpawnDelta", -55, -55, H, 4, 5, 45, "Delta")
    objs += spawn_ring("SpawnRecon", 55, 55, H, 4, 5, 225, "Recon")
    objs += [spawn_point(f"SpawnAll{i+1}", p, "All") for i, p in
             enumerate([(-22, H, 0), (22, H, 0), (0, H, -22), (0, H, 22), (48, H, -38), (-2, H, 8)])]
    covers = [("Cover1", (-4, -9.5)), ("CoverCrouch2", (-6, -17)), ("Cover3", (14, -5.5)), ("CoverCrouch4", (8, -19)),
              ("Cover5", (-16, -7.5)), ("Cover6", (0, 17.5)), ("Cover7", (-18, 15.5)), ("Cover8", (18, 17.5)),
              ("Cover9", (10, 5)), ("CoverCrouch10", (-55, -63.5)), ("CoverCrouch11", (55, 63.5))]
    objs += [cover_point(n, (x, H, z)) for n, (x, z) in covers]
    kits = [(-8, 0), (8, -6), (-52, -48), (52, 48), (45, -42)]
    objs += [marker(f"KitPoint{i+1}", (x, H, z), "KitPoint") for i, (x, z) in enumerate(kits)]
    objs += [weapon("SPAS12", (-10, H + 0.3, 6)), weapon("L96", (2, H + 0.3, -12)),
             weapon("AK47", (-6, H + 0.3, -14.5)), weapon("FragGrenade", (12, H + 0.3, 2))]
    objs.append(ctf_flags((-55, H, -55), (55, H, 55)))
    objs.append(marker("OverviewCamera", (0, 60, -70), "Untagged", [40, 0, 0]))
    objs.append(MATCH_SYSTEMS)
    return {"objects": objs}

def ridge():
    objs = []
    L, M, T = 2.0, 6.0, 10.0  # lowland, middle terraces, ridge top
    objs.append(terrain(180, 145, 12.0, 9181, 3.0, 3, [
        ((-60, 0), 14, 12, L),        # Delta valley camp
        ((60, 0), 14, 12, L),         # Recon valley camp
        ((0, 0), 16, 12, T),          # the ridge top, reached up the slopes
        ((-32, 0), 5, 10, M),         # west terrace
        ((32, 0), 5, 10, M),          # east terrace
        ((0, -55), 10, 10, L),        # the lake shore
        ((0, 55), 10, 10, M),         # the north ruin
    ]))
    objs.append(navsurface(0.4))
    objs += building("Ruin", 0, 55, M, 12, 9, 3.5, "Concrete")
    objs.append(box("Lookout", [6, T + 7, 6], [4, 14, 4], "Concrete"))
    objs.append(ladder("Ladder1", 6, 3.8, T, T + 14, -1))
    crates = [(-4, -6), (4, -8), (-8, 4), (-32, 2), (32, -2), (-3, 53), (4, 48)]
    for i, (x, z) in enumerate(crates):
        y = T if abs(x) < 12 and abs(z) < 12 else (M if abs(abs(x) - 32) < 5 or z > 40 else L)
        objs.append(box(f"Crate{i+1}", [x, y + 0.6, z], [1.2, 1.2, 1.2], "Wood"))
    objs.append(box("Barrier1", [-60, L + 0.5, 7], [6, 1.0, 0.5], "Concrete"))
    objs.append(box("Barrier2", [60, L + 0.5, -7], [6, 1.0, 0.5], "Concrete"))
    objs.append(box("Step1", [-8, T + 0.15, -6], [3, 0.3, 3], "Concrete"))
    objs.append(box("MetalBridge", [0, M + 0.1, 40], [3, 0.2, 6], "Metal"))
    objs.append(jump_pad("JumpPad1", [-32, M + 0.5, -3]))
    objs.append(jump_pad("JumpPad2", [32, M + 0.5, 3]))
    objs.append(box("Lake", [0, L + 0.2, -55], [16, 0.2, 16], "Water", layer="Water"))
    objs.append(box("DeathZone", [0, -15, 0], [400, 10, 400], "DeathZone", trigger=True, layer="Trigger"))
    objs += spawn_ring("SpawnDelta", -60, 0, L, 4, 6, 90, "Delta")
    objs += spawn_ring("SpawnRecon", 60, 0, L, 4, 6, 270, "Recon")
    objs += [spawn_point(f"SpawnAll{i+1}", p, "All") for i, p in
             enumerate([(-35, M, 0), (35, M, 0), (0, T, -10), (0, T, 10), (-6, M, 60), (6, L, -48)])]
    covers = [("Cover1", (-4, -7.5)), ("Cover2", (4, -9.5)), ("CoverCrouch3", (-8, 5.5)), ("Cover4", (6, 1.5)),
              ("CoverCrouch5", (-32, 3.5)), ("CoverCrouch6", (32, -3.5)), ("Cover7", (-60, 8.5)),
              ("Cover8", (60, -8.5)), ("Cover9", (-3, 54.5)), ("Cover10", (4, 46.5))]
    def level(x, z):
        if abs(x) < 12 and abs(z) < 12: return T
        if abs(abs(x) - 32) < 5 or z > 40: return M
        return L
    objs += [cover_point(n, (x, level(x, z), z)) for n, (x, z) in covers]
    kits = [(0, 4), (-60, -5), (60, 5), (0, 58), (-3, -50)]
    objs += [marker(f"KitPoint{i+1}", (x, level(x, z), z), "KitPoint") for i, (x, z) in enumerate(kits)]
    objs += [weapon("L96", (2, T + 0.3, -2)), weapon("SPAS12", (0, M + 0.3, 55)),
             weapon("P90", (-30, M + 0.3, -0.5)), weapon("FragGrenade", (-54, L + 0.3, 5)),
             weapon("Molotov", (54, L + 0.3, -5))]
    objs.append(ctf_flags((-60, L, 0), (60, L, 0)))
    objs.append(marker("OverviewCamera", (0, 70, -85), "Untagged", [38, 0, 0]))
    objs.append(MATCH_SYSTEMS)
    return {"objects": objs}

def dump(data, path):
    # One object per line keeps the files readable and their diffs small.
    lines = ["{", '  "objects": [']
    objs = data["objects"]
    for i, o in enumerate(objs):
        lines.append("    " + json.dumps(o, separators=(", ", ": ")) + ("," if i + 1 < len(objs) else ""))
    lines += ["  ]", "}"]
    open(path, "w").write("\n".join(lines) + "\n")

folder = sys.argv[1] if len(sys.argv) > 1 else "assets/scenes"
dump(outpost(), folder + "/Outpost.json")
dump(ridge(), folder + "/Ridge.json")

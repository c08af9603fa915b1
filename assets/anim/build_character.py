#!/usr/bin/env python3
"""Writes the character rig, its clips and its animator controllers:
    assets/anim/clips/*.json          keyframed bone poses (Euler degrees, local to each bone)
    assets/anim/controllers/*.json    states, layers and transitions
    assets/templates/CharacterBodyDelta.json, CharacterBodyRecon.json   the rigged bodies
    assets/templates/BotTeam1.json, BotTeam2.json                       the body bots wear
    assets/templates/Player2.json    Player1 in the second team's colours
Team colours come from assets/GameData.json. Edit here and run:
    python3 assets/anim/build_character.py
Bone conventions: +X right, +Y up, +Z forward; limbs hang along -Y in the bind pose, so a
negative X turn swings a limb forward, a positive one on a shin bends the knee.
"""
import json, math, os, sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")

# ---------------------------------------------------------------- rig
# name, parent, local position, mesh (shape, size, centre, colour), hit zone collider, mass, joint
ARM = 0.25
SKIN, BOOTS, VISOR = "#E0B090FF", "#2A2A2AFF", "#1C232BFF"
BONES = [
    ("Hips", None, [0, 0.92, 0], ("Box", [0.34, 0.18, 0.2], [0, 0, 0], "pants"),
     ("Box", [0.34, 0.18, 0.2], [0, 0, 0]), 10, None),
    ("Spine", "Hips", [0, 0.1, 0], ("Box", [0.3, 0.2, 0.18], [0, 0.1, 0], "shirt"),
     ("Box", [0.3, 0.2, 0.18], [0, 0.1, 0]), 8, ("ConeTwist", [0, 1, 0], 20, 15)),
    ("Chest", "Spine", [0, 0.2, 0], ("Box", [0.4, 0.26, 0.22], [0, 0.12, 0], "shirt"),
     ("Box", [0.4, 0.26, 0.22], [0, 0.12, 0]), 10, ("ConeTwist", [0, 1, 0], 20, 15)),
    ("Neck", "Chest", [0, 0.26, 0], ("Capsule", [0.1, 0.12, 0.1], [0, 0.04, 0], "skin"), None, 0, None),
    ("Head", "Neck", [0, 0.08, 0], ("Sphere", [0.24, 0.24, 0.24], [0, 0.11, 0], "skin"),
     ("Sphere", 0.12, [0, 0.11, 0]), 5, ("ConeTwist", [0, 1, 0], 35, 40)),
]
for side, sx in (("L", -1), ("R", 1)):
    BONES += [
        ("UpperArm." + side, "Chest", [sx * ARM, 0.22, 0], ("Capsule", [0.11, 0.3, 0.11], [0, -0.14, 0], "shirt"),
         ("Capsule", (0.055, 0.3), [0, -0.14, 0]), 2.5, ("ConeTwist", [0, -1, 0], 70, 30)),
        ("LowerArm." + side, "UpperArm." + side, [0, -0.29, 0],
         ("Capsule", [0.095, 0.27, 0.095], [0, -0.13, 0], "shirt"),
         ("Capsule", (0.048, 0.27), [0, -0.13, 0]), 1.5, ("Hinge", [1, 0, 0], -140, 5)),
        ("Hand." + side, "LowerArm." + side, [0, -0.27, 0], ("Box", [0.08, 0.1, 0.05], [0, -0.05, 0], "skin"),
         None, 0, None),
        ("UpperLeg." + side, "Hips", [sx * 0.1, -0.05, 0], ("Capsule", [0.15, 0.44, 0.15], [0, -0.21, 0], "pants"),
         ("Capsule", (0.075, 0.44), [0, -0.21, 0]), 7, ("ConeTwist", [0, -1, 0], 50, 20)),
        ("LowerLeg." + side, "UpperLeg." + side, [0, -0.42, 0],
         ("Capsule", [0.12, 0.4, 0.12], [0, -0.19, 0], "pants"),
         ("Capsule", (0.06, 0.4), [0, -0.19, 0]), 4, ("Hinge", [1, 0, 0], -5, 140)),
        ("Foot." + side, "LowerLeg." + side, [0, -0.4, 0], ("Box", [0.1, 0.07, 0.24], [0, -0.015, 0.06], "boots"),
         None, 0, None),
    ]
BONE_NAMES = [b[0] for b in BONES]

def hexcolour(rgba):
    return "#" + "".join("%02X" % max(0, min(255, int(round(c * 255)))) for c in rgba)

def parse_colour(text):
    text = text.lstrip("#")
    return [int(text[i:i + 2], 16) / 255.0 for i in range(0, 8, 2)]

def bone_path(name):
    parts = []
    while name:
        parts.append(name)
        name = next(b[1] for b in BONES if b[0] == name)
    return "/".join(reversed(parts))

def team_colours(team_colour):
    shirt = parse_colour(team_colour)
    pants = [shirt[0] * 0.45, shirt[1] * 0.45, shirt[2] * 0.45, 1.0]
    return {"shirt": hexcolour(shirt), "pants": hexcolour(pants), "skin": SKIN, "boots": BOOTS}

def recoloured(prefix, team_colour):
    """Overrides that dress a rig built from the first team's body in another team's colours."""
    colours = team_colours(team_colour)
    return {prefix + bone_path(bone): {"MeshRenderer": {"color": colours[mesh[3]]}}
            for bone, _, _, mesh, *_ in BONES if mesh[3] in ("shirt", "pants")}

def rig_template(name, team_colour):
    colours = team_colours(team_colour)
    nodes = {}
    for bone, parent, pos, mesh, zone, mass, joint in BONES:
        shape, size, centre, colour = mesh
        components = [{"type": "MeshRenderer",
                       "fields": {"shape": shape, "size": size, "center": centre, "color": colours[colour]}}]
        node = {"name": bone, "position": pos, "components": components}
        if bone == "Head":
            # A visor shows which way the head faces.
            node["children"] = [{"name": "Visor", "position": [0, 0.13, 0.1], "components": [
                {"type": "MeshRenderer", "fields": {"shape": "Box", "size": [0.18, 0.06, 0.05],
                                                     "color": VISOR}}]}]
        if zone:
            node["tag"] = "BodyPart"
            node["layer"] = "Ragdoll"
            kind, dims, zcentre = zone
            if kind == "Box":
                components.append({"type": "BoxCollider", "fields": {"size": dims, "center": zcentre}})
            elif kind == "Sphere":
                components.append({"type": "SphereCollider", "fields": {"radius": dims, "center": zcentre}})
            else:
                components.append({"type": "CapsuleCollider",
                                   "fields": {"radius": dims[0], "height": dims[1], "center": zcentre}})
            components.append({"type": "Rigidbody", "fields": {"mass": mass, "isKinematic": True,
                                                               "drag": 0.1, "angularDrag": 0.85}})
        if joint:
            kind, axis, a, b = joint
            # The head hangs from the chest: the neck carries no body of its own.
            target = parent if parent != "Neck" else "Chest"
            fields = {"connectedBody": bone_path(target), "kind": kind, "axis": axis}
            if kind == "ConeTwist":
                fields.update({"swingLimit": a, "twistLimit": b})
            else:
                fields.update({"lowLimit": a, "highLimit": b})
            components.append({"type": "Joint", "fields": fields})
        nodes[bone] = node
    for bone, parent, *_ in BONES:
        if parent:
            nodes[parent].setdefault("children", []).append(nodes[bone])
    return {"name": name, "components": [{"type": "Animator", "fields": {"controller": "Character"}},
                                         {"type": "Ragdoll"}],
            "children": [nodes["Hips"]]}

def bot_template(name, body):
    """A bot's behaviour, weapons and tag are authored in its template: only the body it wears
    comes from here. A template that does not exist yet starts as a bare body."""
    path = os.path.join(ROOT, "templates", name + ".json")
    if not os.path.exists(path):
        return {"name": name, "tag": "AI", "layer": "AI",
                "components": [{"type": "NetworkView"}],
                "children": [{"name": "Body", "template": body},
                             {"name": "AimTarget", "position": [0, 1.6, 0]}]}
    with open(path) as f:
        data = json.load(f)
    bodies = [child for child in data.get("children", []) if child.get("name") == "Body"]
    if not bodies:
        sys.exit("%s has no Body child to dress" % path)
    data["name"] = name
    bodies[0]["template"] = body
    return data

# ---------------------------------------------------------------- clips
def clip(length, loop, bones, events=None):
    data = {"length": length, "loop": loop, "bones": bones}
    if events:
        data["events"] = events
    return data

def keys(times, values):
    return [[round(t, 4), [round(v, 3) for v in value]] for t, value in zip(times, values)]

def cycle(length, poses):
    """poses: list of (fraction, {bone: euler}); the first pose closes the loop."""
    bones = {}
    fracs = [f for f, _ in poses] + [1.0]
    for name in sorted({b for _, p in poses for b in p}):
        values = [p.get(name, [0, 0, 0]) for _, p in poses]
        values.append(values[0])
        bones[name] = {"rotation": keys([f * length for f in fracs], values)}
    return bones

def one_shot(length, poses):
    bones = {}
    for name in sorted({b for _, p in poses for b in p}):
        values = [p.get(name, [0, 0, 0]) for _, p in poses]
        bones[name] = {"rotation": keys([f * length for f, _ in poses], values)}
    return bones

def hips(length, heights, yaw=0):
    """Hips height over one loop, keys spread evenly; also turns the hips by `yaw`."""
    n = len(heights)
    times = [length * i / n for i in range(n)] + [length]
    values = [[0, h, 0] for h in heights] + [[0, heights[0], 0]]
    return {"position": keys(times, values), "rotation": keys([0, length], [[0, yaw, 0], [0, yaw, 0]])}

def gait(length, thigh, knee, arm, lean=0.0, reverse=False, yaw=0, bob=0.02, base=0.92):
    a, b = (-thigh, thigh * 0.8)
    poses = [
        (0.0, {"UpperLeg.L": [a, 0, 0], "UpperLeg.R": [b, 0, 0], "LowerLeg.L": [5, 0, 0], "LowerLeg.R": [knee * 0.4, 0, 0],
               "UpperArm.L": [arm, 0, 0], "UpperArm.R": [-arm, 0, 0], "Spine": [lean, -yaw, 0]}),
        (0.25, {"UpperLeg.L": [0, 0, 0], "UpperLeg.R": [-thigh * 0.2, 0, 0], "LowerLeg.L": [10, 0, 0],
                "LowerLeg.R": [knee, 0, 0], "UpperArm.L": [0, 0, 0], "UpperArm.R": [0, 0, 0], "Spine": [lean, -yaw, 0]}),
        (0.5, {"UpperLeg.L": [b, 0, 0], "UpperLeg.R": [a, 0, 0], "LowerLeg.L": [knee * 0.4, 0, 0], "LowerLeg.R": [5, 0, 0],
               "UpperArm.L": [-arm, 0, 0], "UpperArm.R": [arm, 0, 0], "Spine": [lean, -yaw, 0]}),
        (0.75, {"UpperLeg.L": [-thigh * 0.2, 0, 0], "UpperLeg.R": [0, 0, 0], "LowerLeg.L": [knee, 0, 0],
                "LowerLeg.R": [10, 0, 0], "UpperArm.L": [0, 0, 0], "UpperArm.R": [0, 0, 0], "Spine": [lean, -yaw, 0]}),
    ]
    if reverse:
        poses = [(0.0, poses[0][1])] + [(1.0 - f, p) for f, p in reversed(poses[1:])]
    bones = cycle(length, poses)
    bones["Hips"] = hips(length, [base, base - bob, base, base - bob], yaw)
    return bones

HOLD_RIFLE = {"UpperArm.R": [-20, 0, -25], "LowerArm.R": [-100, 0, 0],
              "UpperArm.L": [-88, 0, 36], "LowerArm.L": [-6, 0, 0], "Chest": [0, 0, 0]}
HOLD_PISTOL = {"UpperArm.R": [-85, 0, -16], "LowerArm.R": [-8, 0, 0], "UpperArm.L": [-82, 0, 33],
               "LowerArm.L": [-15, 0, 0], "Chest": [0, 0, 0]}
HOLD_KNIFE = {"UpperArm.R": [-35, 0, -10], "LowerArm.R": [-70, 0, 0], "UpperArm.L": [-20, 0, 10],
              "LowerArm.L": [-40, 0, 0], "Chest": [0, 0, 0]}
HOLD_GRENADE = {"UpperArm.R": [-40, 0, -10], "LowerArm.R": [-100, 0, 0], "UpperArm.L": [-25, 0, 12],
                "LowerArm.L": [-30, 0, 0], "Chest": [0, 0, 0]}
ARMS_DOWN = {"UpperArm.R": [0, 0, 0], "LowerArm.R": [-10, 0, 0], "UpperArm.L": [0, 0, 0], "LowerArm.L": [-10, 0, 0],
             "Chest": [0, 0, 0]}

def euler_quat(e):
    """The engine's Euler order: Z, then X, then Y (q = qy * qx * qz), as (w, x, y, z)."""
    def axis(angle, i):
        h = math.radians(angle) / 2
        q = [math.cos(h), 0.0, 0.0, 0.0]
        q[1 + i] = math.sin(h)
        return q
    return qmul(qmul(axis(e[1], 1), axis(e[0], 0)), axis(e[2], 2))

def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return [aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw]

def hand_follows_chest(data):
    """Turns Hand.R so its axes match the chest's at every key: a weapon under it with no
    rotation of its own points where the chest faces (+Z), top up (+Y)."""
    bones = data["bones"]
    if "UpperArm.R" not in bones or "LowerArm.R" not in bones:
        return data
    upper, lower = bones["UpperArm.R"]["rotation"], bones["LowerArm.R"]["rotation"]
    keys_out = []
    for (t, u), (t2, l) in zip(upper, lower):
        assert t == t2, "arm keys must share their times"
        w, x, y, z = qmul(euler_quat(u), euler_quat(l))
        keys_out.append([t, [round(-x, 5), round(-y, 5), round(-z, 5), round(w, 5)]])  # the inverse
    bones["Hand.R"] = {"rotation": keys_out}
    return data

def adjust(pose, **changes):
    out = {k: list(v) for k, v in pose.items()}
    for key, delta in changes.items():
        bone = key.replace("_", ".")
        out[bone] = [a + b for a, b in zip(out.get(bone, [0, 0, 0]), delta)]
    return out

def character_clips():
    c = {}
    c["idle"] = clip(2.0, True, cycle(2.0, [(0.0, {"Chest": [0, 0, 0], "Head": [0, 0, 0]}),
                                           (0.5, {"Chest": [-2, 0, 0], "Head": [1.5, 0, 0]})]))
    c["idle"]["bones"]["Hips"] = hips(2.0, [0.92, 0.915])
    c["walk_forward"] = clip(0.9, True, gait(0.9, 28, 45, 18))
    c["walk_back"] = clip(0.9, True, gait(0.9, 22, 40, 12, reverse=True))
    c["walk_left"] = clip(0.9, True, gait(0.9, 24, 40, 8, yaw=-55))
    c["walk_right"] = clip(0.9, True, gait(0.9, 24, 40, 8, yaw=55))
    c["run_forward"] = clip(0.62, True, gait(0.62, 42, 95, 32, lean=12, bob=0.04, base=0.9))
    c["run_back"] = clip(0.62, True, gait(0.62, 30, 70, 20, lean=-4, reverse=True, bob=0.035, base=0.9))
    c["run_left"] = clip(0.62, True, gait(0.62, 36, 80, 14, lean=6, yaw=-55, bob=0.035, base=0.9))
    c["run_right"] = clip(0.62, True, gait(0.62, 36, 80, 14, lean=6, yaw=55, bob=0.035, base=0.9))
    crouch = {"UpperLeg.L": [-75, 0, -5], "UpperLeg.R": [-60, 0, 5], "LowerLeg.L": [105, 0, 0],
              "LowerLeg.R": [115, 0, 0], "Foot.L": [-30, 0, 0], "Foot.R": [-50, 0, 0], "Spine": [15, 0, 0]}
    c["crouch_idle"] = clip(1.0, True, cycle(1.0, [(0.0, crouch)]))
    c["crouch_idle"]["bones"]["Hips"] = hips(1.0, [0.58])
    step = adjust(crouch, UpperLeg_L=[15, 0, 0], UpperLeg_R=[-15, 0, 0])
    back = adjust(crouch, UpperLeg_L=[-15, 0, 0], UpperLeg_R=[15, 0, 0])
    c["crouch_walk"] = clip(1.1, True, cycle(1.1, [(0.0, step), (0.5, back)]))
    c["crouch_walk"]["bones"]["Hips"] = hips(1.1, [0.58, 0.56, 0.58, 0.56])
    tuck = {"UpperLeg.L": [-55, 0, 0], "UpperLeg.R": [-30, 0, 0], "LowerLeg.L": [70, 0, 0], "LowerLeg.R": [50, 0, 0],
            "UpperArm.L": [-30, 0, 20], "UpperArm.R": [-30, 0, -20]}
    c["jump"] = clip(0.35, False, one_shot(0.35, [(0.0, {k: [0, 0, 0] for k in tuck}), (1.0, tuck)]))
    c["fall"] = clip(1.0, True, cycle(1.0, [(0.0, tuck), (0.5, adjust(tuck, UpperArm_L=[-10, 0, 10],
                                                                        UpperArm_R=[-10, 0, -10]))]))
    up = {"UpperArm.L": [-165, 0, 5], "LowerArm.L": [-20, 0, 0], "UpperArm.R": [-125, 0, -5], "LowerArm.R": [-60, 0, 0],
          "UpperLeg.L": [-15, 0, 0], "LowerLeg.L": [25, 0, 0], "UpperLeg.R": [-55, 0, 0], "LowerLeg.R": [75, 0, 0]}
    swap = {"UpperArm.L": [-125, 0, 5], "LowerArm.L": [-60, 0, 0], "UpperArm.R": [-165, 0, -5], "LowerArm.R": [-20, 0, 0],
            "UpperLeg.L": [-55, 0, 0], "LowerLeg.L": [75, 0, 0], "UpperLeg.R": [-15, 0, 0], "LowerLeg.R": [25, 0, 0]}
    c["climb_ladder"] = clip(1.2, True, cycle(1.2, [(0.0, up), (0.5, swap)]))
    # Upper body.
    c["hold_rifle"] = clip(2.0, True, cycle(2.0, [(0.0, HOLD_RIFLE), (0.5, adjust(HOLD_RIFLE, Chest=[-1.5, 0, 0]))]))
    c["hold_pistol"] = clip(2.0, True, cycle(2.0, [(0.0, HOLD_PISTOL), (0.5, adjust(HOLD_PISTOL, Chest=[-1.5, 0, 0]))]))
    c["hold_knife"] = clip(2.0, True, cycle(2.0, [(0.0, HOLD_KNIFE), (0.5, adjust(HOLD_KNIFE, Chest=[-1.5, 0, 0]))]))
    c["hold_grenade"] = clip(2.0, True, cycle(2.0, [(0.0, HOLD_GRENADE),
                                                    (0.5, adjust(HOLD_GRENADE, Chest=[-1.5, 0, 0]))]))
    kick = adjust(HOLD_RIFLE, Chest=[-5, 0, 0], UpperArm_R=[6, 0, 0], LowerArm_R=[-6, 0, 0])
    c["fire_rifle"] = clip(0.15, False, one_shot(0.15, [(0.0, HOLD_RIFLE), (0.3, kick), (1.0, HOLD_RIFLE)]))
    pkick = adjust(HOLD_PISTOL, LowerArm_R=[-22, 0, 0], LowerArm_L=[-18, 0, 0], Chest=[-3, 0, 0])
    c["fire_pistol"] = clip(0.22, False, one_shot(0.22, [(0.0, HOLD_PISTOL), (0.25, pkick), (1.0, HOLD_PISTOL)]))
    slash_up = adjust(HOLD_KNIFE, UpperArm_R=[-70, 0, -35], LowerArm_R=[30, 0, 0], Chest=[0, -20, 0])
    slash_down = adjust(HOLD_KNIFE, UpperArm_R=[-35, 0, 40], LowerArm_R=[55, 0, 0], Chest=[6, 25, 0])
    c["fire_knife"] = clip(0.45, False, one_shot(0.45, [(0.0, HOLD_KNIFE), (0.3, slash_up), (0.6, slash_down),
                                                        (1.0, HOLD_KNIFE)]))
    windup = adjust(HOLD_GRENADE, UpperArm_R=[-130, 0, -5], LowerArm_R=[20, 0, 0], Chest=[-8, -25, 0])
    release = adjust(HOLD_GRENADE, UpperArm_R=[-90, 0, 10], LowerArm_R=[90, 0, 0], Chest=[10, 20, 0])
    c["throw_grenade"] = clip(0.9, False, one_shot(0.9, [(0.0, HOLD_GRENADE), (0.4, windup), (0.6, release),
                                                         (1.0, HOLD_GRENADE)]),
                              events=[{"time": 0.54, "function": "ThrowProjectile"}])
    mag = adjust(HOLD_RIFLE, UpperArm_L=[50, 0, -20], LowerArm_L=[-55, 0, 0], Chest=[-6, 0, 0])
    c["reload"] = clip(1.6, False, one_shot(1.6, [(0.0, HOLD_RIFLE), (0.25, mag), (0.55, mag), (0.8, HOLD_RIFLE),
                                                  (1.0, HOLD_RIFLE)]))
    c["draw"] = clip(0.5, False, one_shot(0.5, [(0.0, ARMS_DOWN), (1.0, HOLD_RIFLE)]))
    c["hide"] = clip(0.4, False, one_shot(0.4, [(0.0, HOLD_RIFLE), (1.0, ARMS_DOWN)]))
    hit = {"Spine": [-6, 0, 12], "Chest": [-8, 10, 10], "Head": [0, 0, 15]}
    rest = {k: [0, 0, 0] for k in hit}
    c["hit_left"] = clip(0.4, False, one_shot(0.4, [(0.0, rest), (0.2, hit), (1.0, rest)]))
    mirror = {k: [v[0], -v[1], -v[2]] for k, v in hit.items()}
    c["hit_right"] = clip(0.4, False, one_shot(0.4, [(0.0, rest), (0.2, mirror), (1.0, rest)]))
    return c

def moves(length, poses, loop=False, bone="Hands"):
    """First-person clips: (fraction, position, euler) keys of one bone."""
    times = [f * length for f, _, _ in poses]
    return clip(length, loop, {bone: {"position": keys(times, [p for _, p, _ in poses]),
                                      "rotation": keys(times, [r for _, _, r in poses])}})

UPPER_BODY_CLIPS = ("hold_rifle", "hold_pistol", "hold_knife", "hold_grenade", "fire_rifle", "fire_pistol",
                    "fire_knife", "throw_grenade", "reload", "draw", "hide")

def first_person_clips():
    z, o = [0, 0, 0], [0, 0, 0]
    c = {}
    c["fp_idle"] = moves(3.0, [(0, z, o), (0.5, [0, -0.004, 0], [0.6, 0, 0]), (1.0, z, o)], loop=True)
    c["fp_walk"] = moves(0.9, [(0, z, o), (0.25, [0.012, -0.01, 0], [0, 1.5, 1]), (0.5, z, o),
                               (0.75, [-0.012, -0.01, 0], [0, -1.5, -1]), (1.0, z, o)], loop=True)
    c["fp_run"] = moves(0.62, [(0, [0, -0.03, 0], [12, -25, 8]), (0.25, [0.02, -0.05, 0], [14, -22, 12]),
                               (0.5, [0, -0.03, 0], [12, -25, 8]), (0.75, [-0.02, -0.05, 0], [14, -28, 4]),
                               (1.0, [0, -0.03, 0], [12, -25, 8])], loop=True)
    c["fp_draw"] = moves(0.5, [(0, [0, -0.25, -0.05], [45, 0, 0]), (0.7, [0, 0.01, 0], [-3, 0, 0]), (1.0, z, o)])
    c["fp_hide"] = moves(0.4, [(0, z, o), (1.0, [0, -0.25, -0.05], [45, 0, 0])])
    c["fp_fire"] = moves(0.12, [(0, z, o), (0.25, [0, 0.008, -0.045], [-5, 0, 0.5]), (1.0, z, o)])
    c["fp_fire_aimed"] = moves(0.12, [(0, z, o), (0.25, [0, 0.003, -0.02], [-1.5, 0, 0]), (1.0, z, o)])
    c["fp_fire_quick"] = moves(0.35, [(0, z, o), (0.3, [0.06, 0.02, 0.08], [-10, -35, 20]),
                                      (0.6, [-0.08, -0.03, 0.12], [15, 30, -15]), (1.0, z, o)])
    down = ([0.02, -0.06, 0], [25, 10, 30])
    c["fp_reload"] = moves(1.6, [(0, z, o), (0.2, *down), (0.45, [0.02, -0.08, 0], [28, 10, 32]), (0.55, *down),
                                 (0.85, z, o), (1.0, z, o)])
    c["fp_reload_start"] = moves(0.35, [(0, z, o), (1.0, *down)])
    c["fp_reload_insert"] = moves(0.45, [(0, *down), (0.4, [0.02, -0.075, 0.02], [30, 10, 30]), (1.0, *down)])
    c["fp_reload_end"] = moves(0.4, [(0, *down), (1.0, z, o)])
    # Wind up, then the arm swings forward; the grenade leaves the hand at the top of the swing.
    c["fp_throw"] = moves(0.7, [(0, z, o), (0.35, [0.03, 0.06, -0.12], [-35, 0, 10]),
                                (0.55, [0, 0.02, 0.1], [25, 0, -5]), (1.0, z, o)])
    c["fp_throw"]["events"] = [{"time": 0.38, "function": "ThrowProjectile"}]
    # The camera's own small moves: the head animator sits on the camera's parent.
    c["head_take_gun"] = moves(0.6, [(0, z, o), (0.35, [0, -0.02, 0], [6, 0, 0]), (1.0, z, o)], bone="Camera")
    c["head_switch_gun"] = moves(0.5, [(0, z, o), (0.4, [0, -0.015, 0], [5, 0, -2]), (1.0, z, o)], bone="Camera")
    c["head_sniper"] = moves(0.35, [(0, z, o), (0.15, [0, 0.01, -0.02], [-4, 0, 0]), (1.0, z, o)], bone="Camera")
    c["head_insert"] = moves(0.45, [(0, [0, -0.008, 0], [2, 0, 0]), (0.5, [0, -0.012, 0], [3, 0, 0]),
                                    (1.0, [0, -0.008, 0], [2, 0, 0])], loop=True, bone="Camera")
    c["head_reload"] = moves(1.0, [(0, [0, -0.008, 0], [2, 0, 1]), (0.5, [0, -0.01, 0], [2.5, 0, 1.5]),
                                   (1.0, [0, -0.008, 0], [2, 0, 1])], loop=True, bone="Camera")
    return c

# ---------------------------------------------------------------- controllers
def t(frm, to, duration=0.15, conditions=None, exit_time=None, offset=None):
    tr = {"from": frm, "to": to, "duration": duration}
    if exit_time is not None:
        tr["hasExitTime"] = True
        tr["exitTime"] = exit_time
    if conditions:
        tr["conditions"] = conditions
    if offset is not None:
        tr["offset"] = offset
    return tr

def cond(parameter, mode, threshold=None):
    c = {"parameter": parameter, "mode": mode}
    if threshold is not None:
        c["threshold"] = threshold
    return c

# GunType: Shotgun 0, Machinegun 1, Sniper 2, Pistol 3, Burst 4, Grenade 5, Knife 6; -1 while blocked.
HOLDS = {"Rifle": [0, 1, 2, 4], "Pistol": [3], "Grenade": [5], "Knife": [6], "Unarmed": [-1]}

def to_holds(frm, extra=None, exit_time=None, duration=0.15, skip=None):
    out = []
    for hold, types in HOLDS.items():
        if hold == skip:
            continue
        for gun in types:
            out.append(t(frm, hold, duration, (extra or []) + [cond("GunType", "Equals", gun)], exit_time))
    return out

def character_controller():
    directions = [("idle", [0, 0]), ("walk_forward", [0, 4.5]), ("walk_back", [0, -4.5]), ("walk_left", [-4.5, 0]),
                  ("walk_right", [4.5, 0]), ("run_forward", [0, 8]), ("run_back", [0, -7]), ("run_left", [-8, 0]),
                  ("run_right", [8, 0])]
    base = {
        "name": "Base", "defaultState": "Locomotion",
        "states": [
            {"name": "Locomotion", "blendTree": {"type": "2D", "parameters": ["Horizontal", "Vertical"],
                                                 "children": [{"clip": c, "position": p} for c, p in directions]}},
            {"name": "Crouch", "blendTree": {"type": "1D", "parameter": "Speed",
                                             "children": [{"clip": "crouch_idle", "threshold": 0},
                                                          {"clip": "crouch_walk", "threshold": 2.5}]}},
            {"name": "Jump", "clip": "jump"},
            {"name": "Fall", "clip": "fall"},
            {"name": "Climb", "clip": "climb_ladder", "speedParameter": "ClimbSpeed"},
        ],
        "transitions": [
            t("Any", "Climb", 0.2, [cond("isClimbing", "If")]),
            t("Climb", "Locomotion", 0.25, [cond("isClimbing", "IfNot")]),
            t("Locomotion", "Crouch", 0.2, [cond("Crouch", "If")]),
            t("Crouch", "Locomotion", 0.2, [cond("Crouch", "IfNot")]),
            t("Locomotion", "Jump", 0.1, [cond("isGround", "IfNot")]),
            t("Crouch", "Jump", 0.1, [cond("isGround", "IfNot")]),
            t("Jump", "Locomotion", 0.12, [cond("isGround", "If")]),
            t("Jump", "Fall", 0.15, exit_time=1.0),
            t("Fall", "Locomotion", 0.15, [cond("isGround", "If")]),
        ],
    }
    upper_mask = ["Chest", "UpperArm.L", "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R"]
    upper_states = [{"name": "Rifle", "clip": "hold_rifle"}, {"name": "Pistol", "clip": "hold_pistol"},
                    {"name": "Knife", "clip": "hold_knife"}, {"name": "Grenade", "clip": "hold_grenade"},
                    {"name": "Unarmed"},
                    {"name": "RifleFire", "clip": "fire_rifle"}, {"name": "PistolFire", "clip": "fire_pistol"},
                    {"name": "FireKnife", "clip": "fire_knife"}, {"name": "Throw", "clip": "throw_grenade"},
                    {"name": "Reload", "clip": "reload"}, {"name": "Draw", "clip": "draw"},
                    {"name": "Hide", "clip": "hide"}]
    upper_transitions = []
    for hold in HOLDS:
        upper_transitions += to_holds(hold, duration=0.2, skip=hold)
    upper_transitions += [
        t("Rifle", "Reload", 0.15, [cond("UpperState", "Equals", 2)]),
        t("Pistol", "Reload", 0.15, [cond("UpperState", "Equals", 2)]),
        t("Grenade", "Throw", 0.1, [cond("Grenade", "If")]),
        t("Hide", "Unarmed", 0.1, exit_time=1.0),
    ]
    upper_transitions += to_holds("RifleFire", exit_time=1.0, duration=0.08)
    upper_transitions += to_holds("PistolFire", exit_time=1.0, duration=0.08)
    upper_transitions += to_holds("FireKnife", exit_time=1.0, duration=0.1)
    upper_transitions += to_holds("Throw", exit_time=1.0, duration=0.15)
    upper_transitions += to_holds("Draw", exit_time=1.0, duration=0.1)
    upper_transitions += to_holds("Reload", extra=[cond("UpperState", "NotEqual", 2)], duration=0.2)
    upper = {"name": "UpperBody", "mask": upper_mask, "defaultState": "Rifle", "states": upper_states,
             "transitions": upper_transitions}
    hit = {"name": "Hit", "mask": ["Spine", "Chest", "Neck", "Head"], "defaultState": "Empty",
           "states": [{"name": "Empty"}, {"name": "Left Hit", "clip": "hit_left"},
                      {"name": "Right Hit", "clip": "hit_right"}],
           "transitions": [t("Any", "Left Hit", 0.05, [cond("Hit", "If"), cond("HitType", "Equals", 0)]),
                           t("Any", "Right Hit", 0.05, [cond("Hit", "If"), cond("HitType", "Equals", 1)]),
                           t("Left Hit", "Empty", 0.15, exit_time=1.0),
                           t("Right Hit", "Empty", 0.15, exit_time=1.0)]}
    params = [{"name": n, "type": "Float"} for n in ("Vertical", "Horizontal", "Speed", "Turn")]
    params += [{"name": "ClimbSpeed", "type": "Float", "default": 1}]
    params += [{"name": "isGround", "type": "Bool", "default": True}, {"name": "Crouch", "type": "Bool"},
               {"name": "isClimbing", "type": "Bool"}]
    params += [{"name": "UpperState", "type": "Int"}, {"name": "GunType", "type": "Int", "default": 1},
               {"name": "HitType", "type": "Int"}]
    params += [{"name": "Hit", "type": "Trigger"}, {"name": "Grenade", "type": "Trigger"}]
    return {"name": "Character", "parameters": params, "layers": [base, upper, hit]}

def first_person_weapon_controller(name="FirstPersonWeapon", fire="fp_fire", aim_fire="fp_fire_aimed"):
    states = [{"name": n, "clip": c} for n, c in (
        ("Idle", "fp_idle"), ("Walk", "fp_walk"), ("Run", "fp_run"), ("Draw", "fp_draw"), ("Hide", "fp_hide"),
        ("Fire", fire), ("AimFire", aim_fire), ("QuickFire", "fp_fire_quick"), ("Reload", "fp_reload"),
        ("StartReload", "fp_reload_start"), ("Insert", "fp_reload_insert"), ("AfterReload", "fp_reload_end"),
        ("EndReload", "fp_reload_end"))]
    transitions = [t(s, "Idle", 0.1, exit_time=1.0) for s in ("Draw", "Fire", "AimFire", "QuickFire", "Reload",
                                                               "AfterReload", "EndReload")]
    return {"name": name, "layers": [{"name": "Base", "defaultState": "Idle", "states": states,
                                      "transitions": transitions}]}

def first_person_throw_controller():
    """Grenades and molotovs: their fire is the throw, which carries the release event."""
    return first_person_weapon_controller("FirstPersonThrow", "fp_throw", "fp_throw")

def first_person_head_controller():
    states = [{"name": "Idle"}, {"name": "TakeGun", "clip": "head_take_gun"},
              {"name": "SwichtGun", "clip": "head_switch_gun"}, {"name": "Sniper", "clip": "head_sniper"},
              {"name": "Insert", "clip": "head_insert"}, {"name": "Reloading", "clip": "head_reload"}]
    transitions = [t(s, "Idle", 0.1, exit_time=1.0) for s in ("TakeGun", "SwichtGun", "Sniper")]
    transitions += [t("Idle", "Reloading", 0.2, [cond("Reload", "Equals", 1)]),
                    t("Reloading", "Idle", 0.2, [cond("Reload", "NotEqual", 1)]),
                    t("Insert", "Idle", 0.2, [cond("Reload", "Equals", 0)]),
                    t("Insert", "Idle", 0.2, [cond("Reload", "Equals", 2)])]
    return {"name": "FirstPersonHead", "parameters": [{"name": "Reload", "type": "Int"}],
            "layers": [{"name": "Base", "defaultState": "Idle", "states": states, "transitions": transitions}]}

def main():
    with open(os.path.join(ROOT, "GameData.json")) as f:
        data = json.load(f)
    clips = character_clips()
    for name in UPPER_BODY_CLIPS:
        hand_follows_chest(clips[name])
    for name, data_clip in {**clips, **first_person_clips()}.items():
        write("anim/clips/%s.json" % name, data_clip)
    write("anim/controllers/Character.json", character_controller())
    write("anim/controllers/FirstPersonWeapon.json", first_person_weapon_controller())
    write("anim/controllers/FirstPersonThrow.json", first_person_throw_controller())
    write("anim/controllers/FirstPersonHead.json", first_person_head_controller())
    write("templates/CharacterBodyDelta.json", rig_template("CharacterBodyDelta", data["Team1Color"]))
    write("templates/CharacterBodyRecon.json", {"template": "CharacterBodyDelta", "name": "CharacterBodyRecon",
                                                "overrides": recoloured("", data["Team2Color"])})
    # The second team's player is the first one's in the second team's colours, down to the
    # sleeves of its first-person arms (one gun per catalogue weapon, assets/weapons/build_guns.py).
    overrides = recoloured("Body/", data["Team2Color"])
    for weapon in data["AllWeapons"]:
        gun = "CameraRoot/Head/Camera/WeaponCamera/Weapons/Gun_" + "".join(c for c in weapon["Name"] if c.isalnum())
        overrides[gun] = {"kx_Gun": {"SleeveTeam": 2}}
    write("templates/Player2.json", {"template": "Player1", "name": "Player2", "overrides": overrides})
    write("templates/BotTeam1.json", bot_template("BotTeam1", "CharacterBodyDelta"))
    write("templates/BotTeam2.json", bot_template("BotTeam2", "CharacterBodyRecon"))

if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the HUD's pictures into assets/textures/ (most of them under icons/):
    weapons/<GunIcon>.png   a side view of each catalogue weapon (assets/GameData.json), drawn
                            from its model template (assets/templates/Weapon_*.json), muzzle to
                            the right: a white silhouette with a dark rim, 256x96 RGBA
    hud/speaker.png         the name tag's "talking" sign
    hud/tag_far.png         the name tag's sign for a far player
    hud/headshot.png        the kill feed's headshot sign
    ../streak_*.png         the kill-streak notices' emblems (assets/KillNotifierData.json)
The HUD tints them; white keeps every tint true. Run it again after changing a model:
    python3 assets/textures/build_icons.py
Only the standard library is used.
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..")
WIDTH, HEIGHT = 256, 96
MARGIN = 8
SAMPLES = 4  # per pixel and axis, for smooth edges
RIM = 2.5  # dark rim width in pixels


# ---------------------------------------------------------------- shapes in the side view
# The side view looks at the model from its right: +Z (the muzzle) runs right, +Y up.

def rotation(euler):
    """Euler degrees [x, y, z] applied as the engine does: z, then x, then y."""
    x, y, z = (math.radians(a) for a in euler)

    def rx(v):
        return (v[0], v[1] * math.cos(x) - v[2] * math.sin(x), v[1] * math.sin(x) + v[2] * math.cos(x))

    def ry(v):
        return (v[0] * math.cos(y) + v[2] * math.sin(y), v[1], -v[0] * math.sin(y) + v[2] * math.cos(y))

    def rz(v):
        return (v[0] * math.cos(z) - v[1] * math.sin(z), v[0] * math.sin(z) + v[1] * math.cos(z), v[2])

    return lambda v: ry(rx(rz(v)))


def side(v):
    return (v[2], v[1])


def convex_hull(points):
    points = sorted(set(points))
    if len(points) < 3:
        return points

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


class Polygon:
    def __init__(self, points):
        self.points = convex_hull(points)

    def bounds(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def distance(self, x, y):
        """Signed distance: negative inside (the hull runs counter-clockwise)."""
        n = len(self.points)
        inside = -math.inf
        nearest = math.inf
        for i in range(n):
            ax, ay = self.points[i]
            bx, by = self.points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            ll = ex * ex + ey * ey or 1e-18
            # Positive on the outer side of a counter-clockwise edge.
            inside = max(inside, ((x - ax) * ey - (y - ay) * ex) / math.sqrt(ll))
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / ll))
            nearest = min(nearest, math.hypot(x - ax - ex * t, y - ay - ey * t))
        return inside if inside <= 0 else nearest


class Stadium:
    """A capsule seen from the side: every point within `radius` of a segment."""

    def __init__(self, a, b, radius):
        self.a, self.b, self.radius = a, b, radius

    def bounds(self):
        r = self.radius
        return (min(self.a[0], self.b[0]) - r, min(self.a[1], self.b[1]) - r,
                max(self.a[0], self.b[0]) + r, max(self.a[1], self.b[1]) + r)

    def distance(self, x, y):
        ax, ay = self.a
        ex, ey = self.b[0] - ax, self.b[1] - ay
        ll = ex * ex + ey * ey
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / ll))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - self.radius


def shapes_of(node, parent=(0.0, 0.0, 0.0)):
    """The side-view shapes of a template node and its children (positions add up; the models
    nest no rotations)."""
    at = node.get("position", [0, 0, 0])
    origin = (parent[0] + at[0], parent[1] + at[1], parent[2] + at[2])
    turn = rotation(node.get("rotation", [0, 0, 0]))
    out = []
    for component in node.get("components", []):
        if component.get("type") != "MeshRenderer":
            continue
        fields = component["fields"]
        size = fields["size"]
        shape = fields["shape"]

        def place(v):
            r = turn(v)
            return side((origin[0] + r[0], origin[1] + r[1], origin[2] + r[2]))

        if shape == "Box":
            hx, hy, hz = (s * 0.5 for s in size)
            corners = [place((sx * hx, sy * hy, sz * hz)) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
            out.append(Polygon(corners))
        elif shape == "Capsule":
            radius = size[0] * 0.5
            half = max(max(size[1], size[0]) * 0.5 - radius, 0.0)
            out.append(Stadium(place((0, -half, 0)), place((0, half, 0)), radius))
        elif shape == "Sphere":
            centre = place((0, 0, 0))
            out.append(Stadium(centre, centre, size[0] * 0.5))
    for child in node.get("children", []):
        out += shapes_of(child, origin)
    return out


# ---------------------------------------------------------------- drawing

def coverage(shapes, to_model, scale, width, height, cuts=()):
    """Per pixel: (fill, rim) coverage in 0..1, supersampled; `cuts` are holes in the fill."""
    step = 1.0 / SAMPLES
    rim = RIM / scale
    fill = [[0.0] * width for _ in range(height)]
    ring = [[0.0] * width for _ in range(height)]
    # Only test the shapes whose box is near the pixel.
    boxes = [(s, s.bounds()) for s in shapes]
    for py in range(height):
        for px in range(width):
            cx, cy = to_model(px + 0.5, py + 0.5)
            reach = rim + 1.0 / scale
            near = [s for s, (x0, y0, x1, y1) in boxes
                    if x0 - reach <= cx <= x1 + reach and y0 - reach <= cy <= y1 + reach]
            if not near:
                continue
            f = r = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = to_model(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    d = min(s.distance(x, y) for s in near)
                    for cut in cuts:
                        d = max(d, -cut.distance(x, y))
                    if d <= 0:
                        f += 1
                    elif d <= rim:
                        r += 1
            n = SAMPLES * SAMPLES
            fill[py][px] = f / n
            ring[py][px] = r / n
    return fill, ring


def rgba(fill, ring, colour=(255, 255, 255), rim_colour=(20, 22, 26), rim_alpha=0.85):
    rows = []
    for f_row, r_row in zip(fill, ring):
        row = bytearray()
        for f, r in zip(f_row, r_row):
            a_rim = r * rim_alpha
            alpha = f + a_rim
            if alpha <= 0:
                row += b"\x00\x00\x00\x00"
                continue
            mix = [(c * f + k * a_rim) / alpha for c, k in zip(colour, rim_colour)]
            row += bytes([int(round(v)) for v in mix] + [int(round(min(alpha, 1.0) * 255))])
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def draw(shapes, width, height, margin, cuts=()):
    """Fits the shapes into the picture, centred, and returns its rows."""
    x0 = min(s.bounds()[0] for s in shapes)
    y0 = min(s.bounds()[1] for s in shapes)
    x1 = max(s.bounds()[2] for s in shapes)
    y1 = max(s.bounds()[3] for s in shapes)
    scale = min((width - 2 * margin) / (x1 - x0), (height - 2 * margin) / (y1 - y0))
    ox = (width - (x1 - x0) * scale) * 0.5
    oy = (height - (y1 - y0) * scale) * 0.5

    def to_model(px, py):
        # Picture rows run down, the model's +Y up.
        return x0 + (px - ox) / scale, y1 - (py - oy) / scale

    fill, ring = coverage(shapes, to_model, scale, width, height, cuts)
    return rgba(fill, ring)


# ---------------------------------------------------------------- the pictures

def weapon_icons():
    with open(os.path.join(ASSETS, "GameData.json")) as f:
        data = json.load(f)
    for weapon in data["AllWeapons"]:
        icon, prefab = weapon.get("GunIcon"), weapon.get("PickUpPrefab", "")
        if not icon or not prefab.startswith("PickUp"):
            continue
        model = "Weapon_" + prefab[len("PickUp"):]
        with open(os.path.join(ASSETS, "templates", model + ".json")) as f:
            shapes = shapes_of(json.load(f))
        write_png(os.path.join(HERE, icon + ".png"), WIDTH, HEIGHT, draw(shapes, WIDTH, HEIGHT, MARGIN))


def speaker_icon():
    # A speaker cone and two sound waves, in a 64x64 picture.
    body = [Polygon([(-0.9, -0.3), (-0.9, 0.3), (-0.5, 0.3), (-0.5, -0.3)]),
            Polygon([(-0.5, -0.3), (-0.5, 0.3), (-0.05, 0.7), (-0.05, -0.7)])]
    waves = []
    for radius in (0.45, 0.8):
        for i in range(-6, 7):
            a = math.radians(i * 8)
            b = math.radians((i + 1) * 8)
            waves.append(Stadium((radius * math.cos(a), radius * math.sin(a)),
                                 (radius * math.cos(b), radius * math.sin(b)), 0.07))
    shapes = body + waves
    write_png(os.path.join(HERE, "icons", "hud", "speaker.png"), 64, 64, draw(shapes, 64, 64, 4))


def far_icon():
    # A downward chevron over the far player's head, in a 32x32 picture.
    shapes = [Stadium((-0.8, 0.5), (0.0, -0.4), 0.22), Stadium((0.0, -0.4), (0.8, 0.5), 0.22)]
    write_png(os.path.join(HERE, "icons", "hud", "tag_far.png"), 32, 32, draw(shapes, 32, 32, 3))


def skull():
    """The head, the jaw, and the eyes and nose cut out."""
    shapes = [Stadium((0.0, 0.15), (0.0, 0.15), 0.8), Polygon([(-0.45, -0.9), (0.45, -0.9), (0.5, -0.3), (-0.5, -0.3)])]
    cuts = [Stadium((-0.32, 0.05), (-0.32, 0.05), 0.22), Stadium((0.32, 0.05), (0.32, 0.05), 0.22),
            Polygon([(-0.1, -0.45), (0.1, -0.45), (0.0, -0.2)])]
    return shapes, cuts


def headshot_icon():
    shapes, cuts = skull()
    write_png(os.path.join(HERE, "icons", "hud", "headshot.png"), 32, 32, draw(shapes, 32, 32, 2, cuts))


def star(cx, cy, outer, inner_ratio=0.45, points=5):
    """A star as convex pieces: the inner pentagon and one triangle per point."""
    inner = outer * inner_ratio
    corner = [(cx + inner * math.cos(math.radians(90 + 360 * (i + 0.5) / points)),
               cy + inner * math.sin(math.radians(90 + 360 * (i + 0.5) / points))) for i in range(points)]
    tips = [(cx + outer * math.cos(math.radians(90 + 360 * i / points)),
             cy + outer * math.sin(math.radians(90 + 360 * i / points))) for i in range(points)]
    return [Polygon(corner)] + [Polygon([corner[i - 1], tips[i], corner[i]]) for i in range(points)]


def chevrons(count):
    out = []
    for i in range(count):
        y = 0.55 - i * 0.55
        out += [Stadium((-0.8, y - 0.35), (0.0, y + 0.15), 0.16), Stadium((0.0, y + 0.15), (0.8, y - 0.35), 0.16)]
    return out


def ring(radius, width, pieces=36):
    return [Stadium((radius * math.cos(2 * math.pi * i / pieces), radius * math.sin(2 * math.pi * i / pieces)),
                    (radius * math.cos(2 * math.pi * (i + 1) / pieces), radius * math.sin(2 * math.pi * (i + 1) / pieces)),
                    width) for i in range(pieces)]


def blade(angle):
    """A long knife through the centre, turned by `angle` degrees."""
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def turn(points):
        return [(x * c - y * s, x * s + y * c) for x, y in points]

    return [Polygon(turn([(-0.15, -0.1), (0.75, -0.1), (0.95, 0.08), (0.75, 0.12), (-0.15, 0.12)])),
            Polygon(turn([(-0.22, -0.25), (-0.15, -0.25), (-0.15, 0.27), (-0.22, 0.27)])),
            Stadium(turn([(-0.6, 0.01)])[0], turn([(-0.3, 0.01)])[0], 0.09)]


def streak_icons():
    skull_shapes, skull_cuts = skull()
    drop = [Stadium((0.0, -0.3), (0.0, -0.3), 0.55), Polygon([(-0.5, -0.1), (0.5, -0.1), (0.0, 0.9)])]
    crown = [Polygon([(-0.8, -0.6), (0.8, -0.6), (0.8, -0.1), (-0.8, -0.1)]),
             Polygon([(-0.8, -0.1), (-0.55, -0.1), (-0.8, 0.6)]), Polygon([(0.8, -0.1), (0.55, -0.1), (0.8, 0.6)]),
             Polygon([(-0.3, -0.1), (0.3, -0.1), (0.0, 0.75)]),
             Stadium((-0.8, 0.68), (-0.8, 0.68), 0.1), Stadium((0.8, 0.68), (0.8, 0.68), 0.1),
             Stadium((0.0, 0.83), (0.0, 0.83), 0.1)]
    emblems = {
        "streak_first": (drop, ()),
        "streak_double": (chevrons(2), ()),
        "streak_multi": (chevrons(3), ()),
        "streak_rambo": (blade(40) + blade(140), ()),
        "streak_fantastic": (star(0.0, 0.0, 1.0), ()),
        "streak_godlike": (crown, ()),
        "streak_hero": (ring(0.9, 0.09) + star(0.0, 0.0, 0.7), ()),
        "streak_headshot": (skull_shapes, skull_cuts),
    }
    for name, (shapes, cuts) in emblems.items():
        write_png(os.path.join(HERE, name + ".png"), 64, 64, draw(shapes, 64, 64, 3, cuts))


def main():
    weapon_icons()
    speaker_icon()
    far_icon()
    headshot_icon()
    streak_icons()


if __name__ == "__main__":
    main()

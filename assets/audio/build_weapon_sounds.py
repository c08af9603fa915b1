#!/usr/bin/env python3
"""Writes the weapon sounds (assets/audio/weapon_*.wav): short synthetic shots, clicks and
mechanism noises, 22050 Hz mono, from a fixed seed so a rebuild gives the same files."""
import math
import os
import random
import struct
import wave

OUT = os.path.dirname(os.path.abspath(__file__))
RATE = 22050


def write(name, samples):
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def shot(seconds, decay, body_hz, rng, crack=0.6):
    """Noise with a fast attack and exponential decay over a low thump."""
    out, low = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = math.exp(-t * decay)
        noise = rng.uniform(-1, 1)
        low += (noise - low) * 0.08  # a one-pole low-pass gives the body
        thump = math.sin(2 * math.pi * body_hz * t) * math.exp(-t * decay * 1.5)
        out.append(env * (crack * noise + 1.4 * low) + 0.5 * thump)
    return out


def click(seconds, hz, rng, level=0.7):
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = math.exp(-t * 90)
        out.append(level * env * (0.6 * math.sin(2 * math.pi * hz * t) + 0.4 * rng.uniform(-1, 1)))
    return out


def two_clicks(gap, hz_a, hz_b, rng):
    first = click(gap, hz_a, rng)
    return first + click(0.08, hz_b, rng)


def swish(seconds, rng):
    out, low = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = math.sin(math.pi * t / seconds) ** 2
        low += (rng.uniform(-1, 1) - low) * 0.15
        out.append(0.8 * env * low * 3)
    return out


def main():
    rng = random.Random(7)
    write("weapon_fire_rifle", shot(0.28, 18, 90, rng))
    write("weapon_fire_smg", shot(0.2, 26, 120, rng, crack=0.5))
    write("weapon_fire_pistol", shot(0.22, 22, 140, rng, crack=0.5))
    write("weapon_fire_shotgun", shot(0.45, 10, 70, rng, crack=0.8))
    write("weapon_fire_sniper", shot(0.6, 7, 60, rng, crack=0.9))
    write("weapon_dry", click(0.06, 2400, rng, 0.5))
    write("weapon_mag_out", two_clicks(0.09, 900, 600, rng))
    write("weapon_mag_in", two_clicks(0.07, 1200, 800, rng))
    write("weapon_bolt", two_clicks(0.12, 700, 1500, rng))
    write("weapon_shell_in", click(0.1, 1100, rng))
    write("weapon_draw", two_clicks(0.05, 1800, 1300, rng))
    write("weapon_switch", click(0.05, 2000, rng, 0.4))
    write("weapon_knife", swish(0.25, rng))
    write("weapon_throw", swish(0.35, rng))


if __name__ == "__main__":
    main()

#pragma once
// What a simulated player of a headless match does in capture the flag: it runs for the other
// side's flag, brings it home, and goes to fetch its own flag when that lies dropped.
namespace skirmish {

// Moves the current runtime's own character one frame of `dt` seconds; nothing outside `CTF`,
// or while the character is dead or absent.
void RunForTheFlag(float dt, float speed = 7.0f);

}  // namespace skirmish

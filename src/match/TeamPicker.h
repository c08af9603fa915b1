#pragma once
// The team picker's buttons show what the choice means: each team's colour and how many
// players are in it now.
namespace skirmish {

class kx_UIReferences;

// Writes the Delta and Recon buttons' colours and labels from the room's current teams.
void RefreshTeamPicker(kx_UIReferences& hud);

}  // namespace skirmish

#pragma once
// What a character offers the room menu's suicide button. The character's health implements
// it; the answer says whether the death happened (spawn protection may block it).
namespace skirmish {

class MatchSuicideTarget {
public:
    virtual ~MatchSuicideTarget() = default;
    virtual bool KillBySuicide() = 0;
};

}  // namespace skirmish

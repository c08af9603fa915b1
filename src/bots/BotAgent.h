#pragma once
// What the bot's weapon, health and the bot manager need of the bot's behaviour: its name and
// team, its aim point, what it is shooting at, and the reactions to hits and kills. The
// behaviour component of a bot template derives from this.
//
// A bot template (BotTeam1, BotTeam2): the root carries the NetworkView, the behaviour (a
// BotAgent), kx_AIShooterWeapon and kx_AIShooterHealth; its children are "Body" (the rig; the
// health turns its hit zones into bot zones), "AimTarget" and "GrenadeFirePoint". The root's
// name is the bot's name, with " (die)" added at its death.
#include "bots/BotsStats.h"
#include "match/MatchTypes.h"
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace skirmish {

class BotAgent : public kx_Tickable {
public:
    std::string AIName;
    Team AITeam = Team::None;
    // Dead: the health has taken its last hit; the behaviour stops.
    bool death = false;
    // The current target hurt this bot itself (kept until another attacker hits it).
    bool personal = false;
    // The point other bots and players aim at; the child "AimTarget", else the root.
    platform::Handle<platform::SceneObject> AimTarget;

    // What the weapon reads before each shot.
    platform::Handle<platform::SceneObject> Target;
    glm::vec3 TargetPosition{0.0f};
    float TargetDistance = 0.0f;
    bool playerInFront = false;
    bool ObstacleBetweenTarget = false;

    platform::Transform& AimTransform() const;
    bool HasTarget() const { return static_cast<bool>(Target); }

    // Made by the bot manager on the master client, name and team set. Overrides of this and of
    // the engine hooks below call these first: they name the object and find the aim point.
    virtual void Init();
    // Drop a target that has died (another bot, or a player whose character is gone).
    virtual void CheckTargets();
    // The current target was killed by this bot.
    virtual void KillTheTarget();
    // Hit from `direction` (where the damage came from); master client only.
    virtual void OnGetHit(const glm::vec3& direction) { (void)direction; }
    // Hit and still alive, on every client: the body flinches.
    virtual void PlayHitReaction() {}
    // The attacker becomes the target.
    virtual void SetTarget(platform::SceneObject& target, bool isPersonal);
    // The health has dropped to nothing on this client: stop moving and thinking.
    virtual void OnDeath();
    // The round is over (`OnRoundEnd`) and a new one begins in the same scene.
    virtual void OnNewRound() {}
    // Whether `object` (a character or a point on it) is dead as a target.
    static bool TargetIsDead(const platform::SceneObject& object);
    // The top of the hierarchy `object` is in: the character it belongs to.
    static const platform::SceneObject& RootObject(const platform::SceneObject& object);
    static bool SameCharacter(const platform::SceneObject& a, const platform::SceneObject& b) {
        return &RootObject(a) == &RootObject(b);
    }

    // A behaviour may run on the scene's scheduler; these pass on to it.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

protected:
    // Other clients learn the bot's name and team from the record of its view id.
    void TakeNameFromRecords(const std::vector<BotsStats>& table);
    // The name and team have just come from the records.
    virtual void OnIdentityKnown() {}

private:
    platform::Subscription<const std::vector<BotsStats>&> m_tableReceived;
    platform::Subscription<const BotsStats&> m_statUpdated;
};

}  // namespace skirmish

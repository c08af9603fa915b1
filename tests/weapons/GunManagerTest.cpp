// The weapon manager: the loadout of each class, timed switches that never leave two weapons
// in hand, the quick knife and grenade, and weapons taken from the ground.
#include "weapons/GunFixture.h"

#include "hud/kx_WeaponLoadoutUI.h"
#include "match/kx_EventHandler.h"
#include "match/kx_RoomMenu.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Image.h"
#include "weapons/kx_GunManager.h"
#include "weapons/kx_PickGunManager.h"
#include "weapons/kx_WeaponMobileSwitcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace skirmish {
namespace {

using testing::GunFixture;

// Ids run from 0 to 12, the knife being the last. Tests use ids such as 96 to 99 for weapons the
// player does not carry.
constexpr int kCatalogueSize = 13;

// Runs the weapon manager over a full set of catalogue guns and checks which weapon is in each
// slot and which is in hand. Arm builds the guns, the manager and, once, the loadout strip and the
// pick-up manager. Tests then switch by calls, keys, the touch switcher or pick-up events and let
// the virtual clock pass the switch or pick-up time. SlotIds shows the loadout, InHand the active
// guns, and changed the weapon changes announced.
class GunManagerTest : public GunFixture {
protected:
    // Every catalogue weapon under a new holder, put away, and the manager above them; every
    // class carries `loadout` unless `classes` sets them apart.
    kx_GunManager& Arm(PlayerClass playerClass, const PlayerClassLoadOut& loadout = {0, 8, 10, 12},
                       const std::function<void(kx_GunManager&)>& classes = {}) {
        // Set before the manager exists, because the class decides which of its four loadouts
        // fills the slots.
        kx_RoomMenu::PlayerClass.Get() = playerClass;
        platform::Scene& scene = rt->GetScene();
        // Arming again replaces the guns and manager of the previous call. The old holder is still
        // read for its parent below, so it must not be destroyed on the spot.
        if (manager) scene.Destroy(*holder);
        {
            platform::Scene::BuildScope build(scene);
            holder = &scene.CreateObject("Weapons", holder->GetTransform().Parent());
            for (int id = 0; id < kCatalogueSize; ++id) {
                platform::SceneObject& object =
                    scene.CreateObject("Gun " + std::to_string(id), &holder->GetTransform());
                // All guns begin inactive, so whatever InHand finds later was drawn by the
                // manager.
                object.SetActive(false);
                kx_Gun& gun = object.AddComponent<kx_Gun>();
                gun.GunID = id;
                gun.bulletsPerClip = 30;
                gun.numberOfClips = 3;
                if (id == testing::kKnife) {
                    // Its stroke then lasts as long as its animation.
                    platform::SceneObject& model = scene.CreateObject("Model", &object.GetTransform());
                    model.AddComponent<platform::Animator>().SetController("FirstPersonWeapon");
                    model.AddComponent<kx_WeaponAnimation>();
                }
            }
            // The strip and the pick-up manager are built once and stay when a test arms again.
            if (!strip) {
                strip = &scene.CreateObject("Strip").AddComponent<kx_WeaponLoadoutUI>();
                for (int slot = 0; slot < kx_WeaponLoadoutUI::kSlots; ++slot)
                    strip->SlotIcons.push_back(
                        scene.CreateObject("Icon", &strip->GetTransform()).AddComponent<platform::Image>());
                platform::SceneObject& pickUps = scene.CreateObject("PickUps");
                pickUps.AddComponent<platform::NetworkView>();
                pickUps.AddComponent<kx_PickGunManager>();
            }
            // Added after the guns and the strip, with its loadouts filled inside the same build
            // scope, so that it starts with everything in place.
            manager = &holder->AddComponent<kx_GunManager>();
            manager->m_AssaultClass = manager->m_ReconClass = manager->m_SupportClass =
                manager->m_EngineerClass = loadout;
            if (classes) classes(*manager);
        }
        // Subscribed before the first frame, so the weapon drawn at the start is the first entry
        // in changed.
        changes = {kx_EventHandler::OnChangeWeapon(), [this](int id) { changed.push_back(id); }};
        rt.Run(1);
        return *manager;
    }
    std::vector<int> SlotIds() const {
        std::vector<int> ids;
        for (int slot = 0; slot < kx_GunManager::kSlots; ++slot) {
            const kx_Gun* gun = manager->Slot(slot);
            // An empty slot reads -1, which no catalogue weapon uses.
            ids.push_back(gun ? gun->GunID : -1);
        }
        return ids;
    }
    // Looks through every gun, not just the slot in use, so a second weapon left active shows as
    // an extra entry.
    std::vector<int> InHand() const {
        std::vector<int> ids;
        for (const auto& gun : manager->AllGuns) {
            if (gun && gun->Object().ActiveSelf()) ids.push_back(gun->GunID);
        }
        return ids;
    }
    // The quick knife key, held for the one frame that starts the stroke.
    void StartKnifeStroke() {
        platform::Input& input = platform::Input::Of(*rt);
        input.KeyDown(SDLK_v);
        rt.Run(1);
        input.KeyUp(SDLK_v);
    }
    // Runs one frame with the key down and one with it up, so the same key can be pressed again as
    // a new press. Two frames therefore pass before the caller's next check.
    void Press(SDL_Keycode key) {
        platform::Input& input = platform::Input::Of(*rt);
        input.KeyDown(key);
        rt.Run(1);
        input.KeyUp(key);
        rt.Run(1);
    }

    kx_GunManager* manager = nullptr;
    kx_WeaponLoadoutUI* strip = nullptr;
    std::vector<int> changed;
    platform::Subscription<int> changes;
};

TEST_F(GunManagerTest, EachClassCarriesItsOwnLoadoutInSlotOrder) {
    struct Case {
        PlayerClass playerClass;
        std::vector<int> want;
    };
    const Case cases[] = {{PlayerClass::Assault, {0, 8, 10, 12}},
                          {PlayerClass::Recon, {7, 2, 5, 9}},
                          {PlayerClass::Support, {3, 9, 11, 12}},
                          {PlayerClass::Engineer, {1, 8, 10, 12}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.playerClass)));
        // The callback overwrites all four loadouts, so the empty one passed before it is never
        // used. Giving each class its own list shows that the manager reads the right one.
        Arm(c.playerClass, {}, [](kx_GunManager& m) {
            m.m_AssaultClass = {0, 8, 10, 12};
            m.m_ReconClass = {7, 2, 5, 9};
            m.m_SupportClass = {3, 9, 11, 12};
            m.m_EngineerClass = {1, 8, 10, 12};
        });
        EXPECT_EQ(SlotIds(), c.want);
        EXPECT_EQ(InHand(), std::vector<int>{c.want[0]});
        EXPECT_EQ(manager->GetCurrentGunID(), c.want[0]);
    }
}

TEST_F(GunManagerTest, AWeaponTheClassNamesButThePlayerLacksLeavesItsSlotEmptyAndEveryPathSkipsIt) {
    // No gun has id 99, so slot 1 stays empty while the others fill.
    Arm(PlayerClass::Assault, {0, 99, 10, 12});
    EXPECT_EQ(SlotIds(), (std::vector<int>{0, -1, 10, 12}));
    EXPECT_EQ(strip->SlotName(1), "");
    EXPECT_EQ(strip->SlotName(0), "M4A1");
    // The weapon in hand shows its icon at full strength, the others dimmed, an empty slot none.
    const struct {
        int slot;
        std::string sprite;
        bool shown;
        float alpha;
    } icons[] = {{0, "icons/weapons/m4a1", true, 1.0f},
                 {1, "", false, kx_WeaponLoadoutUI::kDimmed},
                 {2, "icons/weapons/frag", true, kx_WeaponLoadoutUI::kDimmed}};
    for (const auto& c : icons) {
        const platform::Image& icon = *strip->SlotIcons[static_cast<std::size_t>(c.slot)];
        EXPECT_EQ(icon.sprite, c.sprite) << c.slot;
        EXPECT_EQ(icon.Object().ActiveSelf(), c.shown) << c.slot;
        if (c.shown) {
            EXPECT_FLOAT_EQ(icon.color.a, c.alpha) << c.slot;
        }
    }
    // Forward from slot 0 passes over the empty slot; back from slot 2 as well.
    EXPECT_EQ(manager->SwitchNext(), 2);
    rt.RunFor(manager->SwichTime + 0.1f);
    EXPECT_EQ(InHand(), std::vector<int>{10});
    EXPECT_EQ(manager->SwitchPrevious(), 0);
    rt.RunFor(manager->SwichTime + 0.1f);
    EXPECT_EQ(InHand(), std::vector<int>{0});
    // The direct call reports the refusal. The key has no result, so the next checks look for its
    // traces: no switch under way and the same slot in use.
    EXPECT_FALSE(manager->SwitchTo(1));
    Press(SDLK_2);
    EXPECT_TRUE(manager->CanSwich);
    EXPECT_EQ(manager->m_Current, 0);
}

TEST_F(GunManagerTest, ALoadoutOfWeaponsNotCarriedLeavesNothingToSwitchDropOrShow) {
    Arm(PlayerClass::Assault, {97, 98, 99, 96});
    EXPECT_EQ(SlotIds(), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(manager->GetCurrentGunID(), -1);
    // With nowhere to go, the call returns the current slot unchanged.
    EXPECT_EQ(manager->SwitchNext(), 0);
    EXPECT_FALSE(manager->QuickKnife());
    EXPECT_FALSE(manager->QuickGrenade());
    // Nothing else here would show an attempted send, so the log is searched for the line a
    // refused call leaves.
    platform::LogCapture log;
    manager->ThrwoCurrent(true);
    EXPECT_FALSE(log.Contains("Rpc ignored")) << "nothing in hand, nothing sent";
    EXPECT_EQ(strip->SlotName(0), "");
    EXPECT_TRUE(InHand().empty());
}

TEST_F(GunManagerTest, AnEmptyFirstSlotStartsOnTheFirstWeaponCarried) {
    Arm(PlayerClass::Assault, {99, 8, 10, 12});
    EXPECT_EQ(manager->m_Current, 1);
    EXPECT_EQ(InHand(), std::vector<int>{8});
    // One entry only: the empty first slot was not announced on the way to slot 1.
    EXPECT_EQ(changed, std::vector<int>{8});
}

// The slot number and the strip move at once, but the weapons change only after SwichTime. The
// checks a tenth of a second before and after that moment show the old weapon and then the new
// one, never both.
TEST_F(GunManagerTest, ASwitchPutsTheWeaponAwayAndDrawsTheNextOneAfterTheSwitchTime) {
    Arm(PlayerClass::Assault);
    ASSERT_EQ(changed, std::vector<int>{0});
    EXPECT_EQ(manager->SwitchNext(), 1);
    EXPECT_FALSE(manager->CanSwich);
    EXPECT_EQ(strip->Selected(), 1);
    rt.RunFor(manager->SwichTime - 0.1f);
    EXPECT_EQ(InHand(), std::vector<int>{0}) << "still being put away";
    rt.RunFor(0.2f);
    EXPECT_EQ(InHand(), std::vector<int>{8});
    EXPECT_TRUE(manager->CanSwich);
    EXPECT_EQ(changed, (std::vector<int>{0, 8}));

    struct Wrap {
        int from;
        bool forward;
        int want;
    };
    // Slot 1 is in use here. The first case goes to 0 and steps back round to 3, the second starts
    // from that 3 and wraps to 0, and the third moves to 2 for a plain step forward.
    for (const Wrap& w : {Wrap{0, false, 3}, Wrap{3, true, 0}, Wrap{2, true, 3}}) {
        SCOPED_TRACE(::testing::Message() << "from " << w.from << (w.forward ? " next" : " previous"));
        if (manager->m_Current != w.from) {
            manager->SwitchTo(w.from);
            rt.RunFor(manager->SwichTime + 0.1f);
        }
        EXPECT_EQ(w.forward ? manager->SwitchNext() : manager->SwitchPrevious(), w.want);
        rt.RunFor(manager->SwichTime + 0.1f);
        EXPECT_EQ(InHand(), std::vector<int>{manager->Slot(w.want)->GunID});
    }
}

// One switch is held open while keys, direct calls and the touch switcher all try to start
// another; each must leave slot 2 chosen. The same touch call is repeated after the switch to show
// that only the timing refused it.
TEST_F(GunManagerTest, SlotKeysSwitchOnlyToAnotherSlotAndNothingSwitchesDuringASwitch) {
    Arm(PlayerClass::Assault);
    manager->SwitchTo(1);
    rt.RunFor(manager->SwichTime + 0.1f);
    Press(SDLK_2);
    EXPECT_TRUE(manager->CanSwich) << "the slot in hand";
    Press(SDLK_3);
    EXPECT_EQ(manager->m_Current, 2);
    EXPECT_FALSE(manager->CanSwich);
    Press(SDLK_1);
    // During a switch both calls return the slot being switched to, not a new one.
    EXPECT_EQ(manager->SwitchNext(), 2);
    EXPECT_EQ(manager->SwitchPrevious(), 2);
    kx_WeaponMobileSwitcher& switcher = holder->AddComponent<kx_WeaponMobileSwitcher>();
    switcher.GunManager = manager;
    switcher.PreviewImage = holder->AddComponent<platform::Image>();
    switcher.ChangeWeapon(true);
    EXPECT_EQ(manager->m_Current, 2);
    rt.RunFor(manager->SwichTime + 0.1f);
    EXPECT_EQ(InHand(), std::vector<int>{10});
    switcher.ChangeWeapon(true);
    EXPECT_EQ(manager->m_Current, 3) << "the touch switcher works once the switch is over";
    EXPECT_EQ(switcher.PreviewImage->sprite, "icons/weapons/knife");
    rt.RunFor(manager->SwichTime + 0.1f);
    // This switch does not pass through the touch switcher, so its preview can be right only if it
    // follows the manager's changes.
    Press(SDLK_1);
    rt.RunFor(manager->SwichTime + 0.1f);
    EXPECT_EQ(switcher.PreviewImage->sprite, "icons/weapons/m4a1") << "a key switch moves the preview too";
}

TEST_F(GunManagerTest, ABlockedManagerPutsEveryWeaponAwayAndTakesNoSwitch) {
    Arm(PlayerClass::Assault);
    manager->BlockAllWeapons();
    EXPECT_TRUE(InHand().empty());
    Press(SDLK_2);
    Press(SDLK_v);
    EXPECT_EQ(manager->SwitchNext(), 0);
    // Waits past the switch time, so a switch wrongly begun by the keys would have drawn its
    // weapon by now.
    rt.RunFor(manager->SwichTime + 0.1f);
    EXPECT_TRUE(InHand().empty());
}

// The knife is drawn without making its slot the current one, so the manager knows what to give
// back: m_Current is 0 again at the end. While the stroke runs, CanSwich is false and isFastFire
// true, which shuts out switches and other quick actions.
TEST_F(GunManagerTest, TheQuickKnifeStrikesAndGivesBackTheWeaponThatWasInHand) {
    Arm(PlayerClass::Assault);
    StartKnifeStroke();
    EXPECT_EQ(InHand(), std::vector<int>{12});
    EXPECT_TRUE(manager->isFastFire);
    EXPECT_FALSE(manager->CanSwich);
    EXPECT_FALSE(manager->QuickGrenade()) << "one quick action at a time";
    rt.RunFor(2.0f);
    EXPECT_EQ(InHand(), std::vector<int>{0});
    EXPECT_EQ(manager->m_Current, 0);
    EXPECT_TRUE(manager->CanSwich);
    EXPECT_FALSE(manager->isFastFire);
}

TEST_F(GunManagerTest, TheQuickGrenadeNeedsAGrenadeInHandAndItsFireIntervalPassed) {
    Arm(PlayerClass::Assault);
    kx_Gun& grenade = *manager->Slot(kx_GunManager::kSpecialSlot);
    // The reserve is still filled; a quick throw needs a grenade in the hand itself and does not
    // wait for a reload.
    grenade.bulletsLeft = 0;
    Press(SDLK_g);
    EXPECT_EQ(InHand(), std::vector<int>{0});
    grenade.bulletsLeft = 1;
    // Marks a throw made just now. The press a moment later is refused and one after FireRate has
    // passed is accepted, so the manager counts the interval from this time and does not take it
    // as the time when firing is allowed.
    grenade.nextFireTime = static_cast<float>(rt->Time());
    Press(SDLK_g);
    EXPECT_EQ(InHand(), std::vector<int>{0}) << "fire interval not passed";
    rt.RunFor(grenade.Info.FireRate + 0.1f);
    Press(SDLK_g);
    EXPECT_EQ(InHand(), std::vector<int>{10});
    rt.RunFor(3.0f);
    EXPECT_EQ(InHand(), std::vector<int>{0});
    EXPECT_TRUE(manager->CanSwich);
}

TEST_F(GunManagerTest, PickingUpAWeaponCarriedAddsOnlyItsAmmunition) {
    Arm(PlayerClass::Assault);
    kx_Gun& rifle = *manager->Slot(0);
    const int reserve = rifle.numberOfClips;
    // The third value is the reserve and the fourth the magazine: 60 and 20 both go to the
    // reserve, making 80, and the loaded rounds are not touched.
    kx_EventHandler::ePickUpGun({0, {}, 60, 20});
    EXPECT_EQ(rifle.numberOfClips, reserve + 80) << "reserve rounds and magazine rounds";
    EXPECT_EQ(SlotIds(), (std::vector<int>{0, 8, 10, 12}));
    EXPECT_TRUE(manager->CanSwich);
}

TEST_F(GunManagerTest, APickedWeaponReplacesTheOneInHandAfterThePickUpTimeWithTheAmmunitionItCarried) {
    Arm(PlayerClass::Assault);
    // Weapon 6 is in no slot, so it takes the place of the one in hand. Its 25 and 4 become its
    // reserve and its loaded rounds, replacing what the gun was set up with.
    kx_EventHandler::ePickUpGun({6, {}, 25, 4});
    EXPECT_FALSE(manager->CanSwich);
    // Stops just short of the pick-up time, when the old rifle must still be in hand; the next run
    // crosses it.
    rt.RunFor(manager->PickUpTime - 0.1f);
    EXPECT_EQ(InHand(), std::vector<int>{0});
    rt.RunFor(0.2f);
    EXPECT_EQ(SlotIds(), (std::vector<int>{6, 8, 10, 12}));
    EXPECT_EQ(InHand(), std::vector<int>{6});
    const kx_Gun& sniper = *manager->Slot(0);
    EXPECT_EQ(sniper.numberOfClips, 25);
    EXPECT_EQ(sniper.bulletsLeft, 4);
    EXPECT_EQ(strip->SlotName(0), "L96");
    EXPECT_EQ(changed.back(), 6);
}

// Two delayed endings compete here: the stroke giving back the old weapon and the pick-up bringing
// the new one. Whichever is due first, the picked weapon must end up in slot 0 and be the only one
// in hand.
TEST_F(GunManagerTest, AWeaponTakenDuringAKnifeStrokeComesAfterTheStroke) {
    Arm(PlayerClass::Assault);
    StartKnifeStroke();
    ASSERT_TRUE(manager->isFastFire);
    kx_EventHandler::ePickUpGun({6, {}, 25, 4});
    // The extra two seconds leave room for the stroke to finish before the exchange.
    rt.RunFor(manager->PickUpTime + 2.0f);
    EXPECT_EQ(SlotIds(), (std::vector<int>{6, 8, 10, 12}));
    EXPECT_EQ(InHand(), std::vector<int>{6});
    EXPECT_TRUE(manager->CanSwich);
}

// An empty slot is filled before anything is replaced, so the rifle stays in slot 0. The current
// slot must move to 1 with the weapon, or the manager and the strip would still point to the
// rifle.
TEST_F(GunManagerTest, AWeaponPickedIntoAnEmptySlotIsTheOneTakenInHand) {
    Arm(PlayerClass::Assault, {0, 99, 10, 12});
    kx_EventHandler::ePickUpGun({8, {}, 40, 12});
    rt.RunFor(manager->PickUpTime + 0.1f);
    EXPECT_EQ(SlotIds(), (std::vector<int>{0, 8, 10, 12}));
    EXPECT_EQ(manager->m_Current, 1);
    EXPECT_EQ(InHand(), std::vector<int>{8});
    EXPECT_EQ(manager->GetCurrentGunID(), 8);
    EXPECT_EQ(strip->Selected(), 1);
}

}  // namespace
}  // namespace skirmish

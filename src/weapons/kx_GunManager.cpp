/*
 * Runs weapon handling around one index, m_Current, and two locks. Awake fills PlayerEquip from
 * the chosen class, and Start then puts a weapon in hand, so it relies on Awake having run. Later,
 * switches go through ChangeGun and pick-up events through TakePicked; both clear CanSwich, share
 * the m_switch timer and unlock in TakeWeapon after the delay. The quick knife and grenade swap
 * objects at once instead, remember the way back in PreviousGun and hold isFastFire until
 * OnReturnWeapon.
 */
#include "weapons/kx_GunManager.h"

#include "hud/kx_UIReferences.h"
#include "hud/kx_WeaponLoadoutUI.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "player/kx_SyncWeapon.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_PickGunManager.h"

#include <algorithm>

namespace skirmish {
namespace {

// A loadout is replaced as a whole or not at all: with no ids, or with the wrong number of them,
// `out` keeps what it held. A list of 5, 1, 8, 3 becomes primary 5, secondary 1, Special 8 and
// Knife 3.
void ReadLoadOut(platform::FieldReader& fields, std::string_view prefix, PlayerClassLoadOut& out) {
    std::vector<int> ids;
    fields.Read(prefix, ids);
    if (ids.empty()) return;
    if (ids.size() != kx_GunManager::kSlots) {
        platform::LogWarning("Loadout {} lists {} weapons instead of {}", prefix, ids.size(),
                             kx_GunManager::kSlots);
        return;
    }
    out = {ids[0], ids[1], ids[2], ids[3]};
}

// What a weapon lying on the ground carries when no weapon is in hand.
constexpr std::array<int, 2> kEmptyHandInfo{3, 30};

}  // namespace

void kx_GunManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("AllGuns", AllGuns);
    ReadLoadOut(fields, "m_AssaultClass", m_AssaultClass);
    ReadLoadOut(fields, "m_EngineerClass", m_EngineerClass);
    ReadLoadOut(fields, "m_ReconClass", m_ReconClass);
    ReadLoadOut(fields, "m_SupportClass", m_SupportClass);
    fields.Read("SwichTime", SwichTime);
    fields.Read("PickUpTime", PickUpTime);
    fields.Read("HeadAnimator", HeadAnimator);
    fields.Read("TrowPoint", TrowPoint);
    fields.Read("SwitchFireAudioClip", SwitchFireAudioClip);
}

void kx_GunManager::Awake() {
    kx_Tickable::Awake();
    // Other players' copies carry the weapons too, switched off; only the owner's copy handles them.
    if (const platform::NetworkView* view = photonView(); view && !view->IsMine()) return SetEnabled(false);
    // Another player's copy has already returned, so its PUM, ASource and PlayerEquip stay empty.
    // An object without a network view counts as the owner's.
    PUM = kx_PickGunManager::Find();
    ASource = Object().GetComponent<platform::AudioSource>();
    // A list read from the fields wins; the children are searched only when there is none.
    // FillLoadout looks weapons up in this list, so it has to come after.
    if (AllGuns.empty()) {
        for (kx_Gun* gun : Object().GetComponentsInChildren<kx_Gun>(true)) AllGuns.emplace_back(gun);
    }
    FillLoadout();
}

// A class value without a case of its own falls back to the Assault loadout.
const PlayerClassLoadOut& kx_GunManager::ClassLoadOut() const {
    switch (kx_RoomMenu::PlayerClass.Get()) {
        case PlayerClass::Recon:
            return m_ReconClass;
        case PlayerClass::Support:
            return m_SupportClass;
        case PlayerClass::Engineer:
            return m_EngineerClass;
        case PlayerClass::Assault:
        default:
            return m_AssaultClass;
    }
}

void kx_GunManager::FillLoadout() {
    const PlayerClassLoadOut& loadout = ClassLoadOut();
    // The order here is the slot numbering: Special must land on kSpecialSlot (2) and Knife on
    // kKnifeSlot (3), because the quick actions find their weapons by those indices.
    const std::array<int, kSlots> ids{loadout.primary, loadout.secondary, loadout.Special, loadout.Knife};
    for (int slot = 0; slot < kSlots; ++slot) {
        kx_Gun* gun = GetGunOnListById(ids[slot]);
        if (!gun) platform::LogError("Gun: {} has not been added on this player list.", ids[slot]);
        // An id that AllGuns lacks leaves its slot empty; Slot then gives null for it and
        // FilledFrom passes over it.
        PlayerEquip[slot] = gun ? platform::Handle<kx_Gun>(gun) : platform::Handle<kx_Gun>();
        if (gun) gun->Initialized();
    }
}

// Should two weapons share an id, the first in the list is the one found. Empty handles are
// skipped.
kx_Gun* kx_GunManager::GetGunOnListById(int id) const {
    for (const auto& gun : AllGuns) {
        if (gun && gun->GunID == id) return gun.Get();
    }
    return nullptr;
}

kx_Gun* kx_GunManager::Slot(int slot) const {
    return slot >= 0 && slot < kSlots ? PlayerEquip[static_cast<std::size_t>(slot)].Get() : nullptr;
}

void kx_GunManager::Start() {
    for (const auto& gun : PlayerEquip) {
        if (gun) gun->Setup(true);
    }
    // Everything is switched off before one weapon is switched on, so a single one ends up in hand
    // whatever state the objects started in.
    DeactivateAll();
    if (kx_WeaponLoadoutUI* strip = kx_WeaponLoadoutUI::Find()) strip->SetInitLoadout(PlayerEquip);
    // An empty first slot (a class naming a missing weapon) starts on the first filled one.
    if (!Slot(m_Current)) m_Current = std::max(FilledFrom(m_Current, 1), 0);
    if (kx_Gun* first = Slot(m_Current)) {
        TakeWeapon(first);
        kx_EventHandler::ChangeWeaponEvent(first->GunID);
    }
    CurrentGun = PlayerEquip[static_cast<std::size_t>(m_Current)];
    const kx_GameManager* manager = kx_GameManager::Instance();
    // Has to follow TakeWeapon, which sets CanSwich; the other way round the block would be lifted
    // at once.
    if (manager && manager->GameMatchState == MatchState::Waiting) BlockAllWeapons();
}

void kx_GunManager::OnEnable() {
    kx_Tickable::OnEnable();
    m_pickUp = {kx_EventHandler::OnPickUpGun(), [this](const kx_OnPickUpInfo& e) { PickUpGun(e); }};
}

void kx_GunManager::OnDisable() {
    // The handler captures `this`, so the subscription is held only while the component is
    // enabled; OnEnable makes a new one.
    m_pickUp = {};
    kx_Tickable::OnDisable();
}

void kx_GunManager::OnUpdate() {
    InputControl();
    // Refreshed after the keys are handled, so a switch made by key shows in CurrentGun in the
    // same update. The direct indexing relies on m_Current staying within 0 to 3.
    CurrentGun = PlayerEquip[static_cast<std::size_t>(m_Current)];
}

void kx_GunManager::InputControl() {
    const kx_GameData* data = kx_GameData::Instance();
    // CanSwich is false during a switch, a take, a quick action or a block, so one test covers
    // them all. While the player is chatting, digits and letters must not move weapons.
    if (!CanSwich || (data && data->isChating)) return;
    const platform::Input& input = platform::Input::Of(GetRuntime());
    constexpr std::array<SDL_Keycode, kSlots> kSlotKeys{SDLK_1, SDLK_2, SDLK_3, SDLK_4};
    for (int slot = 0; slot < kSlots; ++slot) {
        if (input.GetKeyDown(kSlotKeys[static_cast<std::size_t>(slot)])) {
            SwitchTo(slot);
            // One action per update: a slot key ends the handling even when SwitchTo refuses it.
            return;
        }
    }
    if (input.GetKeyDown(SDLK_v))
        QuickKnife();
    else if (input.GetKeyDown(SDLK_g))
        QuickGrenade();
}

// CurrentGun follows m_Current only at the next update, so just after a call to SwitchTo this can
// still give the weapon being put away.
kx_Gun* kx_GunManager::GetCurrentWeapon() const {
    if (kx_Gun* current = CurrentGun.Get()) return current;
    return Slot(m_Current);
}

int kx_GunManager::GetCurrentGunID() const {
    const kx_Gun* current = GetCurrentWeapon();
    return current ? current->GunID : -1;
}

// Tries the other slots in the direction of `step`, and the starting slot last, at i = 4. Adding
// kSlots before the second modulo keeps backward steps positive: from slot 0 with step -1 the
// remainder is -1, which becomes 3. Gives -1 when nothing is filled.
int kx_GunManager::FilledFrom(int slot, int step) const {
    for (int i = 1; i <= kSlots; ++i) {
        const int next = ((slot + step * i) % kSlots + kSlots) % kSlots;
        if (Slot(next)) return next;
    }
    return -1;
}

int kx_GunManager::SwitchNext() {
    // With one weapon carried FilledFrom comes back to the current slot, with none it gives -1;
    // SwitchTo refuses both.
    if (CanSwich) SwitchTo(FilledFrom(m_Current, 1));
    return m_Current;
}

int kx_GunManager::SwitchPrevious() {
    if (CanSwich) SwitchTo(FilledFrom(m_Current, -1));
    return m_Current;
}

// Does not look at CanSwich; SwitchNext, SwitchPrevious and InputControl test it before they call.
bool kx_GunManager::SwitchTo(int slot) {
    if (slot == m_Current || !Slot(slot)) return false;
    ChangeGun(m_Current, slot);
    m_Current = slot;
    return true;
}

// Both arguments are slot indices, not weapon ids. The old weapon is told to put itself away now,
// and the new one appears once SwichTime has passed.
void kx_GunManager::ChangeGun(int IDfrom, int newID) {
    CanSwich = false;
    PlayHead("SwichtGun");
    if (kx_WeaponLoadoutUI* strip = kx_WeaponLoadoutUI::Find()) strip->ChangeWeapon(newID);
    if (kx_Gun* from = Slot(IDfrom)) from->DisableWeapon(false);
    // Only the latest timer may finish; an earlier one would put its own weapon in hand.
    m_switch.Cancel();
    m_switch = After(SwichTime, [this, newID] {
        DeactivateAll();
        kx_Gun* next = Slot(newID);
        TakeWeapon(next);
        if (next) kx_EventHandler::ChangeWeaponEvent(next->GunID);
    });
}

void kx_GunManager::TakeWeapon(kx_Gun* t_weapon) {
    if (t_weapon) t_weapon->Object().SetActive(true);
    // Unlocks even when there is no weapon to show, so one that vanished during the delay cannot
    // leave switching locked.
    CanSwich = true;
}

// Walks AllGuns rather than PlayerEquip, because a weapon that TakePicked has just replaced is no
// longer in a slot but still has to disappear.
void kx_GunManager::DeactivateAll() {
    for (const auto& gun : AllGuns) {
        if (gun && gun->Object().ActiveSelf()) gun->Object().SetActive(false);
    }
}

bool kx_GunManager::QuickKnife() {
    kx_Gun* knife = Slot(kKnifeSlot);
    // Refused with the knife already in hand, since there would be no other weapon to return to,
    // and while another action holds one of the locks.
    if (m_Current == kKnifeSlot || isFastFire || !knife || !CanSwich) return false;
    if (!QuickAction(kKnifeSlot)) return false;
    knife->FastKnifeFire([this] { OnReturnWeapon(); });
    return true;
}

bool kx_GunManager::QuickGrenade() {
    kx_Gun* grenade = Slot(kSpecialSlot);
    // Besides the knife's conditions, a throw needs a grenade left and its fire interval passed.
    if (!grenade || grenade->bulletsLeft <= 0 || m_Current == kSpecialSlot || !grenade->FireRatePassed() ||
        isFastFire || !CanSwich) {
        return false;
    }
    if (!QuickAction(kSpecialSlot)) return false;
    grenade->FastGrenadeFire([this] { OnReturnWeapon(); });
    return true;
}

// Swaps without the put-away delay. The caller must have checked that `slot` is filled, as it is
// dereferenced here untested. m_Current points at the quick weapon until OnReturnWeapon restores
// it from PreviousGun.
bool kx_GunManager::QuickAction(int slot) {
    isFastFire = true;
    PreviousGun = m_Current;
    m_Current = slot;
    if (kx_Gun* previous = Slot(PreviousGun)) previous->Object().SetActive(false);
    Slot(slot)->Object().SetActive(true);
    CanSwich = false;
    return true;
}

// The callback that ends a quick action. m_Current still names the quick weapon on entry, so that
// one is switched off before the index moves back.
void kx_GunManager::OnReturnWeapon() {
    if (kx_Gun* quick = Slot(m_Current)) quick->Object().SetActive(false);
    // If the former slot has become empty, m_Current stays, and the next line switches the quick
    // weapon on again.
    if (Slot(PreviousGun)) m_Current = PreviousGun;
    if (kx_Gun* back = Slot(m_Current)) back->Object().SetActive(true);
    // Clearing this also releases a pick-up that PickUpGun has put off.
    isFastFire = false;
    CanSwich = true;
}

void kx_GunManager::BlockAllWeapons() {
    for (const auto& gun : PlayerEquip) {
        if (gun) gun->Object().SetActive(false);
    }
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->ShowCrosshair(false);
    CanSwich = false;
    if (auto* sync = GetTransform().Root().Object().GetComponentInChildren<kx_SyncWeapon>(true))
        sync->SetBlockWeapon(true);
}

// Without a throw point the drop starts one forward vector ahead of this object.
glm::vec3 kx_GunManager::ThrowPosition() const {
    if (const platform::SceneObject* point = TrowPoint.Get()) return point->GetTransform().Position();
    const platform::Transform& t = GetTransform();
    return t.Position() + t.Forward();
}

// Hands the manager the id and ammunition of the weapon in hand; PlayerEquip is not changed here.
// The pair is reserve first, magazine second, the same order PickUpGun uses for its `info`.
void kx_GunManager::ThrwoCurrent(bool AutoDestroy) {
    const kx_Gun* current = Slot(m_Current);
    kx_PickGunManager* manager = PUM.Get();
    if (!current) return;
    if (!manager) return platform::LogError("Need a 'Pick Up Manager' in scene!");
    // The reserve travels as the weapon keeps it, so whoever takes it has what was dropped.
    manager->TrownGun(current->GunID, ThrowPosition(), {current->numberOfClips, current->bulletsLeft},
                      AutoDestroy);
}

void kx_GunManager::PickUpGun(const kx_OnPickUpInfo& e) {
    kx_PickGunManager* manager = PUM.Get();
    if (!manager) return platform::LogError("Need a 'Pick Up Manager' in scene!");
    // The answer to a request can come in the middle of a knife stroke or a throw, which hands
    // back the weapon it interrupted: the take waits for that.
    if (isFastFire) {
        // The event is captured by value, because the reference is not ours to keep until the wait
        // ends.
        WaitUntil([this] { return !isFastFire; }, [this, e] { PickUpGun(e); });
        return;
    }
    // A weapon already carried only brings ammunition: no slot changes and nothing is dropped.
    for (const auto& gun : PlayerEquip) {
        if (gun && gun->GunID == e.ID) return AddAmmo(*gun, e);
    }
    kx_Gun* picked = GetGunOnListById(e.ID);
    if (!picked) return platform::LogWarning("Picked weapon {} is not carried by this player", e.ID);
    const kx_Gun* previous = Slot(m_Current);
    const int previousId = previous ? previous->GunID : -1;
    const std::array<int, 2> info =
        previous ? std::array<int, 2>{previous->numberOfClips, previous->bulletsLeft} : kEmptyHandInfo;
    const auto empty = std::find_if(PlayerEquip.begin(), PlayerEquip.end(),
                                    [](const platform::Handle<kx_Gun>& gun) { return !gun; });
    // A free slot is preferred, and then nothing is thrown. With slots 0, 1 and 3 filled the
    // weapon goes into 2; with all four filled and slot 1 in hand it goes into 1 and the old
    // weapon is dropped.
    const bool replace = empty == PlayerEquip.end();
    const int slot = replace ? m_Current : static_cast<int>(empty - PlayerEquip.begin());
    picked->Initialized();
    picked->Setup(true);
    picked->numberOfClips = e.Clips;
    // The magazine cannot hold more than its size: 45 rounds for a magazine of 30 become 30, and a
    // negative count becomes 0.
    picked->bulletsLeft = std::clamp(e.Bullets, 0, picked->bulletsPerClip);
    TakePicked(*picked, slot, replace, previousId, info);
}

// With Clips 60 and Bullets 12, a weapon in Bullets mode gets 72 loose rounds. With Clips 3 and
// Bullets 12, one in Clips mode is passed 3 magazines and the 12 rounds separately.
void kx_GunManager::AddAmmo(kx_Gun& gun, const kx_OnPickUpInfo& e) {
    // A pick-up carries its reserve as its weapon kept it: loose rounds in Bullets mode, which
    // join the reserve with the rounds of its magazine; whole magazines in Clips mode.
    if (gun.AmmoType == AmmunitionType::Bullets)
        gun.OnPickUpAmmo(e.Bullets + e.Clips, 0, 1);
    else
        gun.OnPickUpAmmo(e.Bullets, e.Clips, 1);
}

void kx_GunManager::TakePicked(kx_Gun& picked, int slot, bool replace, int previousId,
                               const std::array<int, 2>& info) {
    CanSwich = false;
    PlayHead("TakeGun");
    // Must come before the slot is overwritten: in a replacement Slot(m_Current) would otherwise
    // already be the picked weapon.
    if (kx_Gun* current = Slot(m_Current)) current->DisableWeapon(false);
    PlayerEquip[static_cast<std::size_t>(slot)] = picked;
    // The weapon taken is the one in hand, also when it went into a free slot.
    m_Current = slot;
    if (kx_WeaponLoadoutUI* strip = kx_WeaponLoadoutUI::Find()) strip->ReplaceSlot(slot, &picked);
    m_switch.Cancel();
    // A handle instead of the reference, since the weapon may be gone by the time the delay ends.
    platform::Handle<kx_Gun> taken(&picked);
    m_switch = After(PickUpTime, [this, taken, replace, previousId, info] {
        DeactivateAll();
        TakeWeapon(taken.Get());
        // The old weapon drops only now, at the place the player has reached by then, but with the
        // ammunition noted when the take began. A previousId of -1 means no weapon was in hand.
        if (replace && previousId >= 0) {
            if (kx_PickGunManager* manager = PUM.Get())
                manager->TrownGun(previousId, ThrowPosition(), info, false);
        }
        if (const kx_Gun* now = Slot(m_Current)) kx_EventHandler::ChangeWeaponEvent(now->GunID);
    });
}

// A head animator that lacks the state is left alone, so these animations are optional.
void kx_GunManager::PlayHead(const char* state) {
    if (platform::Animator* head = HeadAnimator.Get(); head && head->HasState(0, state)) head->Play(state);
}

// States 0 to 2 are written to the animator's "Reload" integer, 3 blends into "Insert", and other
// values do nothing.
void kx_GunManager::HeadAnimation(int state, float /*speed*/) {
    platform::Animator* head = HeadAnimator.Get();
    if (!head) return;
    if (state >= 0 && state <= 2) return head->SetInteger("Reload", state);
    if (state == 3) head->CrossFade("Insert", 0.2f);
}

}  // namespace skirmish

/*
 * Adds a component to the update manager and takes it out again; isRegister makes repeated hooks
 * harmless, so Awake then OnEnable adds once, and OnDisable then OnDestroy removes once.
 */
#include "match/kx_Tickable.h"

#include "match/kx_UpdateManager.h"

namespace skirmish {

void kx_Tickable::Awake() {
    if (isRegister) return;
    kx_UpdateManager::AddItem(*this);
    isRegister = true;
}

void kx_Tickable::OnEnable() {
    if (isRegister) return;
    kx_UpdateManager::AddItem(*this);
    isRegister = true;
}

void kx_Tickable::OnDisable() {
    if (!isRegister) return;
    kx_UpdateManager::RemoveSpecificItem(*this);
    isRegister = false;
}

void kx_Tickable::OnDestroy() {
    if (!isRegister) return;
    kx_UpdateManager::RemoveSpecificItem(*this);
    isRegister = false;
}

}  // namespace skirmish

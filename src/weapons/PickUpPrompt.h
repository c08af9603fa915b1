#pragma once
// The HUD's weapon pick-up prompt, shown through the match HUD: the weapon's name with the key
// to press, or a note that it is carried already. The touch pick-up button takes the pick-up
// the prompt shows.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace skirmish {

class kx_GunPickUp;

struct PickUpPrompt {
    // Showing replaces any prompt; hiding clears only the prompt of `pickup`, so leaving one of
    // two overlapping pick-ups keeps the other's.
    static void SetPickUp(bool show, int gunId, kx_GunPickUp* pickup, bool equiped);
    // The pick-up the prompt shows, or none.
    static kx_GunPickUp* CacheGunPickUp();
    // The touch pick-up button.
    static void PickUpPressed();
};

// On the HUD's pick-up prompt: a tap takes the weapon the prompt offers.
class kx_PickUpButton : public platform::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Subscription<> m_click;
};

}  // namespace skirmish

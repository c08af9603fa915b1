#pragma once
// The killer panel over the kill camera: the killer's name and health and the weapon used.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace skirmish {

class kx_KillCamUI : public platform::Component {
public:
    platform::Handle<platform::Text> KillerNameText;
    platform::Handle<platform::Text> KillerHealthText;
    platform::Handle<platform::Text> GunNameText;
    platform::Handle<platform::Image> GunImage;
    platform::Handle<platform::Text> KillCamSpectatingText;

    void Show(const std::string& killer, int gunID);
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

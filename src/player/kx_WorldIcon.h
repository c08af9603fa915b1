#pragma once
// An icon kept on screen over a world position for a while (the marker over a fallen
// team-mate). The HUD draws it; when its time is up its pooled object goes back to the pool.
#include "platform/core/Component.h"

#include <string>

namespace skirmish {

class kx_WorldIcon : public platform::Component {
public:
    void Show(const std::string& image, float seconds, float size);
    // The death marker over a fallen team-mate: the object pool's "deathicon" entry at `at`.
    static void ShowDeathMarker(const platform::Transform& at, const std::string& image, float seconds);
    bool Showing() const { return m_showing; }
    const std::string& Image() const { return m_image; }
    float Size() const { return m_size; }

private:
    std::string m_image;
    float m_size = 0.0f;
    bool m_showing = false;
    platform::SequenceHandle m_hide;
};

}  // namespace skirmish

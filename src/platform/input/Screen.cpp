/*
 * Gives each runtime its Screen by wrapping it in a system that does nothing on any stage.
 */
#include "platform/input/Screen.h"

#include "platform/core/Runtime.h"
#include "platform/core/RuntimeSystem.h"

namespace skirmish::platform {
namespace {

struct ScreenService : RuntimeSystem {
    explicit ScreenService(Runtime&) {}
    void OnStage(TickStage, float) override {}
    Screen screen;
};

}  // namespace

Screen& Screen::Of(Runtime& runtime) {
    return runtime.System<ScreenService>().screen;
}

void Screen::SetSize(int width, int height) {
    // Width and height change only as a pair: 0 by 720 leaves both as they were.
    if (width < 1 || height < 1) return;
    m_width = width;
    m_height = height;
}

}  // namespace skirmish::platform

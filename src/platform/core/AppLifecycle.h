#pragma once
// The application's end as the game sees it: the window closed, Ctrl-C, SIGTERM or the quit
// button. Components that must say goodbye (leave the room, disconnect) hear it once, while
// everything still runs, before the process tears the runtime down.
#include "platform/core/Event.h"
#include "platform/core/RuntimeSystem.h"

namespace skirmish::platform {

class AppLifecycle : public RuntimeSystem {
public:
    explicit AppLifecycle(Runtime&) {}
    static AppLifecycle& Of(Runtime& runtime);

    Event<> OnApplicationQuit;

    // Raises OnApplicationQuit the first time; later calls do nothing.
    void Quit();
    bool Quitting() const { return m_quitting; }

    void OnStage(TickStage, float) override {}

private:
    bool m_quitting = false;
};

}  // namespace skirmish::platform

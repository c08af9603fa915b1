#pragma once
// The application as the game sees it: the frame rate it aims for, and its end (the window
// closed, Ctrl-C, SIGTERM or the quit button). Components that must say goodbye (leave the
// room, disconnect) hear of the end once, while everything still runs, before the process
// tears the runtime down.
#include "platform/core/Event.h"
#include "platform/core/RuntimeSystem.h"

#include <optional>

namespace skirmish::platform {

class AppLifecycle : public RuntimeSystem {
public:
    explicit AppLifecycle(Runtime&) {}
    static AppLifecycle& Of(Runtime& runtime);

    Event<> OnApplicationQuit;

    // Raises OnApplicationQuit the first time; later calls do nothing.
    void Quit();
    bool Quitting() const { return m_quitting; }

    // Frames per second the application paces itself to; 0 leaves it to the platform (the
    // display's refresh). None until the game asks, so the command line's choice holds.
    void SetTargetFrameRate(int framesPerSecond) {
        m_targetFrameRate = framesPerSecond < 0 ? 0 : framesPerSecond;
    }
    std::optional<int> TargetFrameRate() const { return m_targetFrameRate; }

    void OnStage(TickStage, float) override {}

private:
    bool m_quitting = false;
    std::optional<int> m_targetFrameRate;
};

}  // namespace skirmish::platform

// Events and subscriptions: lifetimes in either order, failing subscribers, changes mid-raise.
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace skirmish::platform;
using skirmish::testing::TestRuntime;

namespace {

// A widget with an event, and a menu that listens to it while enabled: as the HUD's buttons
// and the room menu are.
class Widget : public Component {
public:
    Event<int> onClick;
};

// Listens only between OnEnable and OnDisable. The callback captures this, so the subscription is
// a member and cannot outlast the menu it calls into.
class Menu : public Component {
public:
    // A handle and not a reference, because the widget may be destroyed first; the handle then
    // reads as none.
    Handle<Widget> widget;
    std::vector<int> clicks;
    void OnEnable() override {
        if (widget) m_click = {widget->onClick, [this](int n) { clicks.push_back(n); }};
    }
    void OnDisable() override { m_click.Reset(); }

private:
    Subscription<int> m_click;
};

TEST(EventLifetime, EitherTheEventOrItsSubscriptionMayGoFirst) {
    for (const bool widgetFirst : {true, false}) {
        TestRuntime rt;
        SceneObject& hud = rt->GetScene().CreateObject("Hud");
        SceneObject& room = rt->GetScene().CreateObject("RoomMenu");
        auto& widget = hud.AddComponent<Widget>();
        auto& menu = room.AddComponent<Menu>();
        menu.widget = widget;
        // AddComponent has already run OnEnable, when the widget was not yet set and nothing was
        // subscribed. Switching the component off and on runs OnEnable again with the widget in
        // place.
        menu.SetEnabled(false);
        menu.SetEnabled(true);
        rt.Run(1);
        widget.onClick.Raise(7);
        ASSERT_EQ(menu.clicks, std::vector<int>{7});

        rt->GetScene().Destroy(widgetFirst ? hud : room);
        // Destroy only marks the object; the removal happens at the end of a frame, so one has to
        // run before the result can be checked.
        rt.Run(1);
        if (!widgetFirst) {
            EXPECT_FALSE(widget.onClick.HasSubscribers()) << "the menu left the widget";
        }
        // With the widget gone first, the menu's subscription ends here without touching it.
        rt->GetScene().Destroy(widgetFirst ? room : hud);
        rt.Run(1);
    }
}

TEST(EventLifetime, ASubscriptionReadsInactiveOnceItsEventIsGone) {
    Subscription<> kept;
    {
        Event<> event;
        kept = {event, [] {}};
        EXPECT_TRUE(kept.Active());
    }
    // The event ended with the block above while kept lives on. Asking, resetting and moving such
    // a subscription must all work without the event.
    EXPECT_FALSE(kept.Active());
    kept.Reset();
    Subscription<> moved = std::move(kept);
    EXPECT_FALSE(moved.Active());
}

TEST(EventLifetime, ASubscriberMayDestroyTheEventItIsCalledFrom) {
    auto event = std::make_unique<Event<>>();
    std::vector<int> order;
    event->Subscribe([&] {
        order.push_back(1);
        // Destroys the event from inside its own Raise. The raise must keep its list alive by
        // itself, since the second subscriber is still to be called.
        event.reset();
    });
    event->Subscribe([&] { order.push_back(2); });
    event->Raise();
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "the raise finishes on the list it started with";
}

TEST(EventRaise, AThrowingSubscriberIsLoggedAndTheOthersRun) {
    Event<int> event;
    std::vector<int> seen;
    event.Subscribe([&](int n) { seen.push_back(n); });
    event.Subscribe([](int) { throw std::runtime_error("broken widget"); });
    // An int is not a std::exception, so only a catch-all handler stops it, and there is no
    // message text to log.
    event.Subscribe([](int) { throw 42; });
    event.Subscribe([&](int n) { seen.push_back(n * 10); });
    LogCapture log;
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 2, 20})) << "the event stays raisable";
    // Only the runtime_error carries a text: one in each of two raises makes 2. Both throwing
    // subscribers over two raises make the 4 counted below.
    EXPECT_EQ(log.Count("broken widget"), 2);
    EXPECT_EQ(log.Count("subscriber of an event failed"), 4);
}

TEST(EventRaise, ChangesDuringARaiseTakeEffectAsDocumented) {
    Event<> event;
    std::vector<std::string> calls;
    // Filled in after the first subscriber is added. The lambda captures it by reference and so
    // sees the real id when it runs.
    SubscriptionId later = 0;
    Subscription<> joined;
    int nested = 0;
    event.Subscribe([&] {
        calls.push_back("first");
        event.Unsubscribe(later);
        if (!joined.Active()) joined = {event, [&] { calls.push_back("joined"); }};
        // A raise inside a raise is a new raise: it already calls the one added above, and
        // must not compact the list under the outer raise.
        if (nested++ == 0) event.Raise();
    });
    later = event.Subscribe([&] { calls.push_back("later"); });
    event.Subscribe([&] { calls.push_back("last"); });

    // The outer raise calls first, which removes later, adds joined and starts the inner raise.
    // That one runs first, last and joined; the outer raise then goes on with last alone, as
    // joined was added after it began.
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "last", "joined", "last"}))
        << "a removed subscriber is skipped, an added one waits for the next raise";
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last", "joined"}));
    EXPECT_EQ(event.SubscriberCount(), 3u);
}

}  // namespace

// Leaving the application, by any way (the window's close button, the session-takeover
// dialog's "Fechar"): the window goes at once, a downloaded update's installer is started (when
// one is ready), the session is released with a short bounded wait so that the account is free
// for the next device, and then the event loop ends. The tunnel program is left running, as
// always.
#pragma once

#include <functional>

class QQuickWindow;

class AppExit {
  public:
    // How long leaving waits for the panel to take the release.
    static constexpr int kReleaseWaitMs = 1000;

    // Starts leaving; a second call while leaving does nothing. Every top-level window is
    // hidden at once.
    static void leave();
    static bool leaving();
    // Turns a close of `window` into leave().
    static void watch(QQuickWindow* window);

    // What finally ends the event loop (QCoreApplication::exit(0)); tests record it instead.
    static std::function<void()> quit;
    static void reset(); // tests
};

// Keeps the display awake while any player is playing. Each player asks and lets go under its
// own key; the system is asked once while at least one key is held.
// Windows: the thread execution state. Linux: the desktop's screen saver inhibit interface
// over D-Bus (when the session names no bus, as under Xvfb, nothing happens).
#pragma once

#include <QSet>

class KeepAwake {
  public:
    static void request(const void* hookOwner);
    static void release(const void* hookOwner);
    static bool active() { return !s_owners.isEmpty(); }
    // Lets every key go (tests): the display may sleep again.
    static void reset() {
        if (active()) apply(false);
        s_owners.clear();
    }

  private:
    static void apply(bool connect);
    static inline QSet<const void*> s_owners;
};

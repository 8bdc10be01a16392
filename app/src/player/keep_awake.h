// Keeps the display awake while any player is playing. Each player asks and lets go under its
// own key; the system is asked once while at least one key is held.
// Windows: the thread execution state. Linux: the desktop's screen saver inhibit interface
// over D-Bus (without a session bus, as under Xvfb, nothing happens).
#pragma once

#include <QSet>

class EcraAcordado {
  public:
    static void pedir(const void* dono);
    static void largar(const void* dono);
    static bool ativo() { return !s_donos.isEmpty(); }

  private:
    static void aplicar(bool ligar);
    static inline QSet<const void*> s_donos;
};

// The data directory and the two smallest stores: the last live channel selected (UltimoCanal)
// and the playback volume (Som). Both are loaded once at start and written back on change.
#pragma once

#include <QString>
#include <optional>

class QTimer;

class UltimoCanal {
  public:
    static std::optional<QString> id; // stream id of the last live channel selected

    // The data directory (statefile::dataDir), under the name the rest of the client knows it by.
    static QString _dir();
    static QString _file();
    static void carregar();                 // never fails
    static void guardar(const QString& id); // writes only when the id changed
    static void reset();                    // tests: forget the in-memory value
};

class Som {
  public:
    static double vol; // 0..100, the volume of the next stream
    static constexpr int kDebounceMs = 700;
    static constexpr double kDefaultVol = 80.0;

    static QString _file();
    static void carregar();
    // Debounced save: ignores 0 (muting is not remembered) and changes under half a step.
    static void guardar(double v);
    // Writes now and cancels a pending debounced write.
    static void gravarJa();
    static bool pending(); // a debounced write is waiting
    static void reset();   // tests
};

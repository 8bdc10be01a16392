// WinTitulo: renames this process's main window to the operator's brand. The window may not
// exist yet when the name is known (the name is loaded before the first screen), so a failed
// attempt is retried a few times after growing delays, on the UI thread.
#pragma once

#include <QString>
#include <array>
#include <functional>

class QWindow;

class WinTitulo {
  public:
    // Delays before the 2nd…6th attempt: a title is tried at most 6 times, ~7.45 s in all.
    static constexpr std::array<int, 5> kDelays = {150, 400, 900, 2000, 4000};
    // The object name that marks the host's main window among the top-level windows.
    static inline const QString kMainWindow = QStringLiteral("JanelaPrincipal");

    // Sets the title; returns after the first attempt, retries run later. A blank title does
    // nothing. The title is written as given (not trimmed).
    static void definir(const QString& title);
    static void _tentar(const QString& title, int attempt);
    // True when the main window exists and now carries `title`.
    static bool _escrever(const QString& title);
    // The host's main window, or null while there is none.
    static QWindow* _window();

    // Runs `f` after `ms` milliseconds. Tests replace it to run the retries without waiting.
    using Scheduler = std::function<void(int ms, std::function<void()> f)>;
    static void setScheduler(Scheduler a);
    static void reset(); // tests: the real timer again
};

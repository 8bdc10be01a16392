// The home shell's state: which section is shown, the top bar's clock and account texts, and
// the session keep-alive that lives exactly as long as the home screen (a heartbeat at once and
// then every 45 s, a silent hello on every 40th beat, the takeover dialog on a conflict, the
// session released when the screen goes away). The QML page only lays these out.
#pragma once

#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

#include <QQuickWindow>

class HomeScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // 0 "Direto", 1 "Guia", 2 "Filmes", 3 "Séries", 4 "Resultados", 5 "Rádio".
    Q_PROPERTY(int section READ section NOTIFY sectionChanged)
    // "Domingo · 09:05": follows the minute (see msToNextMinute) and is rebuilt on every section
    // change.
    Q_PROPERTY(QString clock READ clock NOTIFY clockChanged)
    Q_PROPERTY(QString conta READ conta NOTIFY contaChanged)
    Q_PROPERTY(QString inicialConta READ inicialConta NOTIFY contaChanged)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
    Q_PROPERTY(int counter READ counter NOTIFY counterChanged)
    // The heartbeat period; only tests change it, before iniciarSessao().
    Q_PROPERTY(int periodMs READ periodMs WRITE setPeriodMs NOTIFY periodMsChanged)
    // The new-content dialog's texts: its title, the first four names and the "e mais N…" line
    // ("" when there are four or fewer).
    Q_PROPERTY(QString noveltyTitle READ noveltyTitle NOTIFY noveltiesArrived)
    Q_PROPERTY(QStringList noveltyNames READ noveltyNames NOTIFY noveltiesArrived)
    Q_PROPERTY(QString noveltyMore READ noveltyMore NOTIFY noveltiesArrived)

  public:
    static constexpr int kPeriodMs = 45000;
    // The silent hello that refreshes token, brand and VPN settings runs on this beat.
    static constexpr int kBeatsPerHello = 40;
    static constexpr int kSections = 6;

    explicit HomeScreenState(QObject* parent = nullptr);
    // Cancels the heartbeat and releases the session without waiting for the panel.
    ~HomeScreenState() override;
    int section() const { return m_section; }
    QString clock() const { return m_clock; }
    QString conta() const { return m_conta; }
    QString inicialConta() const { return accountInitial(m_conta); }
    bool dialogOpen() const { return m_dialogOpen; }
    int counter() const { return m_counter; }
    int periodMs() const { return m_periodMs; }
    void setPeriodMs(int ms);

    // A click on rail entry i. Any section but "Direto" stops the live preview first; the
    // clock is rebuilt as the page is.
    Q_INVOKABLE void select(int i);
    // The settings entry and the search launcher push their pages over the home screen, once
    // those pages are part of the application; the section stays as it is.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openSearch();
    // Rereads the account label (after a hello or a brand change).
    Q_INVOKABLE void refreshAccount();
    // Runs depoisDoPrimeiroFrame() once the window has drawn the page's first frame.
    Q_INVOKABLE void waitFirstFrame(QQuickWindow* window);
    // The silent update download and the new-content prompt start here, neither awaited:
    // after the first frame, so they never delay it.
    void afterFirstFrame();
    // The new-content prompt: additions not announced before go out as a desktop notification
    // and, while the screen is shown, as the dialog (noveltiesArrived).
    QCoro::Task<void> novidades();
    // The dialog's "Ver": the live preview stops and the movies section shows.
    Q_INVOKABLE void seeNovelties();
    QString noveltyTitle() const { return m_noveltyTitle; }
    QStringList noveltyNames() const { return m_noveltyNames; }
    QString noveltyMore() const { return m_noveltyMore; }

    // Called once by the page when it is created: one beat now, then one per period.
    Q_INVOKABLE void iniciarSessao();
    // One heartbeat step.
    QCoro::Task<void> bater();
    // The takeover dialog's answer: true for "Usar aqui", false for "Fechar".
    Q_INVOKABLE void answerTakeover(bool useHere);

    // What "Fechar" in the takeover dialog does: end the application. Tests replace it.
    std::function<void()> leave;
    // Local time for the clock. Tests replace it.
    std::function<QDateTime()> now;

    static QString accountInitial(const QString& conta);
    static QString clockText(const QDateTime& local);
    // How long from `local` until just past the next minute boundary. The clock's timer is armed
    // afresh with this after every change, so it never drifts away from the minute the way a
    // fixed period would.
    static int msToNextMinute(const QDateTime& local);
    // Milliseconds until the clock next changes (-1 when not armed).
    int clockRemainingMs() const { return m_clockTimer.remainingTime(); }

  signals:
    void sectionChanged();
    void clockChanged();
    void contaChanged();
    void dialogOpenChanged();
    void counterChanged(int counter);
    void periodMsChanged();
    // The live preview was asked to stop (through `Palco`).
    void palcoStopped();
    void noveltiesArrived();

  private:
    // Stops the live preview through `Palco`.
    void _desligarPalco();
    QCoro::Task<void> renewSession();
    QCoro::Task<void> takeSession();
    void openPage(const QString& page);
    void setDialogOpen(bool open);
    // The toast, the announced mark and the dialog for what porAnunciar gives now.
    void announceNovelties();
    // Announces the news that wait, once no session question is pending or to come.
    void announceWhenFree();
    void refreshClock();
    int m_section = 0;
    QString m_clock;
    QString m_conta;
    bool m_dialogOpen = false;
    int m_counter = 0;
    int m_periodMs = kPeriodMs;
    QTimer m_beat;
    QTimer m_clockTimer;
    QString m_noveltyTitle;
    QStringList m_noveltyNames;
    QString m_noveltyMore;
    bool m_firstFrameAwaited = false;
    // The news are ready but wait for the session question (announceWhenFree).
    bool m_noveltiesWaiting = false;
    bool m_beatAnswered = false; // the first heartbeat came back
};

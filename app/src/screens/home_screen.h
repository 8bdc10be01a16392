// The home shell's state: which section is shown, the top bar's clock and account texts, and
// the session keep-alive that lives exactly as long as the home screen (a heartbeat at once and
// then every 45 s, a silent hello on every 40th beat, the takeover dialog on a conflict, the
// session released when the screen goes away). The QML page only lays these out.
#pragma once

#include "shell/navigator.h"

#include <functional>
#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

class HomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Navigator* navegador READ navegador WRITE setNavegador NOTIFY navegadorChanged)
    // 0 "Direto", 1 "Guia", 2 "Filmes", 3 "Séries", 4 "Resultados", 5 "Rádio".
    Q_PROPERTY(int secao READ secao NOTIFY secaoChanged)
    // "Domingo · 09:05": rebuilt with the page on every section change, no timer of its own.
    Q_PROPERTY(QString relogio READ relogio NOTIFY relogioChanged)
    Q_PROPERTY(QString conta READ conta NOTIFY contaChanged)
    Q_PROPERTY(QString inicialConta READ inicialConta NOTIFY contaChanged)
    Q_PROPERTY(bool dialogoAberto READ dialogoAberto NOTIFY dialogoAbertoChanged)
    Q_PROPERTY(int contador READ contador NOTIFY contadorChanged)
    // The heartbeat period; only tests change it, before _iniciarSessao().
    Q_PROPERTY(int periodoMs READ periodoMs WRITE setPeriodoMs NOTIFY periodoMsChanged)

  public:
    static constexpr int kPeriodoMs = 45000;
    // The silent hello that refreshes token, brand and VPN settings runs on this beat.
    static constexpr int kBatidasPorHello = 40;
    static constexpr int kSecoes = 6;

    explicit HomeScreenState(QObject* parent = nullptr);
    // Cancels the heartbeat and releases the session without waiting for the panel.
    ~HomeScreenState() override;

    Navigator* navegador() const { return m_navegador; }
    void setNavegador(Navigator* n);
    int secao() const { return m_secao; }
    QString relogio() const { return m_relogio; }
    QString conta() const { return m_conta; }
    QString inicialConta() const { return _inicialConta(m_conta); }
    bool dialogoAberto() const { return m_dialogoAberto; }
    int contador() const { return m_contador; }
    int periodoMs() const { return m_periodoMs; }
    void setPeriodoMs(int ms);

    // A click on rail entry i. Any section but "Direto" stops the live preview first; the
    // clock is rebuilt as the page is.
    Q_INVOKABLE void selecionar(int i);
    // The settings entry and the search launcher push their pages over the home screen, once
    // those pages are part of the application; the section stays as it is.
    Q_INVOKABLE void abrirDefinicoes();
    Q_INVOKABLE void abrirPesquisa();
    // Rereads the account label (after a hello or a brand change).
    Q_INVOKABLE void atualizarConta();
    // Runs depoisDoPrimeiroFrame() once the window has drawn the page's first frame.
    Q_INVOKABLE void esperarPrimeiroFrame(QQuickWindow* janela);
    // The silent update download and the new-content prompt start here, neither awaited, once
    // those services exist: after the first frame, so they never delay it.
    void depoisDoPrimeiroFrame();

    // Called once by the page when it is created: one beat now, then one per period.
    Q_INVOKABLE void _iniciarSessao();
    // One heartbeat step.
    QCoro::Task<void> _bater();
    // The takeover dialog's answer: true for "Usar aqui", false for "Fechar".
    Q_INVOKABLE void responderTomada(bool usarAqui);

    // What "Fechar" in the takeover dialog does: end the application. Tests replace it.
    std::function<void()> sair;
    // Local time for the clock. Tests replace it.
    std::function<QDateTime()> agora;

    static QString _inicialConta(const QString& conta);
    static QString textoRelogio(const QDateTime& local);

  signals:
    void navegadorChanged();
    void secaoChanged();
    void relogioChanged();
    void contaChanged();
    void dialogoAbertoChanged();
    void contadorChanged(int contador);
    void periodoMsChanged();
    // The live preview was asked to stop (through `Palco`).
    void palcoDesligado();

  private:
    // Stops the live preview through `Palco`.
    void _desligarPalco();
    QCoro::Task<void> renovarSessao();
    QCoro::Task<void> tomarSessao();
    void abrirPagina(const QString& pagina);
    void setDialogoAberto(bool aberto);
    void atualizarRelogio();

    QPointer<Navigator> m_navegador;
    int m_secao = 0;
    QString m_relogio;
    QString m_conta;
    bool m_dialogoAberto = false;
    int m_contador = 0;
    int m_periodoMs = kPeriodoMs;
    QTimer m_batida;
};

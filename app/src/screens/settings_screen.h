// The settings page's state: what identifies this PC (serial, account, version, support), the
// manual update (check, offer, download with its progress, the installer's start), the VPN
// switch and the logout. Every message goes out through `message`, which the page shows in
// its message bar; the page only lays these out and opens the dialogs.
#pragma once

#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

class SettingsScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // "…" until the device serial is known.
    Q_PROPERTY(QString serie READ serie NOTIFY serieChanged)
    Q_PROPERTY(QString conta READ conta CONSTANT)
    Q_PROPERTY(QString versao READ versao CONSTANT)
    // The operator's support text; empty when it supplied none (the line is then left out).
    Q_PROPERTY(QString suporte READ suporte CONSTANT)
    Q_PROPERTY(bool aProcurar READ aProcurar NOTIFY aProcurarChanged)
    // A manual download is under way; `progress` is 0…1, or -1 while the size is unknown.
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadChanged)
    Q_PROPERTY(double progress READ progress NOTIFY downloadChanged)
    // The VPN row: shown with a switch only when the panel enabled the VPN for this PC.
    Q_PROPERTY(bool vpnAtivo READ vpnAtivo CONSTANT)
    Q_PROPERTY(bool ligada READ ligada NOTIFY vpnChanged)
    Q_PROPERTY(bool ocupada READ ocupada NOTIFY vpnChanged)
    Q_PROPERTY(QString vpnTitle READ vpnTitle NOTIFY vpnChanged)
    Q_PROPERTY(QString vpnText READ vpnText NOTIFY vpnChanged)

  public:
    static inline const QString kSerialCopied = QStringLiteral("Número de série copiado.");
    static inline const QString kSupportCopied = QStringLiteral("Contacto de apoio copiado.");
    static inline const QString kUpToDate = QStringLiteral("Já tens a versão mais recente.");
    static inline const QString kDownloading = QStringLiteral("A transferir a atualização…");
    static inline const QString kRefused = QStringLiteral("Atualização recusada: origem não fiável.");
    static inline const QString kNoNotes = QStringLiteral("Há uma nova versão disponível.");
    static inline const QString kFallbackName = QStringLiteral("Teluma-Setup.exe");

    // Starts asking for the device serial at once; reads the tunnel state once.
    explicit SettingsScreenState(QObject* parent = nullptr);
    QString serie() const { return m_serie; }
    QString conta() const;
    QString versao() const;
    QString suporte() const;
    bool aProcurar() const { return m_aProcurar; }
    bool downloading() const { return m_downloading; }
    double progress() const { return m_progress; }
    bool vpnAtivo() const;
    bool ligada() const { return m_ligada; }
    bool ocupada() const { return m_ocupada; }
    QString vpnTitle() const;
    QString vpnText() const;

    // Put the serial (or the support text) on the clipboard and say so.
    Q_INVOKABLE void copySerial();
    Q_INVOKABLE void copySupport();
    // The manual check: an offer comes back through updateOffered, no offer (or any failure)
    // as the "up to date" message. Ignored while a check runs.
    Q_INVOKABLE void check();
    QCoro::Task<void> checkNow();
    // Downloads the offered installer into a private temporary folder, has its signature
    // verified and starts it with its own windows, then ends the application. Every failure
    // is one message and the page stays.
    Q_INVOKABLE void download(const QString& url);
    QCoro::Task<void> downloadNow(QString url);
    // The VPN switch.
    Q_INVOKABLE void toggleVpn(bool on);
    QCoro::Task<void> toggleVpnNow(bool on);
    // The confirmed logout: the tunnel stops, the session token goes (so no release goes out)
    // with the logout marker, and the login screen replaces everything.
    Q_INVOKABLE void logout();
    QCoro::Task<void> logoutNow();

    // The file name a manual download is saved under: the address's last part when it is an
    // installer name, else "Teluma-Setup.exe".
    static QString fileNameFor(const QString& url);
    // The offer dialog's text.
    Q_INVOKABLE static QString notesText(const QString& notes) { return notes.isEmpty() ? kNoNotes : notes; }

    // What ends the application once the installer started. Tests replace it.
    std::function<void()> quit;

  signals:
    void serieChanged();
    void aProcurarChanged();
    void downloadChanged();
    void vpnChanged();
    void message(const QString& text);
    void updateOffered(const QString& version, const QString& notes, const QString& url);

  private:
    QCoro::Task<void> requestSerial();
    void setDownload(bool on, double progress);
    void fail(const QString& why);
    QString m_serie = QStringLiteral("…");
    bool m_aProcurar = false;
    bool m_downloading = false;
    double m_progress = -1;
    bool m_ligada = false;
    bool m_ocupada = false;
};

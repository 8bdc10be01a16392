/*
 * Reads the page's values from Gateway, Config, Brand and WinVpn, and runs its slow work as
 * coroutines on the UI thread. The invokable methods check a busy flag where one exists, then
 * start a matching "Now" coroutine and drop its task. Each coroutine holds a QPointer to the page
 * and tests it after a wait before touching members, since the page may be destroyed meanwhile.
 * Flags are raised before the first wait and lowered after it, with a signal each time, so the
 * page follows them and a second click is ignored.
 */
#include "screens/settings_screen.h"
#include "core/log.h"

#include "core/config.h"
#include "panel/gateway.h"
#include "platform.h"
#include "services/brand.h"
#include "shell/app_exit.h"
#include "shell/updater.h"
#include "vpn/win_vpn.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

SettingsScreenState::SettingsScreenState(QObject* parent) : ScreenState(parent), m_ligada(WinVpn::inUse()) {
    // AppExit::quit is looked up when the installer has started, not now, so it may be set after
    // this page is built; if it is empty, nothing is called.
    quit = [] {
        if (AppExit::quit) AppExit::quit();
    };
    requestSerial();
}

// The constructor drops the returned task; the coroutine runs on by itself and fills in the serial
// when the answer comes, replacing the "…" placeholder.
QCoro::Task<void> SettingsScreenState::requestSerial() {
    QPointer<SettingsScreenState> self(this);
    const QString serial = co_await Gateway::deviceSn();
    if (!self) co_return;
    m_serie = serial;
    emit serieChanged();
}

QString SettingsScreenState::conta() const {
    return Gateway::contaVisivel();
}

QString SettingsScreenState::versao() const {
    return Config::get().version;
}

QString SettingsScreenState::suporte() const {
    return Brand::suporte.value_or(QString());
}

bool SettingsScreenState::vpnAtivo() const {
    return Gateway::vpnAtivo;
}

QString SettingsScreenState::vpnTitle() const {
    return m_ligada ? QStringLiteral("VPN ligada") : QStringLiteral("VPN disponível");
}

// The order of the tests matters: a VPN not enabled by the panel gives the reseller text even if
// m_ligada is true, and only then does the tunnel state choose between the other two.
QString SettingsScreenState::vpnText() const {
    if (!vpnAtivo())
        return QStringLiteral("A VPN é ativada pelo teu revendedor no painel, pelo número de série deste PC. "
                              "Ainda não está ativa aqui.");
    if (m_ligada)
        return QStringLiteral("O teu tráfego está protegido pelo túnel ") + Brand::nameOrTeluma() + '.';
    return QStringLiteral("Ativada no painel. Liga para proteger este PC.");
}

void SettingsScreenState::copySerial() {
    QGuiApplication::clipboard()->setText(m_serie);
    emit message(kSerialCopied);
}

void SettingsScreenState::copySupport() {
    QGuiApplication::clipboard()->setText(suporte());
    emit message(kSupportCopied);
}

void SettingsScreenState::check() {
    if (!m_aProcurar) checkNow();
}

// Has no guard of its own, so a direct call starts a check even while another runs; check() is
// what prevents that.
QCoro::Task<void> SettingsScreenState::checkNow() {
    QPointer<SettingsScreenState> self(this);
    m_aProcurar = true;
    emit aProcurarChanged();
    const auto offer = co_await Gateway::checkUpdate();
    if (!self) co_return;
    m_aProcurar = false;
    emit aProcurarChanged();
    if (!offer) {
        emit message(kUpToDate);
        co_return;
    }
    emit updateOffered(offer->version, offer->notes, offer->url);
}

// Without any slash lastIndexOf gives -1, so mid(0) takes the whole text; "a/b/x.exe" gives
// "x.exe". The name has to pass Updater's test because it becomes part of a local path.
QString SettingsScreenState::fileNameFor(const QString& url) {
    const QString last = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    return Updater::installerNameAllowed(last) ? last : kFallbackName;
}

void SettingsScreenState::setDownload(bool on, double progress) {
    // Progress runs from -1 to 1, and qFuzzyCompare is unreliable near zero, so both sides are
    // shifted by 2 into 1 to 3. An unchanged state emits nothing, which spares the page repeated
    // updates.
    if (m_downloading == on && qFuzzyCompare(m_progress + 2, progress + 2)) return;
    m_downloading = on;
    m_progress = progress;
    emit downloadChanged();
}

void SettingsScreenState::fail(const QString& why) {
    qCWarning(lcSettings) << "manual update failed:" << why;
    emit message(QStringLiteral("Não foi possível atualizar (") + why + QStringLiteral(")."));
}

void SettingsScreenState::download(const QString& url) {
    if (!m_downloading) downloadNow(url);
}

// `url` is taken by value because the coroutine outlives the caller's string.
QCoro::Task<void> SettingsScreenState::downloadNow(QString url) {
    QPointer<SettingsScreenState> self(this);
    emit message(kDownloading);
    // Checked before any folder is made or request sent, so a refused address leaves nothing to
    // undo.
    if (!Updater::originAllowed(url)) {
        emit message(kRefused);
        co_return;
    }
    // A folder of our own, readable by us only: in the shared temporary folder a file of a
    // known name could be planted in advance (or be a link elsewhere) by someone else.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/teluma-update-XXXXXX"));
    if (!folder.isValid()) {
        fail(QStringLiteral("não foi possível criar a pasta temporária"));
        co_return;
    }
    // From here on the folder stays on disk unless drop() removes it, so each exit that does not
    // start the installer has to call drop().
    folder.setAutoRemove(false); // the installer runs from there after we are gone
    const QString target = folder.filePath(fileNameFor(url));
    // The data arrives under a ".part" name and gets its real name only once the fetch has
    // succeeded, so a partial file never carries the installer's name.
    const QString part = target + QStringLiteral(".part");
    setDownload(true, -1);
    // Named before the wait: temporaries inside a co_await expression are not safe with g++ 12.
    std::function<void(qint64, qint64)> progress = [self](qint64 bytes, qint64 total) {
        // The callback can fire after the page is gone, hence the test of `self`. With an unknown
        // total the value stays at -1; 5 bytes of 20 give 0.25.
        if (self && total > 0) self->setDownload(true, double(bytes) / double(total));
    };
    const QUrl address(url, QUrl::TolerantMode);
    const Updater::Fetched got = co_await Updater::fetch(address, part, false, progress);
    const auto drop = [&] { QDir(folder.path()).removeRecursively(); };
    // The folder is removed even when the page has gone, because nothing else would do it; only
    // locals are used here.
    if (!self) {
        drop();
        co_return;
    }
    // Done before the result is examined, so each failure below leaves the page ready for another
    // try.
    setDownload(false, -1);
    if (!got.ok()) {
        drop();
        // An empty error text means the server's status is the reason, shown for example as "HTTP
        // 404".
        fail(got.error.isEmpty() ? QStringLiteral("HTTP ") + QString::number(got.status) : got.error);
        co_return;
    }
    if (!QFile::rename(part, target)) {
        drop();
        fail(QStringLiteral("não foi possível gravar o ficheiro"));
        co_return;
    }
    switch (platform::startInstaller(QDir::toNativeSeparators(target).toStdString(), false)) {
    case platform::InstallerStart::Started:
        qCInfo(lcSettings) << "installer started; leaving";
        // The folder is kept on this path, as the installer is running from it.
        if (quit) quit();
        co_return;
    case platform::InstallerStart::Untrusted:
        drop();
#ifdef Q_OS_WIN
        fail(QStringLiteral("a assinatura do instalador não é válida"));
#else
        qCWarning(lcSettings)
            << "this system has no Authenticode signature check, so no installer is ever run here";
        fail(QStringLiteral("este sistema não verifica a assinatura do instalador"));
#endif
        co_return;
    // Leaves the switch for the shared clean-up and message below it.
    case platform::InstallerStart::Failed:
        break;
    }
    drop();
    fail(QStringLiteral("o instalador não arrancou"));
}

void SettingsScreenState::toggleVpn(bool on) {
    if (!m_ocupada) toggleVpnNow(on);
}

// m_ocupada stays true across the waits, so toggleVpn ignores further clicks until the tunnel call
// has finished.
QCoro::Task<void> SettingsScreenState::toggleVpnNow(bool on) {
    QPointer<SettingsScreenState> self(this);
    m_ocupada = true;
    emit vpnChanged();
    if (on) {
        const QString serial = co_await Gateway::deviceSn();
        const QString voucher = Gateway::vpnVoucher.value_or(QString());
        // `err` holds a value only on failure; its text goes into the reported event and to the
        // user.
        const auto err = co_await WinVpn::up(serial, voucher);
        if (!self) co_return;
        nlohmann::ordered_json data;
        data["ev"] = err ? "fail" : "up";
        data["msg"] = err.value_or(QString()).toStdString();
        Gateway::event(QStringLiteral("vpn"), data);
        if (err) emit message(*err);
    } else {
        co_await WinVpn::down();
        nlohmann::ordered_json data;
        data["ev"] = "down";
        Gateway::event(QStringLiteral("vpn"), data);
    }
    if (!self) co_return;
    // The state is read back from WinVpn instead of copied from `on`, so after a failed start the
    // switch shows what is really in use.
    m_ligada = WinVpn::inUse();
    m_ocupada = false;
    emit vpnChanged();
}

void SettingsScreenState::logout() {
    logoutNow();
}

QCoro::Task<void> SettingsScreenState::logoutNow() {
    QPointer<SettingsScreenState> self(this);
    // The tunnel is stopped first, while the page still exists; replaceAll below takes this page
    // away.
    co_await WinVpn::down();
    if (!self) co_return;
    // The token goes before the home screen does, so its farewell release has nothing to send:
    // the next account signs in on a free session.
    Gateway::setForcedLogout(true);
    if (navigator()) navigator()->replaceAll(QStringLiteral("LoginScreen"));
}

#include "shell/updater.h"
#include "core/log.h"

#include "core/config.h"
#include "core/rede.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <qcoro/qcoronetworkreply.h>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

Updater::Limits Updater::limits;

namespace {
bool s_silentRunning = false;

QString version() {
    return Config::get().version;
}

// A member as text: a string's content, any other value its JSON text, "" when missing.
QString textOf(const nlohmann::ordered_json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// A missing or non-numeric count reads as 0, which leaves a record without one all its attempts.
int attemptsOf(const nlohmann::ordered_json& o) {
    const auto it = o.find("tentativas");
    if (it == o.end() || !it->is_number()) return 0;
    return it->is_number_float() ? static_cast<int>(it->get<double>()) : it->get<int>();
}

// The recorded file, only when it is an installer directly inside the update folder: a record
// that points anywhere else (another folder, "..", a link out) names nothing we run or keep.
std::optional<QString> installerInFolder(const QString& recorded) {
    if (recorded.isEmpty()) return std::nullopt;
    const QFileInfo info(recorded);
    if (!info.isAbsolute() || !info.isFile()) return std::nullopt;
    // Both sides are made canonical, so a data folder that is itself reached through a link still
    // compares equal. The result is empty when the path does not exist.
    const QString real = info.canonicalFilePath();
    const QString folder = QFileInfo(Updater::_dir()).canonicalFilePath();
    if (real.isEmpty() || folder.isEmpty()) return std::nullopt;
    const QFileInfo realInfo(real);
    // For a folder /d/atualizacao, a recorded /d/atualizacao/../x.exe resolves to /d/x.exe, whose
    // parent /d differs, so it is refused. A file in a subfolder fails in the same way.
    if (realInfo.absolutePath() != folder || !Updater::installerNameAllowed(realInfo.fileName()))
        return std::nullopt;
    return real;
}

// The flush hands Qt's own buffer to the system and the second call makes the system write it to
// the disk; without the first, the last bytes could be missed.
bool syncToDisk(QFile& f) {
    if (!f.flush()) return false;
#ifdef Q_OS_WIN
    return ::_commit(f.handle()) == 0;
#else
    return ::fsync(f.handle()) == 0;
#endif
}

// Goes through UTF-16 so that accented folder names survive on Windows, where a narrow string
// would be read in the local code page.
std::filesystem::path fsPath(const QString& p) {
    return std::filesystem::path(p.toStdU16String());
}
} // namespace

QString Updater::_dir() {
    return statefile::path(QStringLiteral("atualizacao"));
}

QString Updater::_ficha() {
    return _dir() + QStringLiteral("/pronta.json");
}

bool Updater::installerNameAllowed(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+\\.exe$"));
    return pattern.match(name).hasMatch();
}

bool Updater::originAllowed(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return false;
    // An address with a user name hides its real host behind a trusted-looking one.
    if (!url.userInfo().isEmpty() || address.contains(QLatin1Char('@'))) return false;
    const QString host = url.host().toLower();
    const QString domain = Config::get().updateDomain.toLower();
    // Without a configured domain every address is refused; an empty one would otherwise leave
    // just "." as the suffix to match below.
    if (host.isEmpty() || domain.isEmpty()) return false;
    // The added dot keeps the match on a label boundary: for the domain x.test, a.x.test passes
    // and ax.test does not.
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

// The coroutine sleeps until the reply finishes while the readyRead handler below counts, checks
// and writes each chunk. The address and path are taken by value because the caller's own strings
// may be gone by the time it resumes.
QCoro::Task<Updater::Fetched> Updater::fetch(QUrl url, QString partPath, bool executablesOnly,
                                             std::function<void(qint64, qint64)> progress) {
    Fetched out;
    RedeImagens factory;
    // Let go of only after the event loop is back: this coroutine resumes inside the reply's
    // own finished signal, where deleting the reply (or the manager that owns it) is not safe.
    QNetworkAccessManager* nam = factory.create(nullptr);
    QNetworkRequest request(url);
    // A redirect could lead anywhere; the origin was checked for this address only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nam->get(request);

    QFile file(partPath);
    QByteArray head; // the first bytes, until it is known whether the body is an executable
    bool decided = false;
    bool discard = false;
    // Why the download was cut short on our side. After abort() the reply itself reports only a
    // cancelled operation, so the reason for the error text is kept here.
    enum class Stop { None, Deadline, TooBig, Write } stop = Stop::None;

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        stop = Stop::Deadline;
        reply->abort();
    });
    deadline.start(limits.downloadMs);

    const auto abortWith = [&](Stop why) {
        // The first reason wins; a later one is a consequence of stopping.
        if (stop == Stop::None) stop = why;
        reply->abort();
    };
    const auto writeOut = [&](const QByteArray& bytes) {
        if (discard || bytes.isEmpty()) return;
        // Opened at the first bytes worth keeping, so an error page or a discarded body creates no
        // file.
        if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return abortWith(Stop::Write);
        if (file.write(bytes) != bytes.size()) abortWith(Stop::Write);
    };
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray chunk = reply->readAll();
        if (stop != Stop::None) return;
        // Counted before the status is looked at, so the size cap also holds for the bodies of
        // error replies.
        out.bytes += chunk.size();
        if (out.bytes > limits.maxBytes) return abortWith(Stop::TooBig);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) return; // only a 200 body is an installer; the rest is dropped
        // A missing length reads as 0, which is passed to progress as -1. A declared length above
        // the cap ends the download at once instead of after maxBytes have arrived.
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > limits.maxBytes) return abortWith(Stop::TooBig);
        if (progress) progress(out.bytes, declared > 0 ? declared : -1);
        if (decided) return writeOut(chunk);
        head += chunk;
        // The first chunk may hold a single byte: "M" alone waits here, and the decision falls
        // when the next chunk brings the "Z". Both bytes are then written together from head.
        if (head.size() < 2) return;
        decided = true;
        out.executable = head.startsWith("MZ");
        // A discarded body is still received and counted, so the caller can tell a large wrong
        // file from a short reply.
        discard = executablesOnly && !out.executable;
        writeOut(head);
        head.clear();
    });

    co_await qCoro(reply).waitForFinished();
    deadline.stop();
    // The handler refers to locals of this coroutine, while the reply lives on until the event
    // loop deletes it.
    QObject::disconnect(reading);
    nam->deleteLater(); // takes the reply with it
    // A redirect that was not followed shows up here with its own 3xx status, which ok() does not
    // accept.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!decided && out.status == 200) {
        // A body of fewer than two bytes: too short for anything, kept only as it came.
        out.executable = false;
        if (!executablesOnly) writeOut(head);
    }
    switch (stop) {
    case Stop::Deadline:
        out.error = RedeImagens::timeoutText(limits.downloadMs);
        break;
    case Stop::TooBig:
        out.error = QStringLiteral("ficheiro demasiado grande");
        break;
    case Stop::Write:
        out.error = QStringLiteral("não foi possível gravar o ficheiro");
        break;
    case Stop::None:
        if (reply->error() != QNetworkReply::NoError && out.status == 0) out.error = reply->errorString();
        break;
    }
    // Synced before the caller renames the file, so that a power cut cannot leave the final name
    // on a file whose content never reached the disk.
    if (out.ok() && file.isOpen() && !syncToDisk(file))
        out.error = QStringLiteral("não foi possível gravar o ficheiro");
    file.close();
    co_return out;
}

// Parses without exceptions: a missing, damaged or non-object record gives nullopt, which callers
// treat as no download at all.
std::optional<nlohmann::ordered_json> Updater::_lerFicha() {
    const auto bytes = statefile::read(_ficha());
    if (!bytes) return std::nullopt;
    auto j =
        nlohmann::ordered_json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Judges the record afresh on each call, from the file on disk. It is more than a query: once the
// recorded version is the running one, it deletes the whole update folder, record included.
std::optional<QString> Updater::_prontaParaInstalar() {
    const auto ficha = _lerFicha();
    if (!ficha) return std::nullopt;
    const QString versao = textOf(*ficha, "versao");
    const QString ficheiro = textOf(*ficha, "ficheiro");
    const int n = attemptsOf(*ficha);
    if (versao == version()) {
        // This build is the one that was downloaded: the update is done.
        _limpar();
        return std::nullopt;
    }
    if (versao.isEmpty() || ficheiro.isEmpty() || n >= kMaxAttempts) return std::nullopt;
    const auto file = installerInFolder(ficheiro);
    if (!file || QFileInfo(*file).size() < kMinBytes) return std::nullopt;
    return file;
}

// May clear the update folder on the way, as _prontaParaInstalar does for an update already
// installed.
bool Updater::haAtualizacaoPorInstalar() {
    return _prontaParaInstalar().has_value();
}

void Updater::_contarTentativa() {
    auto ficha = _lerFicha();
    if (!ficha) return;
    // The count goes 0, 1, 2, 3 over three starts. The third one sends the giving-up event
    // although its installer is still about to be started; from then on _prontaParaInstalar
    // refuses the record, because 3 >= kMaxAttempts.
    const int n = attemptsOf(*ficha) + 1;
    (*ficha)["tentativas"] = n;
    statefile::write(_ficha(), QByteArray::fromStdString(ficha->dump()));
    if (n > kMaxAttempts - 1) {
        nlohmann::ordered_json data;
        data["versao"] = textOf(*ficha, "versao").toStdString();
        data["tentativas"] = n;
        Gateway::event(QStringLiteral("pc_update_desistiu"), data);
    }
}

QCoro::Task<bool> Updater::instalarAgora() {
    // Checked here again, so callers need not have asked haAtualizacaoPorInstalar first.
    const auto file = _prontaParaInstalar();
    if (!file) co_return false;
    // Counted before the start: an installer that never replaces us must not be retried forever.
    _contarTentativa();
    switch (platform::startInstaller(QDir::toNativeSeparators(*file).toStdString())) {
    case platform::InstallerStart::Started:
        qCInfo(lcUpdate) << "installer started:" << *file;
        co_return true;
    // A refused signature has used up an attempt too, so such a file is given up after
    // kMaxAttempts tries.
    case platform::InstallerStart::Untrusted:
#ifdef Q_OS_WIN
        qCWarning(lcUpdate) << "installer not started: its signature is not trusted:" << *file;
#else
        qCWarning(lcUpdate) << "installer not started: this system has no Authenticode signature"
                               " check, so no installer is ever run here:"
                            << *file;
#endif
        co_return false;
    case platform::InstallerStart::Failed:
        break;
    }
    qCWarning(lcUpdate) << "the installer could not be started:" << *file;
    co_return false;
}

QCoro::Task<void> Updater::aoSair() {
    if (_prontaParaInstalar()) co_await instalarAgora();
}

void Updater::limparAntigos(const QString& keep) {
    const QString kept = QFileInfo(keep).absoluteFilePath();
    QDirIterator it(_dir(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).absoluteFilePath() == kept) continue;
        if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && !QFile::remove(path)) return;
    }
}

void Updater::_limpar() {
    QDir dir(_dir());
    if (dir.exists()) dir.removeRecursively();
}

QCoro::Task<void> Updater::descarregarEmSilencio() {
    // One background download at a time: a second home screen (after a new sign-in) would
    // otherwise write the same partial file.
    if (s_silentRunning) co_return;
    s_silentRunning = true;
    struct Done {
        ~Done() { s_silentRunning = false; }
    } done;

    const auto offer = co_await Gateway::checkUpdate();
    if (!offer) co_return;
    const QString v = offer->version;
    const QString u = offer->url;
    if (v.isEmpty() || u.isEmpty() || v == version()) co_return;

    if (const auto ficha = _lerFicha(); ficha && textOf(*ficha, "versao") == v) {
        const auto file = installerInFolder(textOf(*ficha, "ficheiro"));
        if (file && QFileInfo(*file).size() > kMinBytes) co_return;
    }
    if (!originAllowed(u)) {
        qCWarning(lcUpdate) << "update refused: not an https address in the update domain";
        nlohmann::ordered_json data;
        data["url"] = u.toStdString();
        Gateway::event(QStringLiteral("pc_update_recusada"), data);
        co_return;
    }
    const QString name = QStringLiteral("Teluma-Setup-") + v + QStringLiteral(".exe");
    if (!installerNameAllowed(name)) {
        qCWarning(lcUpdate) << "update refused: the version is not fit for a file name";
        co_return;
    }
    if (!QDir().mkpath(_dir())) co_return;
    const QString target = _dir() + QLatin1Char('/') + name;
    const QString part = target + QStringLiteral(".part");
    // The folder exists only while it keeps a file: a refused download takes its partial file
    // and, when nothing else is kept there, the folder made for it.
    const auto dropPart = [&part] {
        QFile::remove(part);
        QDir().rmdir(_dir()); // only when empty
    };

    const QUrl address(u, QUrl::TolerantMode);
    const Fetched got = co_await fetch(address, part, true);
    if (!got.ok() || got.bytes < kMinBytes) {
        // Nothing usable arrived; what did is not left looking like a download in progress.
        dropPart();
        qCInfo(lcUpdate) << "update download ended without an installer:" << got.status << got.bytes
                         << got.error;
        co_return;
    }
    if (!got.executable) {
        dropPart();
        qCWarning(lcUpdate) << "update refused: the file is not a Windows executable";
        nlohmann::ordered_json data;
        data["versao"] = v.toStdString();
        Gateway::event(QStringLiteral("pc_update_corrompida"), data);
        co_return;
    }
    std::error_code ec;
    std::filesystem::rename(fsPath(part), fsPath(target), ec);
    if (ec) {
        dropPart();
        co_return;
    }
    limparAntigos(target);
    nlohmann::ordered_json ficha;
    ficha["versao"] = v.toStdString();
    ficha["ficheiro"] = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()).toStdString();
    ficha["tentativas"] = 0;
    if (!statefile::write(_ficha(), QByteArray::fromStdString(ficha.dump()))) co_return;
    qCInfo(lcUpdate) << "update" << v << "downloaded and ready";
    nlohmann::ordered_json data;
    data["versao"] = v.toStdString();
    Gateway::event(QStringLiteral("pc_update_descarregada"), data);
}

void Updater::reset() {
    limits = Limits{};
    s_silentRunning = false;
}

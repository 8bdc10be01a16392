#include "screens/home_screen.h"

#include "services/palco.h"

#include "panel/gateway.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <memory>

Q_LOGGING_CATEGORY(lcInicio, "teluma.inicio")

HomeScreenState::HomeScreenState(QObject* parent) : QObject(parent) {
    sair = [] { QCoreApplication::quit(); };
    agora = [] { return QDateTime::currentDateTime(); };
    m_batida.setTimerType(Qt::CoarseTimer);
    connect(&m_batida, &QTimer::timeout, this, [this] { _bater(); });
    m_conta = Gateway::contaVisivel();
    atualizarRelogio();
}

HomeScreenState::~HomeScreenState() {
    m_batida.stop();
    // Not awaited: the screen is gone, and the panel frees the session on its own when the
    // release is lost.
    Gateway::releaseSession();
}

void HomeScreenState::setNavegador(Navigator* n) {
    if (m_navegador == n) return;
    m_navegador = n;
    emit navegadorChanged();
}

void HomeScreenState::setPeriodoMs(int ms) {
    if (m_periodoMs == ms || ms <= 0) return;
    m_periodoMs = ms;
    if (m_batida.isActive()) m_batida.start(ms);
    emit periodoMsChanged();
}

QString HomeScreenState::_inicialConta(const QString& conta) {
    const QString t = conta.trimmed();
    if (t.isEmpty()) return QStringLiteral("•");
    return t.left(1).toUpper();
}

QString HomeScreenState::textoRelogio(const QDateTime& local) {
    static const char16_t* const dias[] = {u"Segunda", u"Terça",  u"Quarta", u"Quinta",
                                           u"Sexta",   u"Sábado", u"Domingo"};
    const int d = local.date().dayOfWeek(); // 1 = Monday
    if (d < 1 || d > 7) return QString();
    return QString::fromUtf16(dias[d - 1]) + QStringLiteral(" · ") +
           local.time().toString(QStringLiteral("HH:mm"));
}

void HomeScreenState::atualizarRelogio() {
    const QString t = textoRelogio(agora());
    if (t == m_relogio) return;
    m_relogio = t;
    emit relogioChanged();
}

void HomeScreenState::atualizarConta() {
    const QString c = Gateway::contaVisivel();
    if (c == m_conta) return;
    m_conta = c;
    emit contaChanged();
}

void HomeScreenState::_desligarPalco() {
    Palco::desligar();
    emit palcoDesligado();
}

void HomeScreenState::selecionar(int i) {
    if (i < 0 || i >= kSecoes) return;
    // Only one stream plays at a time: the live preview stops whenever another section is
    // chosen, even the one already shown. "Direto" itself never restarts it.
    if (i != 0) _desligarPalco();
    atualizarRelogio();
    if (m_secao == i) return;
    m_secao = i;
    emit secaoChanged();
}

void HomeScreenState::abrirPagina(const QString& pagina) {
    // The page is pushed only when the application carries it, so that the entry keeps
    // working the day the page is added to the module and does nothing until then.
    if (!Navigator::knows(pagina)) {
        qCInfo(lcInicio) << "page not available yet:" << pagina;
        return;
    }
    if (m_navegador) m_navegador->push(pagina);
}

void HomeScreenState::abrirDefinicoes() {
    abrirPagina(QStringLiteral("SettingsScreen"));
}

void HomeScreenState::abrirPesquisa() {
    abrirPagina(QStringLiteral("SearchScreen"));
}

void HomeScreenState::esperarPrimeiroFrame(QQuickWindow* janela) {
    if (!janela) {
        QTimer::singleShot(0, this, [this] { depoisDoPrimeiroFrame(); });
        return;
    }
    // frameSwapped comes from the render thread; the queued call brings it back here.
    auto ligacao = std::make_shared<QMetaObject::Connection>();
    *ligacao = connect(
        janela, &QQuickWindow::frameSwapped, this,
        [this, ligacao] {
            QObject::disconnect(*ligacao);
            depoisDoPrimeiroFrame();
        },
        Qt::QueuedConnection);
}

void HomeScreenState::depoisDoPrimeiroFrame() {
    // Updater::descarregarEmSilencio() and then the new-content prompt start here, neither
    // awaited, once those services exist.
}

void HomeScreenState::_iniciarSessao() {
    if (m_batida.isActive()) return; // once per screen
    _bater();
    m_batida.start(m_periodoMs);
}

void HomeScreenState::setDialogoAberto(bool aberto) {
    if (m_dialogoAberto == aberto) return;
    m_dialogoAberto = aberto;
    emit dialogoAbertoChanged();
}

QCoro::Task<void> HomeScreenState::renovarSessao() {
    QPointer<HomeScreenState> self(this);
    co_await Gateway::connect(true); // its answer does not matter here
    if (!self) co_return;
    atualizarConta();
}

QCoro::Task<void> HomeScreenState::_bater() {
    QPointer<HomeScreenState> self(this);
    m_contador += 1;
    if (m_contador >= kBatidasPorHello) {
        m_contador = 0;
        renovarSessao(); // runs beside this beat's heartbeat
    }
    emit contadorChanged(m_contador);

    const bool conflito = co_await Gateway::heartbeat();
    if (!self) co_return;
    // The timer keeps beating while the dialog is open; one dialog is enough.
    if (!conflito || m_dialogoAberto) co_return;
    qCInfo(lcInicio) << "the account is in use on another device";
    setDialogoAberto(true);
}

QCoro::Task<void> HomeScreenState::tomarSessao() {
    co_await Gateway::heartbeat(true); // its answer is not looked at
}

void HomeScreenState::responderTomada(bool usarAqui) {
    if (!m_dialogoAberto) return; // a second click on the closing dialog
    setDialogoAberto(false);
    if (usarAqui) {
        tomarSessao();
        return;
    }
    if (sair) sair();
}

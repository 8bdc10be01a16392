#include "screens/radio_section.h"
#include "core/log.h"

#include "panel/gateway.h"

QString RadioSectionState::count() const {
    return QString::number(m_stations.rowCount()) + QStringLiteral(" estações");
}

void RadioSectionState::launch() {
    if (!launchOnce()) return;
    start();
}

QCoro::Task<void> RadioSectionState::start() {
    QPointer<RadioSectionState> self(this);
    auto r = co_await Gateway::radio();
    if (!self) co_return;
    if (!r.isOk()) {
        qCWarning(lcRadio) << "stations not loaded:" << r.error;
        co_return;
    }
    m_stations.setItems(std::move(*r.value));
    m_loading = false;
    emit loadingChanged();
}

void RadioSectionState::play(int line) {
    const QList<XtItem>& all = m_stations.channels();
    if (line < 0 || line >= all.size() || !navigator()) return;
    const XtItem& s = all.at(line);
    if (s.url.isEmpty()) return;
    // Not live: the player resumes the station and keeps its position, as for any catalogue item.
    navigator()->pushPlayer(s.name, s.url, false, s.id, false,
                            QVariantMap{{QStringLiteral("channelName"), s.name},
                                        {QStringLiteral("art"), s.icon.value_or(QString())}});
}

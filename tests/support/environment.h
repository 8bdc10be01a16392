// What every start-up test needs: the panel simulator, the client pointed at it with a fixed
// machine id, and a fresh data directory and fresh services for each test.
#pragma once

#include "client.h"
#include "core/config.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"
#include "services/som.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

struct Environment {
    // The serial that the machine id below gives.
    static inline const QString kSerial = kTestSerial;

    PanelSim sim;
    QTemporaryDir tmp;

    // Once per test program.
    bool launch() {
        if (!tmp.isValid() || !sim.start()) return false;
        useSimulator(sim, tmp.path());
        return true;
    }

    // Before each test: no overrides or known devices, no local state, fresh services (the
    // panel address back to the simulator's included).
    [[nodiscard]] bool prepare() {
        if (!sim.reset()) return false;
        QDir(statefile::dataDir()).removeRecursively();
        if (writeMachineId(tmp.path()).isEmpty()) return false;
        resetAllServices();
        return true;
    }

    // Sends this test's panel requests to `base` instead; the next prepare() undoes it.
    void pointTo(const QString& base) {
        Config c = Config::get();
        c.panelUrl = base;
        Config::set(c);
    }

    // Replies to `path` come `ms` late, so a test can act while the request is out.
    bool delay(const QString& path, int ms) {
        return sim.override({{QStringLiteral("path"), path}, {QStringLiteral("delayMs"), ms}});
    }
    bool fail(const QString& path, int status) {
        return sim.override({{QStringLiteral("path"), path}, {QStringLiteral("status"), status}});
    }
    int requests(const QString& path) { return sim.requests(path).size(); }
    QString value(const QString& path, int i, const QString& key) {
        const QJsonObject r = sim.requests(path).at(i).toObject();
        QString v = QUrlQuery(r[QStringLiteral("query")].toString()).queryItemValue(key, QUrl::FullyDecoded);
        return v.replace(QLatin1Char('+'), QLatin1Char(' ')); // form encoding
    }

    // An address where nothing listens.
    static QString withNobody() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        const quint16 port = s.serverPort();
        s.close();
        return QStringLiteral("https://127.0.0.1:%1").arg(port);
    }
};

// What every start-up test needs: its own data directory (LOCALAPPDATA), a fixed machine id,
// the fake panel and a configuration that points at it.
#pragma once

#include "config.h"
#include "fake_panel.h"
#include "gateway.h"
#include "rede.h"

#include <memory>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

struct Ambiente {
    // The serial that the machine id below gives.
    static inline const QString kSerial = QStringLiteral("WIN-0123-4567-89AB");

    std::unique_ptr<QTemporaryDir> dir;
    FakePanel panel;

    // Call from init(): a fresh data directory, a panel with no devices, a fresh session.
    void preparar() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        qputenv("LOCALAPPDATA", dir->path().toLocal8Bit());
        QFile id(dir->filePath(QStringLiteral("machine-id")));
        QVERIFY(id.open(QIODevice::WriteOnly));
        id.write("0123456789abcdef0123456789abcdef\n");
        id.close();
        QVERIFY(panel.start());
        panel.reset();
        apontarPara(panel.baseUrl());
        Gateway::reset();
    }

    void apontarPara(const QString& base) {
        Config c = Config::fromEnvironment();
        c.panelUrl = base;
        c.caFile = panel.caFile();
        c.machineIdFile = dir->filePath(QStringLiteral("machine-id"));
        Config::set(c);
        RedeImagens::install();
    }

    // An address where nothing listens.
    static QString semNinguem() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        const quint16 port = s.serverPort();
        s.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }
};

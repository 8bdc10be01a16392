// A stand-in for the operator's panel for start-up and login tests: plain HTTP on loopback,
// answering hello, login and event the way the panel does, recording every request, and able
// to hold its replies so a test can act while a request is still out.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

class QTcpSocket;

class FakePanel : public QObject {
    Q_OBJECT
  public:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QByteArray body;
    };

    explicit FakePanel(QObject* parent = nullptr);

    bool start();
    QString baseUrl() const;
    QString caFile() const { return {}; } // plain HTTP: nothing to trust

    // Devices whose hello succeeds; a successful login adds its device.
    void addDevice(const QString& sn) { m_devices.insert(sn); }
    void setAccount(const QString& user, const QString& password);
    // Every hello answers this status with an empty object; 0 = the normal answers.
    void setHelloStatus(int status) { m_helloStatus = status; }
    // Replies to requests for `path` wait until release(); an empty path holds nothing.
    void setHold(const QString& path) { m_hold = path; }
    void release();
    int held() const { return m_pending.size(); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QString& path) const;
    void reset();

  signals:
    void requestArrived();

  private:
    struct Pending {
        QPointer<QTcpSocket> socket;
        QByteArray reply;
    };
    void onConnection();
    void onData(QTcpSocket* s);
    QByteArray answer(const Request& r);
    static void send(QTcpSocket* s, const QByteArray& reply);

    QTcpServer m_server;
    QSet<QString> m_devices;
    QString m_user = QStringLiteral("ana");
    QString m_password = QStringLiteral("segredo");
    int m_helloStatus = 0;
    QString m_hold;
    QList<Pending> m_pending;
    QList<Request> m_requests;
};

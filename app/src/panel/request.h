// PanelRequest: the one way a request to the panel is put together and sent. Every request names
// its path, its query (each value in the encoding the panel has always received for it), the
// headers it carries, its total deadline, its body cap, its method and its JSON body, so no call
// site builds addresses or headers of its own. Its route (the path, and the action on the proxy
// path) decides which connections carry it.
#pragma once

#include "core/rede.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class PanelRequest {
  public:
    // Which headers identify the request: the API key alone (before a session exists, and for
    // the sports results), or the key with the session's bearer token. Gateway turns it into
    // the headers (Gateway::panelGet, panelPost).
    enum class Auth { Key, Session };

    // `headers` identify the request; `queueLimitMs` bounds its wait inside this PC.
    static PanelRequest get(QString path, HttpHeaders headers, int timeoutMs, int queueLimitMs);
    static PanelRequest post(QString path, HttpHeaders headers, int timeoutMs, int queueLimitMs);

    // Query parameters, in the order added. `raw` writes the value as it is (serials, ids,
    // numbers and actions the panel defines); `form` encodes it as HTML forms do (user input and
    // free texts); `percent` escapes every reserved character ("+" and ":" included).
    PanelRequest& raw(const QString& name, const QString& value);
    PanelRequest& form(const QString& name, const QString& value);
    PanelRequest& percent(const QString& name, const QString& value);
    PanelRequest& maxBytes(qint64 bytes);
    // Adds the headers `sign` gives for the request's whole address, once it is complete.
    PanelRequest& signedBy(HttpHeaders (*sign)(const QString& address));
    // For what is on screen now: see HttpRequest::onScreen. `wantedBy` may be null.
    PanelRequest& onScreen(QObject* wantedBy);
    // The body, sent with Content-Type: application/json.
    PanelRequest& json(QByteArray body);

    // The panel address with the encoded query, as sent.
    QByteArray address() const;
    HttpRequest build() const;
    QCoro::Task<HttpResponse> send() const { return RedeImagens::send(build()); }

  private:
    PanelRequest(QByteArray method, QString path, HttpHeaders headers, int timeoutMs, int queueLimitMs);
    PanelRequest& add(const QString& name, QByteArray encoded);

    QByteArray m_method;
    QString m_path;
    QByteArray m_query;  // "name=value&…", already encoded
    QByteArray m_action; // the `action` value, which with the path makes the route
    HttpHeaders m_headers;
    int m_timeoutMs;
    int m_queueLimitMs;
    qint64 m_maxBytes = HttpRequest{}.maxBytes;
    bool m_onScreen = false;
    QPointer<QObject> m_wantedBy;
    HttpHeaders (*m_sign)(const QString& address) = nullptr;
    std::optional<QByteArray> m_json;
};

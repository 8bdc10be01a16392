/*
 * Gathers the parts of a panel request through chained setters and assembles them only in build(),
 * which send() calls. The three query setters differ just in how they encode the value; add() then
 * joins the pairs in call order and notes the action. Signing and routing wait for build(), since
 * both depend on the finished query.
 */
#include "panel/request.h"

#include "core/config.h"

#include <QUrl>
#include <utility>

PanelRequest::PanelRequest(QByteArray method, QString path, HttpHeaders headers, int timeoutMs,
                           int queueLimitMs)
    : m_method(std::move(method)), m_path(std::move(path)), m_headers(std::move(headers)),
      m_timeoutMs(timeoutMs), m_queueLimitMs(queueLimitMs) {}

PanelRequest PanelRequest::get(QString path, HttpHeaders headers, int timeoutMs, int queueLimitMs) {
    return PanelRequest("GET", std::move(path), std::move(headers), timeoutMs, queueLimitMs);
}

PanelRequest PanelRequest::post(QString path, HttpHeaders headers, int timeoutMs, int queueLimitMs) {
    return PanelRequest("POST", std::move(path), std::move(headers), timeoutMs, queueLimitMs);
}

// The name goes in unescaped, so it must already be fit for a URL. A repeated name is appended
// again, not replaced.
PanelRequest& PanelRequest::add(const QString& name, QByteArray encoded) {
    // The proxy path hands each action to a different handler behind the panel: every action
    // is a route of its own, so that one slow action never holds another's connections.
    if (name == QLatin1String("action")) m_action = encoded;
    // The separator goes before every pair but the first: action=get_series_info, then
    // series_id=7, gives "action=get_series_info&series_id=7".
    if (!m_query.isEmpty()) m_query += '&';
    m_query += name.toUtf8() + '=' + encoded;
    return *this;
}

PanelRequest& PanelRequest::raw(const QString& name, const QString& value) {
    return add(name, value.toUtf8());
}

PanelRequest& PanelRequest::form(const QString& name, const QString& value) {
    return add(name, formEncode(value));
}

PanelRequest& PanelRequest::percent(const QString& name, const QString& value) {
    return add(name, QUrl::toPercentEncoding(value));
}

PanelRequest& PanelRequest::signedBy(HttpHeaders (*sign)(const QString& address)) {
    m_sign = sign;
    return *this;
}

PanelRequest& PanelRequest::maxBytes(qint64 bytes) {
    m_maxBytes = bytes;
    return *this;
}

PanelRequest& PanelRequest::json(QByteArray body) {
    m_json = std::move(body);
    return *this;
}

QByteArray PanelRequest::address() const {
    QByteArray out = Config::get().panelUrl.toUtf8() + m_path.toUtf8();
    if (!m_query.isEmpty()) out += '?' + m_query;
    return out;
}

PanelRequest& PanelRequest::onScreen(QObject* wantedBy) {
    m_onScreen = true;
    // Held as a QPointer, so it turns null if the object dies first; the separate flag still marks
    // the request as on screen.
    m_wantedBy = wantedBy;
    return *this;
}

HttpRequest PanelRequest::build() const {
    HttpRequest req;
    req.method = m_method;
    const QByteArray encoded = address();
    // Tolerant parsing keeps the bytes as written: escapes stay escapes, raw values stay raw.
    req.url = QUrl::fromEncoded(encoded);
    req.headers = m_headers;
    // Signs the same bytes the URL was parsed from, query included, and adds to the identifying
    // headers without replacing them.
    if (m_sign) req.headers += m_sign(QString::fromUtf8(encoded));
    // Tests whether json() was called, not whether the body has content: without that call no
    // Content-Type is added.
    if (m_json) {
        req.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        req.body = *m_json;
    }
    req.route = m_path.toUtf8();
    // Gives for example "/api/v1/xt?action=get_series"; other parameters stay out, so requests
    // differing only in an id share a route.
    if (!m_action.isEmpty()) req.route += "?action=" + m_action;
    req.timeoutMs = m_timeoutMs;
    req.queueLimitMs = m_queueLimitMs;
    req.maxBytes = m_maxBytes;
    req.onScreen = m_onScreen;
    req.wantedBy = m_wantedBy;
    return req;
}

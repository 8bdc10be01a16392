// ContentNotifications: tells the user about movies and series added to the catalogue since
// they last looked. The newest additions come from the catalogue's "added" times; `notif.json`
// remembers up to when they were seen (the bell) and up to when they were announced (the
// desktop notification and the dialog after the home screen's first frame). It lives beside
// the entry sequence, which loads it, as it asks the panel for the catalogues.
#pragma once

#include "model/xt_decode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

class ContentNotifications {
  public:
    static constexpr int kMaxFresh = 60;
    // On a first run the additions of the last seven days count as new.
    static constexpr qint64 kFirstRunWindow = 604800;
    // How far past now an addition's date may lie (clocks differ) before it counts as wrong.
    static constexpr qint64 kFutureSlack = 86400;

    static qint64 _lastSeen;
    static qint64 _lastAnnounced;
    static QList<XtItem> _fresh;
    static bool loaded;

    // Reads notif.json (a missing or broken one starts over as a first run). Never fails.
    static QCoro::Task<void> init();
    // Asks for every movie and series and keeps the newest unseen additions. Never fails; a
    // failed catalogue counts as empty.
    static QCoro::Task<void> refresh();
    static QList<XtItem> porAnunciar();
    static void markAnnounced();
    static void markSeen();
    static int count() { return int(_fresh.size()); }
    static QList<XtItem> items() { return _fresh; }

    // "Chegou 1 novidade" or "Chegaram N novidades".
    static QString title(int count);
    // The desktop notification: on Windows the toast through PowerShell; elsewhere a
    // freedesktop notification over the session bus. Never fails; nothing for count <= 0.
    static QCoro::Task<void> toastWindows(int count, QString body);
    static QString esc(const QString& text);
    static qint64 _now();
    static void _save();
    static QString _file();

    // The clock; tests replace it.
    static std::function<qint64()> clock;
    static void reset(); // tests
};

// Singleton `ContentNotifications` in QML: the bell's count and the sheet's items.
class ContentNotificationsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ContentNotifications)
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  public:
    explicit ContentNotificationsQml(QObject* parent = nullptr);
    ~ContentNotificationsQml() override;
    int count() const { return ContentNotifications::count(); }
    bool loaded() const { return ContentNotifications::loaded; }
    // The fresh items as maps, in order.
    Q_INVOKABLE QVariantList items() const;
    Q_INVOKABLE void markSeen() { ContentNotifications::markSeen(); }
    Q_INVOKABLE void refresh() { ContentNotifications::refresh(); }
    // Tells every QML face that the fresh items changed.
    static void notifyAll();

  signals:
    void changed();
};

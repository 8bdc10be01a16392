// The detail page of one movie or series: its details and, for a series, its seasons, fetched
// once when the page opens; the texts the page shows, made here so they are tested without
// drawing; playing a movie or an episode through the full-page player (which resumes it by the
// item's id); and the trailer and movie-database links, opened only when the whole address is
// one of the two page forms we build.
#pragma once

#include "model/vod_info.h"
#include "model/xt_decode.h"
#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class DetailScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The catalogue item as QML's item map (kind, id, name, icon, url); set once, before launch().
    Q_PROPERTY(QVariantMap item READ itemQml WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool isSeries READ _isSeries NOTIFY itemChanged)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY infoChanged)
    // The poster: the details' cover when there is one, else the item's picture; "" for none.
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY infoChanged)
    // The picture behind the page and how it is drawn: the backdrop (light blur), else the
    // poster (heavy blur); "" for none.
    Q_PROPERTY(QString backgroundUrl READ backgroundUrl NOTIFY infoChanged)
    Q_PROPERTY(bool backgroundIsBackdrop READ backgroundIsBackdrop NOTIFY infoChanged)
    Q_PROPERTY(QString metaText READ metaText NOTIFY infoChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY infoChanged) // "7.5", or "" for no star
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY infoChanged)
    // The label–value lines: maps {label, value}, in the order shown.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY infoChanged)
    // The link buttons: maps {label, iconName, address}; then the technical tags.
    Q_PROPERTY(QVariantList links READ links NOTIFY infoChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY infoChanged)
    // The seasons: maps {nome, ficha, heading, episodes: [{title, number, meta, plot, image}]}.
    Q_PROPERTY(QVariantList seasons READ seasonsQml NOTIFY seasonsChanged)

  public:
    // The two outside pages a detail links to; `openLink` opens nothing else.
    static inline const QString kTrailerPrefix = QStringLiteral("https://www.youtube.com/watch?v=");
    static inline const QString kMovieDbPrefix = QStringLiteral("https://www.themoviedb.org/movie/");
    // Hands an approved address to the desktop's browser. Tests replace it.
    static std::function<void(const QUrl&)> urlOpener;

    explicit DetailScreenState(QObject* parent = nullptr);

    QVariantMap itemQml() const;
    void setItem(const QVariantMap& m);
    const XtItem& item() const { return m_item; }
    bool _isSeries() const { return m_item.kind == QLatin1String("series"); }
    bool hasInfo() const { return m_info.has_value(); }
    const std::optional<VodInfo>& info() const { return m_info; }
    const QList<XtTemporada>& seasons() const { return m_seasons; }

    QString posterUrl() const;
    QString backgroundUrl() const;
    bool backgroundIsBackdrop() const { return m_info && !m_info->backdrop.isEmpty(); }
    QString metaText() const;
    QString ratingText() const;
    QString synopsis() const;
    QVariantList lines() const;
    QVariantList links() const;
    QStringList tags() const;
    QVariantList seasonsQml() const;

    // Once, when the page is built: the details (and for a series the seasons, in parallel).
    Q_INVOKABLE void launch();
    QCoro::Task<void> _loadInfo();
    QCoro::Task<void> _loadSeasons();

    // "Ver filme", and an episode card (season and episode by position).
    Q_INVOKABLE void play();
    Q_INVOKABLE void playEpisode(int season, int episode);
    void _play(const QString& title, const QString& address, const QString& id);
    // A link button: opens the address only when it is one of the two page forms.
    Q_INVOKABLE bool openLink(const QString& address);
    static bool allowed(const QString& address);

    // Texts, public for their tests.
    static QString dataPt(const QString& date);     // 2021-03-05 → 5 de março de 2021
    static QString lingua(const QString& code);     // por → Português; unknown codes in capitals
    static QString ratingOf(const QString& rating); // one decimal, or "" when not above 0
    static QString seasonHeading(const XtTemporada& s);
    static QString episodeMeta(const XtEpisode& e);

  signals:
    void itemChanged();
    void infoChanged();
    void seasonsChanged();

  private:
    XtItem m_item;
    std::optional<VodInfo> m_info;
    QList<XtTemporada> m_seasons;
};

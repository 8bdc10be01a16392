// The "Filmes" and "Séries" sections: one catalogue kind each, as a grid of posters narrowed by
// category, sorted and filtered by name. Both are built with the home screen and keep their
// category, sort, filter and list while other sections (or a detail page) are shown.
//
// A whole catalogue can hold two hundred thousand entries, so the section keeps it as one
// compact XtCatalogue and shows a permutation of row numbers; sorting, filtering and the
// lower-case names they read are computed on a worker, and only the finished row list is
// handed to the view.
#pragma once

#include "model/posters.h"
#include "model/xt_decode.h"
#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

// The grid's rows: entries of the section's catalogue in the order shown.
class PosterGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
  public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, IconRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::shared_ptr<const XtCatalogue> catalogue, std::vector<quint32> rows);
    const std::shared_ptr<const XtCatalogue>& catalogue() const { return m_catalogue; }
    const std::vector<quint32>& rows() const { return m_rows; }
    // The item shown in `row`, as QML's item map; empty for a row that does not exist.
    Q_INVOKABLE QVariantMap itemAt(int row) const;
    std::optional<XtItem> item(int row) const;

  private:
    std::shared_ptr<const XtCatalogue> m_catalogue;
    std::vector<quint32> m_rows;
};

class PosterSectionState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // The chips: maps {id, name}, "Todos" (id "*") first.
    Q_PROPERTY(QVariantList categories READ categoriesQml NOTIFY categoriesChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString sortMode READ sortMode NOTIFY sortModeChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortModeChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(PosterGridModel* grid READ grid CONSTANT)

  public:
    explicit PosterSectionState(QObject* parent = nullptr);
    ~PosterSectionState() override;

    QString kind() const { return m_kind; }
    void setKind(const QString& k);
    const QList<XtCat>& categories() const { return m_categories; }
    QVariantList categoriesQml() const;
    QString category() const { return m_category; }
    QString sortMode() const { return m_sortMode; }
    QString sortLabel() const { return posters::sortLabel(m_sortMode); }
    QString filter() const { return m_filter; }
    void setFilter(const QString& f);
    bool loading() const { return m_loading; }
    PosterGridModel* grid() { return &m_grid; }

    // Once, when the section is built: the categories, then the first load.
    Q_INVOKABLE void launch() { start(); }
    QCoro::Task<void> start();
    QCoro::Task<void> load();
    // A chip: selects the category and loads it, also when it was already selected.
    Q_INVOKABLE void chooseCategory(const QString& id);
    // A sort entry ("novos", "nome", "antigos"): sorts what is loaded; nothing is fetched.
    Q_INVOKABLE void chooseSort(const QString& mode);
    // A poster: pushes its detail page.
    Q_INVOKABLE void open(int row);
    void _open(const XtItem& item);

  signals:
    void kindChanged();
    void categoriesChanged();
    void categoryChanged();
    void sortModeChanged();
    void filterChanged();
    void loadingChanged();
    // The shown rows were replaced (after a load, a sort or a filter change).
    void arranged();

  private:
    // Sorts (when `resort`) and filters on a worker, then shows the result if nothing newer
    // was asked for meanwhile.
    QCoro::Task<void> arrange(bool resort);
    void setLoading(bool v);

    QString m_kind = QStringLiteral("movie");
    QList<XtCat> m_categories;
    QString m_category = QStringLiteral("*");
    QString m_sortMode = QStringLiteral("novos");
    QString m_filter;
    bool m_loading = true;
    bool m_loadPending = true; // from a load's start until its list arrived

    std::shared_ptr<const XtCatalogue> m_catalogue;
    std::shared_ptr<const posters::LowerNames> m_lower;
    std::vector<quint32> m_order; // the whole catalogue in the current sort order
    quint64 m_loadGeneration = 0;
    quint64 m_arrangeGeneration = 0;
    PosterGridModel m_grid;
};

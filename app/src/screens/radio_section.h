// The "Rádio" section: the stations of the live catalogue's radio categories as a grid of
// tiles, loaded once with the home screen; a tile plays its station in the full-page player,
// which, the station not being live, resumes and saves its position under the station's id.
#pragma once

#include "screens/channel_list.h"
#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class RadioSectionState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChannelListModel* stations READ stations CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // "12 estações" ("0 estações" while loading).
    Q_PROPERTY(QString count READ count NOTIFY loadingChanged)

  public:
    using ScreenState::ScreenState;
    ChannelListModel* stations() { return &m_stations; }
    bool loading() const { return m_loading; }
    QString count() const;

    // Once, when the section is built. When the live categories cannot be had the indicator
    // stays for the life of the home screen.
    Q_INVOKABLE void launch();
    QCoro::Task<void> start();
    // A tile: the station plays when it has an address.
    Q_INVOKABLE void play(int line);

  signals:
    void loadingChanged();

  private:
    ChannelListModel m_stations;
    bool m_loading = true;
};

// One Teluma per user. The program that runs listens on a local socket private to the user
// (a named pipe on Windows); a second start finds it there, asks it to come to the front and
// ends, before it builds any window. A socket left behind by a program that crashed answers
// nobody and is taken over.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // True when this process is the one to run (it listens from now on); false when a running
    // one answered and was asked to come to the front, and this process should end.
    bool claim();

    // The meeting point: derived from the data directory, so each user (and each test with a
    // data directory of its own) has its own; in XDG_RUNTIME_DIR when there is one (a folder
    // only its user can enter).
    static QString serverName();

  signals:
    // A second start asked for this window.
    void raiseRequested();

  private:
    static bool askRunningToRaise(const QString& name);
    void answer();

    QLocalServer m_server;
};

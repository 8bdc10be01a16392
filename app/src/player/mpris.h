// The desktop's media controls and the keyboard's media keys (Linux): the MPRIS 2 service
// `org.mpris.MediaPlayer2.teluma` on the session bus, driving the player the user sees (the
// full page, else the stage's preview) and announcing what it plays.
//
// Player screens attach when they start and detach when they close, on every platform; only
// Linux has a bus to announce them on (Windows' media overlay is another interface), so there
// the calls do nothing.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class PlayerScreenState;

namespace mpris {

#ifndef Q_OS_WIN
// The service's bus name and object, and the desktop entry it names (the package's).
inline constexpr char kService[] = "org.mpris.MediaPlayer2.teluma";
inline constexpr char kPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kDesktopEntry[] = "pt.teluma.Teluma";

// Claims the bus name on the bus the session announces; never starts a bus (see
// sessionbus::connection). `raise` brings the main window to the front. False when there is no
// bus or the name could not be had.
bool start(std::function<void()> raise);
// Leaves the bus (tests; the process's end does it otherwise).
void stop();

// A player screen starting (once) and closing. The one shown to the user is the newest full
// page, else the newest inline one.
void attach(PlayerScreenState* screen);
void detach(PlayerScreenState* screen);
PlayerScreenState* controlled();

// Pictures (channel logos, posters) the desktop may show, kept as plain files: the desktop is
// only ever handed a file of ours, never a remote address it would fetch itself. The folder is
// $XDG_CACHE_HOME/Teluma/art; `cachedArt` is the file:// address of `remote`'s picture, or empty
// when it is not there (yet).
QString artFolder();
QString cachedArt(const QString& remote);
inline constexpr qint64 kArtMaxBytes = 2 * 1024 * 1024;
inline constexpr int kArtKept = 64; // the newest pictures kept in the folder
#else
inline void attach(PlayerScreenState*) {}
inline void detach(PlayerScreenState*) {}
#endif

} // namespace mpris

// Every process-wide service back to the state of a freshly started process, so a test starts
// from the same place whatever ran before it in the same program.
#pragma once

#include "core/config.h"
#include "core/rede.h"
#include "panel/gateway.h"
#include "player/keep_awake.h"
#include "player/player_screen.h"
#include "player/stream_slot.h"
#include "services/brand.h"
#include "services/brand_qml.h"
#include "services/favorites.h"
#include "services/palco.h"
#include "services/som.h"
#include "services/theme.h"
#include "services/track_language.h"
#include "services/user_presence.h"
#include "services/win_titulo.h"
#include "shell/app_exit.h"
#include "shell/boot.h"
#include "shell/notifications.h"
#include "shell/updater.h"
#include "vpn/win_vpn.h"

// Resets the session, the tunnel manager (its watchdog and deadlines; no program is stopped), the
// brand and accent (QML bindings told), favourites, the last channel and the volume in memory,
// the stage's stop hook, the window title's timer and the player's resume period. The
// configuration goes back to what a process started in this environment would read, so a
// test's own Config::set() lasts until the next reset while useSimulator() (which works
// through the environment) stays in force.
//
// Left alone: files in the data directory (a test clears them itself when it needs to), and
// MpvPlayer::extraOptions, which a test program sets once for all its cases (no sound device here).
inline void resetAllServices() {
    WinVpn::reset();
    BootState::dropAhead(); // before Gateway's reset: a hello sent ahead belongs to the last test
    Gateway::reset();
    Brand::reset();
    Fx::reset();
    BrandQml::notifyAll();
    Favorites::reset();
    UltimoCanal::reset();
    Som::reset();
    TrackLanguage::reset();
    Palco::reset();
    WinTitulo::reset();
    AppExit::reset();
    Updater::reset();
    ContentNotifications::reset();
    UserPresence::reset();
    KeepAwake::reset();
    PlayerScreenState::resumePeriodMs = PlayerScreenState::kResumeMs;
    PlayerScreenState::digitWaitMs = PlayerScreenState::kDigitWaitMs;
    PlayerScreenState::infoBarPeriodMs = PlayerScreenState::kInfoBarMs;
    StreamSlot::forgetLags();

    const QString caBefore = Config::get().caFile;
    Config::set(Config::fromEnvironment());
    // Reading the system's CAs again for every test would be slow; the trust only needs
    // rebuilding when the extra CA changed.
    if (Config::get().caFile != caBefore) RedeImagens::install();
}

// The logging categories of the whole client, one per area, declared in one place so that every
// name is English and unique, and QT_LOGGING_RULES can address each area ("teluma.player.info=true").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEntry)         // teluma.entry: the entry sequence
Q_DECLARE_LOGGING_CATEGORY(lcExit)          // teluma.exit
Q_DECLARE_LOGGING_CATEGORY(lcNavigator)     // teluma.navigator
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)        // teluma.update: the self-updater
Q_DECLARE_LOGGING_CATEGORY(lcNotifications) // teluma.notifications: the new-content check
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)       // teluma.network: every HTTP request
Q_DECLARE_LOGGING_CATEGORY(lcGateway)       // teluma.gateway: the panel's answers
Q_DECLARE_LOGGING_CATEGORY(lcVpn)           // teluma.vpn: the tunnel
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)        // teluma.player: libmpv and the video
Q_DECLARE_LOGGING_CATEGORY(lcHome)          // teluma.home: the home shell and its session
Q_DECLARE_LOGGING_CATEGORY(lcLive)          // teluma.live: the live section and its stage
Q_DECLARE_LOGGING_CATEGORY(lcGuide)         // teluma.guide
Q_DECLARE_LOGGING_CATEGORY(lcSearch)        // teluma.search
Q_DECLARE_LOGGING_CATEGORY(lcSports)        // teluma.sports
Q_DECLARE_LOGGING_CATEGORY(lcRadio)         // teluma.radio
Q_DECLARE_LOGGING_CATEGORY(lcSettings)      // teluma.settings
Q_DECLARE_LOGGING_CATEGORY(lcInstance)      // teluma.instance: one program per user

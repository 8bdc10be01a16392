pragma Singleton
import QtQuick
import Teluma

// The look every view is drawn with: the neutral colours of the dark theme by role, the accent
// tint, the type sizes, radii, spacing and fade time that recur. The accent itself and the
// colours derived from it stay on Fx; the fixed theme colours Fx exposes come through here.
QtObject {
    // ---- Accent ----

    // The accent at `opacity` (0..1). Fx.accent is read inside the call, so a binding that uses
    // the tint follows a new brand accent (Fx.brilho() returns a value no binding can follow).
    function tint(opacity) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, opacity)
    }

    // ---- Window ----

    // The smallest window in which every screen is whole: below it the rail loses
    // "Definições" and the stage's channel block covers the whole preview.
    readonly property int windowMinWidth: 1024
    readonly property int windowMinHeight: 640

    // ---- Surfaces ----

    readonly property color background: Fx.background           // the window and every page
    readonly property color surface: Fx.surface         // the login card, match cards
    readonly property color surfaceDialog: "#2B2B2B"       // dialogs
    readonly property color card: "#161618"                // channel rows at rest, next programmes
    readonly property color cardHover: "#232326"           // a channel row under the pointer
    readonly property color cardSelectedEnd: "#2A2A2E"     // far end of the selected row's gradient
    readonly property color stageTop: "#1C1C22"            // the stage panel's gradient, top
    readonly property color stageBottom: "#0C0C0F"         // the stage panel's gradient, bottom
    readonly property color logoBox: "#0B0B0D"             // behind a channel's logo
    readonly property color videoBackground: "black"       // behind the video and the player bar
    readonly property color posterBox: "#2A2A2A"           // behind a poster, and a poster without picture
    readonly property color detailPage: "#202020"          // the detail page under its picture
    readonly property color episodeCard: "#2C2C2C"         // an episode card and an idle season tab
    readonly property color episodeCardHover: "#383838"    // the same under the pointer
    readonly property color thumbnailBox: "#1C1C1C"        // behind an episode's picture
    readonly property color guidePanel: "#272727"          // the guide's channel panel
    readonly property color programmeRow: "#2C2C2C"        // a programme of the guide at rest
    readonly property color resultCard: "#242426"          // a search result, a radio tile at rest
    readonly property color resultCardHover: "#323236"     // the same under the pointer
    readonly property color messageBar: "#323232"          // the message bar at the window's foot
    readonly property color sheet: "#1E1E1E"               // a sheet rising from the window's foot

    // ---- Text and icons ----

    readonly property color text: Fx.text                 // titles, names, primary labels
    readonly property color textUpcoming: "#D8D8D8"        // a next programme's title
    readonly property color textStage: "#D0D0D0"           // the stage's channel name and times
    readonly property color textDialog: "#C8C8C8"          // a dialog's message
    readonly property color textSubtitle: "#C5C5C5"        // the line under a screen's title
    readonly property color textDescription: "#C4C4C4"     // the stage's programme description
    readonly property color textIdle: "#B4B4B4"            // unselected chips and rail entries, the clock
    readonly property color textDetail: "#A8A8A8"          // programme info, match time, quality badge
    readonly property color textSecondary: "#9E9E9E"       // counts, field labels and icons, notices
    readonly property color textMuted: "#8A8A8A"           // hints, notes, the serial, idle icons
    readonly property color textCompetition: "#858585"     // a match's competition
    readonly property color iconNotice: "#707070"          // the large icon of a notice
    readonly property color iconIdle: "#6E6E6E"            // a row's play ring at rest, the logo stand-in
    readonly property color iconDisabled: "#5A5A5A"        // an icon button that cannot be used now

    // ---- States ----

    readonly property color live: "#FF5B6E"                // the live dot and "AO VIVO"
    readonly property color error: live                    // the login screen's error box
    readonly property color errorFill: Qt.rgba(error.r, error.g, error.b, 0.10)
    readonly property color errorBorder: Qt.rgba(error.r, error.g, error.b, 0.25)
    readonly property color bootError: "#FF6B6B"           // the boot screen's failure message
    readonly property color favorite: "#E9C46A"           // the star of a favourite

    // ---- Lines and fills: white at a low opacity over the dark surfaces ----

    readonly property color hairline: Qt.rgba(1, 1, 1, 0.08)   // dividers, card and dialog borders
    readonly property color borderSoft: Qt.rgba(1, 1, 1, 0.10) // the search box, the account pill, a hovered row
    readonly property color border: Qt.rgba(1, 1, 1, 0.14)     // outlined buttons and chips
    readonly property color fillFaint: Qt.rgba(1, 1, 1, 0.03)  // fields, the top bar's boxes, a hovered rail entry
    readonly property color fillSoft: Qt.rgba(1, 1, 1, 0.06)   // outlined buttons, hovered flat buttons
    readonly property color fillStrong: Qt.rgba(1, 1, 1, 0.12) // pressed flat buttons, hovered round buttons
    readonly property color fillPressed: Qt.rgba(1, 1, 1, 0.22) // a round button held down
    // No fill: white at no opacity, so a colour fade from or to it does not pass through grey.
    readonly property color clear: Qt.rgba(1, 1, 1, 0)
    readonly property color playerTrack: Qt.rgba(1, 1, 1, 0.25) // the player's seek and volume tracks
    readonly property color overVideo: Qt.rgba(0, 0, 0, 0.6)     // controls laid over the video
    readonly property color overVideoPanel: Qt.rgba(0.05, 0.05, 0.06, 0.88) // the info bar and channel list over the video

    // ---- Type sizes (px) ----

    readonly property int fontMicro: 10                    // the tiny badges of rows ("AO VIVO", "Replay")
    readonly property int fontCaption: 11                  // rail labels, small badges
    readonly property int fontSmall: 12                    // programme lines, competition, channels
    readonly property int fontNote: 13                     // notes, times, next programmes
    readonly property int fontBody: 14                     // body text, chips, small buttons
    readonly property int fontLarge: 15                    // fields, names, large buttons
    readonly property int fontEmphasis: 16                 // the player's message under its icon
    readonly property int fontBar: 18                      // a sheet's and the player bar's title
    readonly property int fontNotice: 19                   // a notice's title, a season's heading
    readonly property int fontHeading: 20                  // a dialog's or a screen's title
    readonly property int fontFigure: 22                   // an episode's number, the player's station
    readonly property int fontDetail: 30                   // a film's or series' name on its page
    readonly property int fontStage: 34                    // the staged channel's programme
    readonly property int fontTitle: 28                    // a section's title
    readonly property int fontZapName: 26                  // the channel's name on the info bar over the picture
    readonly property int fontZapDigits: 72                // the channel number being typed over the picture

    // ---- Radii (px) ----

    readonly property real radiusTrack: 2                  // a thin progress track
    readonly property real radiusBadge: 6                  // the "AGORA" badge of a programme
    readonly property real radiusThumb: 7                  // a search result's small poster
    readonly property real radiusSmall: 8                  // an episode's picture, the message bar
    readonly property real radiusLogo: 9                   // a channel logo's box
    readonly property real radiusControl: 10               // filled buttons, fields, notice boxes
    readonly property real radiusButton: 12                // outlined buttons, the search box
    readonly property real radiusTile: 12                  // posters, episode cards, programme rows, results
    readonly property real radiusTileLarge: 13             // a radio tile
    readonly property real radiusCard: 14                  // cards, channel rows, rail entries
    readonly property real radiusPanel: 16                 // the guide's channel panel
    readonly property real radiusDialog: 18                // dialogs, sheets, the login card
    readonly property real radiusStage: 20                 // the stage panel

    // ---- Spacing (px) ----

    // The gaps between the items of a row or a column, smallest first.
    readonly property real spacingDivider: 1               // rows that show a hairline between them
    readonly property real spacingHair: 2
    readonly property real spacingTiny: 3
    readonly property real spacingTight: 4                 // a title and its subtitle
    readonly property real spacingSnug: 5
    readonly property real spacingSmall: 6
    readonly property real spacingNarrow: 7
    readonly property real spacingCompact: 8
    readonly property real spacingRow: 10                  // the items of a card's row
    readonly property real spacingMedium: 12
    readonly property real spacingComfortable: 14          // the rows of a card or a list
    readonly property real spacingRoomy: 16
    readonly property real spacingLarge: 18
    readonly property real spacingSection: 24              // the blocks of a page
    readonly property real spacingWide: 28
    readonly property real iconGap: 8                      // between an icon and its label
    readonly property real iconButton: 40                  // a round icon button's diameter
    readonly property real iconButtonSmall: 30             // one inside a field or a row
    readonly property real iconButtonSheet: 36             // the close button of a sheet
    readonly property real chipGap: 8                      // between two chips of a row
    // The keyboard ring (FocusRing) lies ringGap outside its control, 2 px wide: whatever clips
    // (a list, a grid, a row of chips) reaches ringRoom past its items so the ring stays whole.
    readonly property real ringGap: 3
    readonly property int ringRoom: 4

    // ---- Motion ----

    readonly property int fade: 140                        // colour fades on hover and selection (ms)
}

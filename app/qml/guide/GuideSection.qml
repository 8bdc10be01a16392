import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// "Guia": every live channel at the left, the selected channel's day guide at the right with
// the programme on air marked; on a channel with an archive, a past programme's row replays it
// in the full-page player. Its state is made with the home screen, so the first channel's
// guide comes at once; the lists are built when the section is first shown (`shown`), and
// kept while hidden.
FocusScope {
    id: section

    property alias screenState: st
    // Shown now (its view is built at once), and the view wanted ahead (see SectionView).
    property bool shown: true
    property bool ahead: false

    GuideSectionState {
        id: st
        objectName: "guiaState"
        navigator: Navigator
    }

    LiteralLabel {
        id: heading
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 22
        anchors.topMargin: 22
        text: "Guia"
        color: Style.text
        font.pixelSize: Style.fontTitle
        font.bold: true
    }

    BusyIndicator {
        objectName: "aCarregarGuia"
        anchors.centerIn: parent
        visible: st.loadingChannels
        running: visible
        Material.accent: Fx.accent
    }

    SectionView {
        id: body
        shown: section.shown
        ahead: section.ahead
        anchors.top: heading.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.bottomMargin: 22
        visible: !st.loadingChannels
        sourceComponent: Item {
            Rectangle {
                id: panel
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 320
                radius: Style.radiusPanel
                color: Style.guidePanel
                border.width: 1
                border.color: Style.hairline
                clip: true

                ListView {
                    id: channelList
                    objectName: "listaCanaisGuia"
                    // The view reaches ringRoom past its rows on every side (its margins put
                    // them back in place), so its clip leaves the keyboard ring whole.
                    readonly property int ringRoom: Style.ringRoom
                    anchors.fill: parent
                    anchors.margins: 8 - ringRoom
                    leftMargin: ringRoom
                    rightMargin: ringRoom
                    topMargin: ringRoom
                    bottomMargin: ringRoom
                    // The keyboard's cursor moved near an edge keeps ringRoom to it, so its ring stays whole.
                    highlightRangeMode: ListView.ApplyRange
                    preferredHighlightBegin: ringRoom
                    preferredHighlightEnd: height - ringRoom
                    focus: true
                    // Tab stops here; ↑/↓ move the cursor, Enter shows that channel's guide.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.List
                    Accessible.name: "Canais"
                    // Reached with nothing under the cursor yet: the cursor starts on the first.
                    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                    clip: true
                    spacing: Style.spacingHair
                    boundsBehavior: Flickable.StopAtBounds
                    model: st.channels
                    reuseItems: true
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Pressable {
                        id: line
                        required property string channelId
                        required property string name
                        required property string iconName
                        required property int index
                        readonly property bool selected: st.selectedId === channelId
                        objectName: "canalGuia"
                        focus: ListView.isCurrentItem
                        activeFocusOnTab: false
                        Accessible.role: Accessible.ListItem
                        Accessible.name: name
                        Accessible.selectable: true
                        Accessible.selected: selected
                        onTriggered: st.select(index)
                        width: channelList.width - 2 * channelList.ringRoom
                        height: 48
                        radius: Style.radiusControl
                        color: selected ? Style.tint(0.12) : (lineArea.containsMouse ? Style.fillFaint : "transparent")
                        ChLogo {
                            id: logo
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 46
                            height: 32
                            url: line.iconName
                        }
                        LiteralText {
                            anchors.left: logo.right
                            anchors.leftMargin: 10
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.name
                            Accessible.ignored: true // the control's own name says it
                            color: line.selected ? Fx.accent : Style.text
                            font.pixelSize: Style.fontBody
                            font.weight: line.selected ? Font.ExtraBold : Font.Medium
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            id: lineArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: line.triggered()
                        }
                    }
                }
            }

            Item {
                id: guideArea
                anchors.left: panel.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom

                BusyIndicator {
                    objectName: "aCarregarProgramas"
                    anchors.centerIn: parent
                    visible: st.loadingGuide
                    running: visible
                    Material.accent: Fx.accent
                }
                LiteralText {
                    objectName: "semGuia"
                    anchors.centerIn: parent
                    visible: !st.loadingGuide && programmes.count === 0
                    text: "Sem guia para este canal"
                    color: Style.textDetail
                    font.pixelSize: Style.fontLarge
                }
                ProgrammeList {
                    id: programmes
                    objectName: "listaProgramas"
                    anchors.fill: parent
                    anchors.margins: -ringRoom
                    visible: !st.loadingGuide
                    model: st.rows
                    // Enter replays a past programme.
                    onTriggered: (index) => st.replay(index)
                }
            }
        }
    }

    MessageBar {
        text: st.message
    }

    Component.onCompleted: st.launch()
}

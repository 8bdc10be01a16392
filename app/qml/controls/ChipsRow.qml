import QtQuick
import Teluma

// A row of chips that scrolls sideways: by dragging (any pointer), by the mouse wheel or a
// trackpad (the larger of the two deltas moves it at once), or through the fade strips that
// appear at an end with more chips behind it, each click moving it 280 px. No scroll bar.
Item {
    id: linha

    // The chips, laid out left to right.
    default property alias chips: fila.data
    // Space before the first chip and after the last.
    property real lado: 22

    // Kept as plain properties and written only when they change, so the strips redraw only
    // then; nothing is decided before the row has a width to scroll in.
    property bool bordaEsquerda: false
    property bool bordaDireita: false
    // Read afresh, not through a binding: the change handlers below may run before a binding
    // on the same values has caught up.
    function maximo() {
        return Math.max(0, fl.contentWidth - fl.width)
    }

    function recalcular() {
        if (fl.width <= 0) return
        const esquerda = fl.contentX > 4
        const direita = fl.contentX < linha.maximo() - 4
        if (esquerda !== bordaEsquerda) bordaEsquerda = esquerda
        if (direita !== bordaDireita) bordaDireita = direita
    }

    function levarPara(x) {
        return Math.max(0, Math.min(linha.maximo(), x))
    }

    function passo(dx) {
        animacao.stop()
        animacao.to = levarPara(fl.contentX + dx)
        animacao.start()
    }

    implicitHeight: 34
    clip: true

    Flickable {
        id: fl
        objectName: "chipsFlick"
        anchors.fill: parent
        contentWidth: fila.width + 2 * linha.lado
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        onContentXChanged: linha.recalcular()
        onWidthChanged: linha.recalcular()
        onContentWidthChanged: linha.recalcular()

        Row {
            id: fila
            x: linha.lado
            height: fl.height
        }
    }

    NumberAnimation {
        id: animacao
        target: fl
        property: "contentX"
        duration: 220
        easing.type: Easing.OutCubic
    }

    // The wheel moves the row straight away, whichever way the wheel or the fingers go.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: function (ev) {
            const px = ev.pixelDelta.x !== 0 || ev.pixelDelta.y !== 0
            const dx = px ? ev.pixelDelta.x : ev.angleDelta.x
            const dy = px ? ev.pixelDelta.y : ev.angleDelta.y
            const d = Math.abs(dy) > Math.abs(dx) ? dy : dx
            animacao.stop()
            fl.contentX = linha.levarPara(fl.contentX - d)
        }
    }

    component Borda: Item {
        id: borda
        property bool esquerda: true
        width: 30
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: borda.esquerda ? Qt.rgba(0, 0, 0, 0.95) : Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1; color: borda.esquerda ? Qt.rgba(0, 0, 0, 0) : Qt.rgba(0, 0, 0, 0.95) }
            }
        }
        LineIcon {
            anchors.centerIn: parent
            nome: borda.esquerda ? "chevronEsquerda" : "chevronDireita"
            tamanho: 18
            cor: Style.text
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: linha.passo(borda.esquerda ? -280 : 280)
        }
    }

    Borda {
        objectName: "bordaEsquerda"
        anchors.left: parent.left
        visible: linha.bordaEsquerda
        esquerda: true
    }
    Borda {
        objectName: "bordaDireita"
        anchors.right: parent.right
        visible: linha.bordaDireita
        esquerda: false
    }

    // The chips may change after the first frame (categories arrive): look again then.
    Component.onCompleted: Qt.callLater(linha.recalcular)
}

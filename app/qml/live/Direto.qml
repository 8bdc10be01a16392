import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// "Direto": the live channels of a category or the favourites at the left, the stage with the
// selected channel's preview at the right. Built with the home screen; it restores the last
// channel and starts its preview as soon as the list arrives.
Item {
    id: secao

    property alias estado: st

    DiretoState {
        id: st
        objectName: "diretoState"
    }

    // ---- List column ----
    ColumnLayout {
        id: coluna
        objectName: "colunaCanais"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 410
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 22
            spacing: 12
            Label {
                text: "Direto"
                color: Style.text
                font.pixelSize: Style.fontTitle
                font.weight: Font.ExtraBold
            }
            Label {
                objectName: "contagemCanais"
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 5
                text: st.contagem
                color: Style.textSecondary
                font.pixelSize: Style.fontBody
            }
            Item { Layout.fillWidth: true }
        }

        ChipsRow {
            objectName: "chipsDireto"
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            lado: 22

            Chip {
                objectName: "chipFavoritos"
                rotulo: "★ Favoritos"
                selecionado: st.modoFavoritos
                onAcionado: st.escolherFavoritos()
            }
            Repeater {
                model: st.categorias
                Chip {
                    required property var modelData
                    required property int index
                    objectName: "chipCategoria" + index
                    rotulo: modelData.name
                    selecionado: !st.modoFavoritos && st.categoria === modelData.id
                    onAcionado: st.escolherCategoria(modelData.id)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "aCarregarCanais"
                anchors.centerIn: parent
                visible: st.aCarregar
                running: visible
            }

            ListView {
                id: lista
                objectName: "listaCanais"
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                visible: !st.aCarregar
                clip: true
                spacing: 8
                bottomMargin: 22
                boundsBehavior: Flickable.StopAtBounds
                model: st.lista
                // The selected channel is always in sight (the remembered one may be far down).
                function mostrarSelecionado() {
                    const i = st.lista.linhaDe(st.selecionadoId)
                    if (i >= 0) positionViewAtIndex(i, ListView.Contain)
                }
                Connections {
                    target: st
                    function onSelecionadoChanged() { Qt.callLater(lista.mostrarSelecionado) }
                }
                onCountChanged: Qt.callLater(lista.mostrarSelecionado)
                delegate: ChannelRow {
                    required canal
                    required property string canalId
                    required property int index
                    objectName: "linhaCanal"
                    width: lista.width
                    selecionado: st.selecionadoId === canalId
                    onAcao: st.selecionar(index)
                    onTocar: st.selecionar(index)
                }
            }
        }
    }

    Rectangle {
        anchors.left: coluna.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Style.hairline
    }

    // ---- Stage ----
    Stage {
        objectName: "palcoDireto"
        anchors.left: coluna.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: st.temSelecionado
        estado: st
    }

    Component.onCompleted: st.iniciar()
}

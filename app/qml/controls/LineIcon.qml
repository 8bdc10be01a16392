import QtQuick
import QtQuick.Shapes
import Teluma

// Line icons drawn on a 24 × 24 grid with a 2-unit round stroke, scaled to `tamanho`.
Item {
    id: iconName
    property string nome
    property real tamanho: 24
    property color cor: Style.text
    // Filled as well as stroked (solid play triangle, filled star).
    property bool filled: false

    implicitWidth: tamanho
    implicitHeight: tamanho

    readonly property var drawings: ({
        "pessoa": "M 16 8 A 4 4 0 1 1 8 8 A 4 4 0 1 1 16 8 Z M 4.5 20.5 C 4.5 16.5 7.8 14 12 14 C 16.2 14 19.5 16.5 19.5 20.5",
        "cadeado": "M 6.5 11 L 17.5 11 Q 19 11 19 12.5 L 19 19.5 Q 19 21 17.5 21 L 6.5 21 Q 5 21 5 19.5 L 5 12.5 Q 5 11 6.5 11 Z M 8 11 L 8 7.5 A 4 4 0 0 1 16 7.5 L 16 11 M 12 15 L 12 17",
        "olho": "M 2 12 C 4.5 7.2 8 5 12 5 C 16 5 19.5 7.2 22 12 C 19.5 16.8 16 19 12 19 C 8 19 4.5 16.8 2 12 Z M 15 12 A 3 3 0 1 1 9 12 A 3 3 0 1 1 15 12 Z",
        "olhoRiscado": "M 2 12 C 4.5 7.2 8 5 12 5 C 16 5 19.5 7.2 22 12 C 19.5 16.8 16 19 12 19 C 8 19 4.5 16.8 2 12 Z M 15 12 A 3 3 0 1 1 9 12 A 3 3 0 1 1 15 12 Z M 3.5 3.5 L 20.5 20.5",
        "servidor": "M 5.5 4 L 18.5 4 Q 20 4 20 5.5 L 20 8.5 Q 20 10 18.5 10 L 5.5 10 Q 4 10 4 8.5 L 4 5.5 Q 4 4 5.5 4 Z M 5.5 14 L 18.5 14 Q 20 14 20 15.5 L 20 18.5 Q 20 20 18.5 20 L 5.5 20 Q 4 20 4 18.5 L 4 15.5 Q 4 14 5.5 14 Z M 7.5 7 L 7.6 7 M 7.5 17 L 7.6 17",
        "erro": "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 12 7.5 L 12 12.5 M 12 16.2 L 12 16.3",
        "nuvemRiscada": "M 7 19 A 4.5 4.5 0 1 1 7.02 10 A 5.5 5.5 0 1 1 17.97 11.03 A 4 4 0 0 1 17.5 19 Z M 3 3 L 21 21",
        // Home rail and top bar.
        "televisao": "M 4.5 7 L 19.5 7 Q 21 7 21 8.5 L 21 18 Q 21 19.5 19.5 19.5 L 4.5 19.5 Q 3 19.5 3 18 L 3 8.5 Q 3 7 4.5 7 Z M 8 2.8 L 12 7 L 16 2.8 M 8.5 22 L 15.5 22",
        "calendario": "M 5 4.5 L 19 4.5 Q 20.5 4.5 20.5 6 L 20.5 19.5 Q 20.5 21 19 21 L 5 21 Q 3.5 21 3.5 19.5 L 3.5 6 Q 3.5 4.5 5 4.5 Z M 3.5 9.5 L 20.5 9.5 M 8 2.5 L 8 6 M 16 2.5 L 16 6 M 7.5 13.2 L 7.6 13.2 M 12 13.2 L 12.1 13.2 M 16.5 13.2 L 16.6 13.2 M 7.5 17 L 7.6 17 M 12 17 L 12.1 17 M 16.5 17 L 16.6 17",
        "filme": "M 5 3.5 L 19 3.5 Q 20.5 3.5 20.5 5 L 20.5 19 Q 20.5 20.5 19 20.5 L 5 20.5 Q 3.5 20.5 3.5 19 L 3.5 5 Q 3.5 3.5 5 3.5 Z M 7.5 3.5 L 7.5 20.5 M 16.5 3.5 L 16.5 20.5 M 7.5 12 L 16.5 12 M 3.5 8 L 7.5 8 M 3.5 16 L 7.5 16 M 16.5 8 L 20.5 8 M 16.5 16 L 20.5 16",
        "colecao": "M 8.5 3 L 19.5 3 Q 21 3 21 4.5 L 21 15.5 Q 21 17 19.5 17 L 8.5 17 Q 7 17 7 15.5 L 7 4.5 Q 7 3 8.5 3 Z M 3 7 L 3 19.5 Q 3 21 4.5 21 L 17 21 M 12.5 7 L 16.5 10 L 12.5 13 Z",
        "score": "M 4.5 6 L 19.5 6 Q 21 6 21 7.5 L 21 18.5 Q 21 20 19.5 20 L 4.5 20 Q 3 20 3 18.5 L 3 7.5 Q 3 6 4.5 6 Z M 8 3 L 8 6 M 16 3 L 16 6 M 12 9.5 L 12 9.6 M 12 16.4 L 12 16.5 M 6.2 11 L 7.8 9.8 L 7.8 16.2 M 15.5 9.8 L 18 9.8 L 18 16.2 L 15.5 16.2 Z",
        "radio": "M 5 8 L 19 8 Q 20.5 8 20.5 9.5 L 20.5 18.5 Q 20.5 20 19 20 L 5 20 Q 3.5 20 3.5 18.5 L 3.5 9.5 Q 3.5 8 5 8 Z M 5.5 8 L 17 3.3 M 11 14 A 2.6 2.6 0 1 1 5.8 14 A 2.6 2.6 0 1 1 11 14 Z M 14 12 L 17.5 12 M 14 16 L 17.5 16",
        "engrenagem": "M 18 12 A 6 6 0 1 1 6 12 A 6 6 0 1 1 18 12 Z M 14.5 12 A 2.5 2.5 0 1 1 9.5 12 A 2.5 2.5 0 1 1 14.5 12 Z M 18 12 L 21 12 M 16.24 16.24 L 18.36 18.36 M 12 18 L 12 21 M 7.76 16.24 L 5.64 18.36 M 6 12 L 3 12 M 7.76 7.76 L 5.64 5.64 M 12 6 L 12 3 M 16.24 7.76 L 18.36 5.64",
        "lupa": "M 17 10.5 A 6.5 6.5 0 1 1 4 10.5 A 6.5 6.5 0 1 1 17 10.5 Z M 15.3 15.3 L 20.5 20.5",
        // Sports section.
        "atualizar": "M 19.6 14.2 A 7.8 7.8 0 1 1 17.7 6.6 L 20.5 9.3 M 20.5 4.2 L 20.5 9.3 L 15.4 9.3",
        "bola": "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 12 8.6 L 15.2 10.9 L 14 14.6 L 10 14.6 L 8.8 10.9 Z M 12 8.6 L 12 3.2 M 15.2 10.9 L 20.4 9.3 M 14 14.6 L 17.2 19.2 M 10 14.6 L 6.8 19.2 M 8.8 10.9 L 3.6 9.3",
        "escudo": "M 12 3 L 19.5 5.8 L 19.5 11.5 C 19.5 16 16.4 19.3 12 21 C 7.6 19.3 4.5 16 4.5 11.5 L 4.5 5.8 Z",
        // Player.
        "voltar": "M 20 12 L 4.5 12 M 11 5 L 4 12 L 11 19",
        "reproduzir": "M 7 4.8 L 19 12 L 7 19.2 Z",
        "pause": "M 7.5 5 L 7.5 19 M 16.5 5 L 16.5 19",
        "som": "M 3.5 9.5 L 7 9.5 L 12 5 L 12 19 L 7 14.5 L 3.5 14.5 Z M 15.5 9 C 16.8 10.5 16.8 13.5 15.5 15 M 18.3 6.5 C 21 9.5 21 14.5 18.3 17.5",
        "somRiscado": "M 3.5 9.5 L 7 9.5 L 12 5 L 12 19 L 7 14.5 L 3.5 14.5 Z M 16 9.5 L 21 14.5 M 21 9.5 L 16 14.5",
        "fullScreen": "M 3.5 9 L 3.5 3.5 L 9 3.5 M 15 3.5 L 20.5 3.5 L 20.5 9 M 20.5 15 L 20.5 20.5 L 15 20.5 M 9 20.5 L 3.5 20.5 L 3.5 15",
        "sairEcraInteiro": "M 9 3.5 L 9 9 L 3.5 9 M 20.5 9 L 15 9 L 15 3.5 M 15 20.5 L 15 15 L 20.5 15 M 3.5 15 L 9 15 L 9 20.5",
        // Live section and stage.
        "estrela": "M 12 2.8 L 14.8 8.6 L 21.2 9.4 L 16.5 13.8 L 17.7 20.2 L 12 17.1 L 6.3 20.2 L 7.5 13.8 L 2.8 9.4 L 9.2 8.6 Z",
        "fechar": "M 6 6 L 18 18 M 18 6 L 6 18",
        "chevronEsquerda": "M 15 5 L 8 12 L 15 19",
        "chevronDireita": "M 9 5 L 16 12 L 9 19",
        // Movies and series.
        "ordenar": "M 4 6 L 14 6 M 4 12 L 11 12 M 4 18 L 8 18 M 18 5 L 18 19 M 15 16 L 18 19 L 21 16",
        "trailer": "M 4.5 5 L 19.5 5 Q 21 5 21 6.5 L 21 17.5 Q 21 19 19.5 19 L 4.5 19 Q 3 19 3 17.5 L 3 6.5 Q 3 5 4.5 5 Z M 10 9 L 15 12 L 10 15 Z",
        "info": "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 12 11 L 12 16.5 M 12 7.5 L 12 7.6",
        "replay": "M 4.4 9.8 A 7.8 7.8 0 1 1 5.2 15.8 M 3.5 4.7 L 3.5 9.8 L 8.6 9.8 M 10.5 9 L 15 12 L 10.5 15 Z",
        "reproduzirCirculo": "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 10 8.5 L 15.5 12 L 10 15.5 Z",
        // Settings, the bell and the new-content prompt.
        "copiar": "M 10 8 L 19 8 Q 20.5 8 20.5 9.5 L 20.5 19 Q 20.5 20.5 19 20.5 L 10 20.5 Q 8.5 20.5 8.5 19 L 8.5 9.5 Q 8.5 8 10 8 Z M 15.5 8 L 15.5 5 Q 15.5 3.5 14 3.5 L 5 3.5 Q 3.5 3.5 3.5 5 L 3.5 14.5 Q 3.5 16 5 16 L 8.5 16",
        "sair": "M 14 4 L 6 4 Q 4.5 4 4.5 5.5 L 4.5 18.5 Q 4.5 20 6 20 L 14 20 M 10 12 L 20.5 12 M 16.5 8 L 20.5 12 L 16.5 16",
        "sino": "M 6 16.5 L 6 11 A 6 6 0 0 1 18 11 L 18 16.5 L 20 18.5 L 4 18.5 Z M 10 21 L 14 21",
        "brilho": "M 12 3 L 13.8 9.2 L 20 11 L 13.8 12.8 L 12 19 L 10.2 12.8 L 4 11 L 10.2 9.2 Z M 18.5 16.5 L 19.2 18.8 L 21.5 19.5 L 19.2 20.2 L 18.5 22.5 L 17.8 20.2 L 15.5 19.5 L 17.8 18.8 Z"
    })

    // Drawn opaque at the final size in a multisampled layer, so edges stay smooth when scaled
    // up and crossing strokes do not add up where the colour is translucent; the colour's own
    // opacity applies to the finished layer.
    Item {
        anchors.fill: parent
        opacity: iconName.cor.a
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        Shape {
            width: 24
            height: 24
            scale: iconName.tamanho / 24
            transformOrigin: Item.TopLeft

            ShapePath {
                strokeColor: Qt.rgba(iconName.cor.r, iconName.cor.g, iconName.cor.b, 1)
                strokeWidth: 2
                fillColor: iconName.filled ? Qt.rgba(iconName.cor.r, iconName.cor.g, iconName.cor.b, 1) : "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: iconName.drawings[iconName.nome] || "" }
            }
        }
    }
}

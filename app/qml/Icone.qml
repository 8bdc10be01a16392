import QtQuick
import QtQuick.Shapes

// Line icons drawn on a 24 × 24 grid with a 2-unit round stroke, scaled to `tamanho`.
Item {
    id: icone
    property string nome
    property real tamanho: 24
    property color cor: "white"

    implicitWidth: tamanho
    implicitHeight: tamanho

    readonly property var desenhos: ({
        "pessoa": "M 16 8 A 4 4 0 1 1 8 8 A 4 4 0 1 1 16 8 Z M 4.5 20.5 C 4.5 16.5 7.8 14 12 14 C 16.2 14 19.5 16.5 19.5 20.5",
        "cadeado": "M 6.5 11 L 17.5 11 Q 19 11 19 12.5 L 19 19.5 Q 19 21 17.5 21 L 6.5 21 Q 5 21 5 19.5 L 5 12.5 Q 5 11 6.5 11 Z M 8 11 L 8 7.5 A 4 4 0 0 1 16 7.5 L 16 11 M 12 15 L 12 17",
        "olho": "M 2 12 C 4.5 7.2 8 5 12 5 C 16 5 19.5 7.2 22 12 C 19.5 16.8 16 19 12 19 C 8 19 4.5 16.8 2 12 Z M 15 12 A 3 3 0 1 1 9 12 A 3 3 0 1 1 15 12 Z",
        "olhoRiscado": "M 2 12 C 4.5 7.2 8 5 12 5 C 16 5 19.5 7.2 22 12 C 19.5 16.8 16 19 12 19 C 8 19 4.5 16.8 2 12 Z M 15 12 A 3 3 0 1 1 9 12 A 3 3 0 1 1 15 12 Z M 3.5 3.5 L 20.5 20.5",
        "servidor": "M 5.5 4 L 18.5 4 Q 20 4 20 5.5 L 20 8.5 Q 20 10 18.5 10 L 5.5 10 Q 4 10 4 8.5 L 4 5.5 Q 4 4 5.5 4 Z M 5.5 14 L 18.5 14 Q 20 14 20 15.5 L 20 18.5 Q 20 20 18.5 20 L 5.5 20 Q 4 20 4 18.5 L 4 15.5 Q 4 14 5.5 14 Z M 7.5 7 L 7.6 7 M 7.5 17 L 7.6 17",
        "erro": "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 12 7.5 L 12 12.5 M 12 16.2 L 12 16.3",
        "nuvemRiscada": "M 7 19 A 4.5 4.5 0 1 1 7.02 10 A 5.5 5.5 0 1 1 17.97 11.03 A 4 4 0 0 1 17.5 19 Z M 3 3 L 21 21"
    })

    // Drawn opaque at the final size in a multisampled layer, so edges stay smooth when scaled
    // up and crossing strokes do not add up where the colour is translucent; the colour's own
    // opacity applies to the finished layer.
    Item {
        anchors.fill: parent
        opacity: icone.cor.a
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        Shape {
            width: 24
            height: 24
            scale: icone.tamanho / 24
            transformOrigin: Item.TopLeft

            ShapePath {
                strokeColor: Qt.rgba(icone.cor.r, icone.cor.g, icone.cor.b, 1)
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: icone.desenhos[icone.nome] || "" }
            }
        }
    }
}

import QtQuick
import Teluma

// A channel's logo in a dark rounded box, fitted without cropping; a grey television stands in
// when there is no address or the picture does not load.
Rectangle {
    id: logo

    property string url

    radius: Style.radiusLogo
    color: Style.logoBox
    border.width: 1
    border.color: Style.hairline

    Image {
        id: image
        objectName: "imagemLogo"
        anchors.fill: parent
        anchors.margins: 5
        visible: logo.url !== "" && status !== Image.Error
        source: logo.url
        sourceSize.width: 160
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
    }

    LineIcon {
        objectName: "televisaoLogo"
        anchors.centerIn: parent
        visible: !image.visible
        name: "tv"
        size: Math.max(8, Math.min(logo.width, logo.height) - 10 - 8)
        color: Style.iconIdle
    }
}

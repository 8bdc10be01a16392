import QtQuick

// The view of a home section whose state is made with the home screen (so its data loads at
// once): built when the section is first shown (`shown`), or beforehand, a piece at a time
// between frames, once the home screen asks for it (`ahead`); kept from then on. Built with
// the home screen instead, the hidden views took their share of its build on the way to the
// stage's first picture.
Loader {
    id: view

    property bool shown: false
    property bool ahead: false

    active: false
    focus: true
    onShownChanged: build()
    onAheadChanged: build()
    Component.onCompleted: build()

    function build() {
        if (shown) {
            // Finishes at once a build that was under way in the background.
            asynchronous = false
            active = true
        } else if (ahead && !active) {
            asynchronous = true
            active = true
        }
    }
}

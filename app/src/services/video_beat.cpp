#include "services/video_beat.h"
#include "services/qml_faces.h"

#include <QElapsedTimer>

namespace {
QElapsedTimer& lastPicture() {
    static QElapsedTimer t;
    return t;
}
} // namespace

VideoBeat::VideoBeat(QObject* parent) : QObject(parent) {
    QmlFaces<VideoBeat>::add(this);
}

VideoBeat::~VideoBeat() {
    QmlFaces<VideoBeat>::remove(this);
}

void VideoBeat::picture() {
    lastPicture().start();
    QmlFaces<VideoBeat>::emitAll(&VideoBeat::beat);
}

bool VideoBeat::playing() const {
    return lastPicture().isValid() && lastPicture().elapsed() < kQuietMs;
}

// The QML faces of the services. Each QML engine makes its own instance of a singleton face, so
// a service that changes must tell every live instance, not just one: QmlFaces<Face> keeps them.
#pragma once

#include <QList>

template <typename Face> class QmlFaces {
  public:
    // A face registers itself for its whole life (constructor and destructor).
    static void add(Face* face) { faces().append(face); }
    static void remove(Face* face) { faces().removeAll(face); }

    // Emits `signal` on every live face. A copy is walked, so a handler may create or destroy
    // faces (an engine going away) without upsetting the loop.
    template <typename Signal> static void emitAll(Signal signal) {
        const QList<Face*> copy = faces();
        for (Face* f : copy)
            emit(f->*signal)();
    }

  private:
    static QList<Face*>& faces() {
        static QList<Face*> list;
        return list;
    }
};

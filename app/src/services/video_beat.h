// The beat of a playing video's pictures, for ornaments that can move on with them.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Singleton `VideoBeat`: `beat` as a playing video asks the window for a frame for its next
// picture. Every change in the scene redraws the whole window, so an ornament that moves on a
// timer of its own while a video plays draws frames of its own between the video's: the live
// dots' six steps a second on top of a preview's thirty pictures made a fifth more frames, each
// a redraw of the whole window. An ornament that can wait a picture moves on at the next beat
// instead, in the frame that picture causes anyway; while no video plays (`playing()` false) it
// moves on by itself.
class VideoBeat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit VideoBeat(QObject* parent = nullptr);
    ~VideoBeat() override;

    // A video asked for a frame for its next picture (GUI thread): every face beats.
    static void picture();
    // A picture came within the last kQuietMs, so the next one is due well within an
    // ornament's step.
    Q_INVOKABLE bool playing() const;
    static constexpr int kQuietMs = 150;

  signals:
    void beat();
};

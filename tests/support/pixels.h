// Counting the pixels of a window's picture that look a certain way: the tests that check what
// is drawn (a picture rather than black, a subtitle's white line) rather than how it is built.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

struct PixelCount {
    int matched = 0; // points `pick` accepted
    int looked = 0;  // points looked at
};

// Looks at every `step` logical pixels of `area` (logical coordinates, as items' rectangles are)
// in `image` (a window grab, in device pixels) and counts the colours `pick` accepts.
template <typename Pick>
PixelCount countPixels(const QImage& image, const QRectF& area, int step, Pick pick) {
    PixelCount n;
    const double dpr = image.devicePixelRatio();
    for (double y = area.top(); y < area.bottom(); y += step)
        for (double x = area.left(); x < area.right(); x += step) {
            const QPoint p(int(x * dpr), int(y * dpr));
            if (!image.rect().contains(p)) continue;
            ++n.looked;
            if (pick(image.pixelColor(p))) ++n.matched;
        }
    return n;
}

// The middle part of a picture of `size`: a quarter in from the top and bottom, `side` in from
// the left and right.
inline QRectF middleOf(QSizeF size, double side = 0.25) {
    return {size.width() * side, size.height() / 4, size.width() * (1 - 2 * side), size.height() / 2};
}

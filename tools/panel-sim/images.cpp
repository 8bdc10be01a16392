/*
 * Draws the demo catalogue's pictures with Qt and hands them out as encoded file bytes. file() is
 * the way in: it looks in the cache under a lock and calls draw() on a miss. draw() finds the
 * subject of the id, paints it with the small helpers above it, and encodes it in the format that
 * extension() names for the kind. Tints come from catalogue hues or from ids, so a picture looks
 * the same however often it is drawn.
 */
#include "images.h"

#include "sports.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace sim {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Draws text into a box, shrinking the font until it fits.
void fitText(QPainter& p, const QRectF& box, const QString& text, int maxPx, int flags,
             int weight = QFont::Bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setWeight(static_cast<QFont::Weight>(weight));
    // Tries one pixel size after another and leaves the first that fits set on the painter. If not
    // even 8 px fits, the text is still drawn at 8 px and may run past the box. The half pixel of
    // slack absorbs rounding in the measured size.
    for (int px = maxPx; px >= 8; --px) {
        f.setPixelSize(px);
        p.setFont(f);
        const QRectF needed = p.boundingRect(box, flags | Qt::TextWordWrap, text);
        if (needed.width() <= box.width() + 0.5 && needed.height() <= box.height() + 0.5) break;
    }
    p.drawText(box, flags | Qt::TextWordWrap, text);
}

QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is painted on
    // it.
    img.fill(Qt::transparent);
    return img;
}

void gradient(QPainter& p, const QRectF& r, int hue, qreal radius = 0) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    // fromHsv takes hues from 0 to 359, hence the wrap: hue 340 ends in 380 % 360 = 20. A hue
    // above 359 is fine here, a negative one is not.
    g.setColorAt(0, QColor::fromHsv(hue % 360, 170, 210));
    g.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 70));
    // The painter keeps this empty pen afterwards. Callers rely on it for outline-free shapes and
    // must set a pen again before drawing text.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
}

// Posters and covers: a tinted sky, a sun, the title and a small caption.
QImage poster(const std::string& title, const QString& caption, int hue) {
    QImage img = canvas(240, 360);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    gradient(p, img.rect(), hue);
    p.setBrush(QColor(255, 230, 160, 150));
    // The sun spans y 204 to 296: just below the title box, which ends at 194, and partly under
    // the caption band, which starts at 280 and is painted later.
    p.drawEllipse(QPointF(170, 250), 46, 46);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRect(QRectF(0, 280, 240, 80));
    p.setPen(Qt::white);
    fitText(p, QRectF(16, 24, 208, 170), q(title), 34, Qt::AlignLeft | Qt::AlignTop);
    p.setPen(QColor(255, 255, 255, 200));
    fitText(p, QRectF(16, 292, 208, 56), caption, 18, Qt::AlignLeft | Qt::AlignVCenter, QFont::Normal);
    return img;
}

// A JPEG is made some thirty times faster than a PNG of the same picture and is a third of its
// size: a fast scroll through a large catalogue asks for thousands of new posters, and the
// simulator shares the machine with the client it serves.
QByteArray encode(const QImage& img, const char* extension) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the picture is made opaque first. The kinds sent this way
    // paint their whole canvas, so no transparency is lost.
    if (qstrcmp(extension, "jpg") == 0)
        img.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 85);
    else
        img.save(&buffer, "PNG");
    return bytes;
}

} // namespace

const char* Images::extension(const std::string& kind) {
    return kind == "poster" || kind == "cover" || kind == "backdrop" || kind == "still" ? "jpg" : "png";
}

std::shared_ptr<const std::string> Images::file(const std::string& kind, int64_t id) {
    // The lock is held while drawing too. Pictures are thus made one at a time, and a second
    // request for the same one waits and then finds it in the cache.
    std::lock_guard lock(mutex_);
    const auto key = std::make_pair(kind, id);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto bytes = draw(kind, id);
    // A null result is not stored, so an unknown id is looked up again on the next request.
    // Entries are not evicted here; the cache grows with each distinct picture.
    if (bytes) cache_[key] = bytes;
    return bytes;
}

std::shared_ptr<const std::string> Images::draw(const std::string& kind, int64_t id) {
    QImage img;
    if (kind == "logo") {
        const Channel* ch = cat_.channel(id);
        if (!ch || !ch->hasLogo) return nullptr;
        img = canvas(200, 200);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Radius 92 is half of 184, which turns the square into a circle for radio; other channels
        // get rounded corners.
        gradient(p, QRectF(8, 8, 184, 184), ch->hue, ch->radio ? 92 : 30);
        p.setPen(Qt::white);
        fitText(p, QRectF(24, 24, 152, 152), q(ch->name), 44, Qt::AlignCenter);
    } else if (kind == "poster") {
        const Movie* m = cat_.movie(id);
        if (!m) return nullptr;
        // Steps of 37 degrees keep neighbouring ids apart in colour: id 1 gives 37, id 2 gives 74,
        // id 10 gives 370 % 360 = 10.
        img = poster(m->name, QString::number(m->year), static_cast<int>(m->id * 37 % 360));
    } else if (kind == "cover") {
        const Series* s = cat_.seriesById(id);
        if (!s) return nullptr;
        img = poster(s->name, QStringLiteral("SÉRIE · %1").arg(s->year), static_cast<int>(s->id * 53 % 360));
    } else if (kind == "backdrop") {
        std::string title;
        int hue = 0;
        // Movies are tried first, so a movie wins if a series has the same id. The hue formulas
        // must match those of the poster and the cover.
        if (const Movie* m = cat_.movie(id)) {
            title = m->name;
            hue = static_cast<int>(m->id * 37 % 360);
        } else if (const Series* s = cat_.seriesById(id)) {
            title = s->name;
            hue = static_cast<int>(s->id * 53 % 360);
        } else {
            return nullptr;
        }
        img = canvas(640, 360);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a turn gives the colour opposite the poster's. The sum may pass 359, as 300 + 180 =
        // 480 does, and gradient() wraps it to 120.
        gradient(p, img.rect(), hue + 180);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QPointF(520, 90), 140, 140);
        p.setPen(QColor(255, 255, 255, 230));
        fitText(p, QRectF(32, 220, 576, 110), q(title), 46, Qt::AlignLeft | Qt::AlignBottom);
    } else if (kind == "still") {
        auto [s, e] = cat_.episode(id);
        // Only s is tested, so the lookup must not return a series without its episode.
        if (!s) return nullptr;
        img = canvas(320, 180);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        gradient(p, img.rect(), static_cast<int>((s->id * 53 + e->number * 25) % 360));
        p.setPen(Qt::white);
        const QString code = e->season == 0 ? QStringLiteral("Especial %1").arg(e->number)
                                            : QStringLiteral("T%1 · E%2").arg(e->season).arg(e->number);
        fitText(p, QRectF(16, 16, 288, 60), code, 30, Qt::AlignLeft | Qt::AlignTop);
        fitText(p, QRectF(16, 110, 288, 56), q(s->name), 20, Qt::AlignLeft | Qt::AlignBottom, QFont::Normal);
    } else if (kind == "crest") {
        const auto& all = teams();
        // For crests the id is a plain index into teams(), counted from 0.
        if (id < 0 || id >= static_cast<int64_t>(all.size())) return nullptr;
        const Team& t = all[static_cast<size_t>(id)];
        img = canvas(96, 96);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shield;
        shield.moveTo(12, 10);
        shield.lineTo(84, 10);
        shield.lineTo(84, 46);
        shield.quadTo(84, 78, 48, 90);
        shield.quadTo(12, 78, 12, 46);
        shield.closeSubpath();
        p.setPen(QPen(Qt::white, 4));
        // This hue goes to fromHsv without a wrap, so a team's hue has to lie between 0 and 359
        // already.
        p.setBrush(QColor::fromHsv(t.hue, 200, 190));
        p.drawPath(shield);
        p.setPen(Qt::white);
        fitText(p, QRectF(18, 22, 60, 44), q(t.shortName.substr(0, 3)).toUpper(), 26, Qt::AlignCenter);
    } else if (kind == "brand") {
        img = canvas(256, 256);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 256, 256);
        g.setColorAt(0, QColor(0x4C, 0xC2, 0xFF));
        g.setColorAt(1, QColor(0x1B, 0x5E, 0x9E));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(8, 8, 240, 240), 56, 56);
        p.setPen(Qt::white);
        fitText(p, QRectF(8, 8, 240, 240), QStringLiteral("T"), 150, Qt::AlignCenter);
    } else {
        return nullptr;
    }
    // The painters above end with their blocks, so painting is finished before the image is read.
    const QByteArray bytes = encode(img, extension(kind));
    // The size is passed explicitly because picture data contains zero bytes, which would cut a
    // plain C string short.
    return std::make_shared<const std::string>(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace sim

// The "Direto" section as the user gets it after the real start-up against the simulator: the
// channel rows with their programmes, the live tag on the selected row, the stage's preview
// player coming and going with "Parar", "Ver agora", the central button and the rail, logos that
// fail, the favourites chip, and the chip row's scroll edges. With TELUMA_SCREENSHOTS set it also
// saves pictures of the section (see scripts/screenshots).
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "screens/direto.h"
#include "screens/home_screen.h"
#include "services/favorites.h"
#include "services/palco.h"
#include "services/som.h"
#include "services/user_presence.h"
#include "services/video_beat.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>
#include <cmath>

#include "home_window_test.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestLiveUi : public HomeWindowTest {
    Q_OBJECT

    DiretoState* screenState() {
        auto* s = item(QStringLiteral("secaoDireto"));
        return s ? s->findChild<DiretoState*>() : nullptr;
    }
    QQuickItem* player() { return item(QStringLiteral("leitorPalco")); }

    // The row the channel list shows for `i`, or null while it has none.
    QQuickItem* line(int i) {
        QQuickItem* list = item(QStringLiteral("listaCanais"));
        QQuickItem* r = nullptr;
        if (list) QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, r), Q_ARG(int, i));
        return r;
    }
    QString inRow(int i, const char* nome) { return HomeWindow::text(find(line(i), nome)); }
    bool visibleInline(int i, const char* nome) {
        QQuickItem* x = find(line(i), nome);
        return x && x->isVisible();
    }

    // The home screen with the live section's list and preview up.
    bool openSection() {
        if (!w.startApp()) return false;
        return QTest::qWaitFor(
            [this] { return item("listaCanais") && item("listaCanais")->isVisible() && player(); }, 15000);
    }

    void wheel(QQuickItem* target, QPoint pixels, QPoint angle = {}) {
        const QPointF p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QWheelEvent ev(p, w.window->mapToGlobal(p), pixels, angle, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(w.window, &ev);
    }

  private slots:

    // Rows, live tag, the stage playing the first channel; stop, watch, the central button, and
    // another rail section stopping the preview.
    void listAndStage() {
        QVERIFY(openSection());
        DiretoState* st = screenState();
        QVERIFY(st);
        const XtItem first = st->channels().first();
        QCOMPARE(HomeWindow::text(item("contagemCanais")), QStringLiteral("156 canais"));
        QTRY_COMPARE(inRow(0, "nomeCanal"), first.name);
        QTRY_COMPARE(inRow(1, "nomeCanal"), st->channels().at(1).name);
        QVERIFY(visibleInline(0, "liveTag"));
        QVERIFY(!visibleInline(1, "liveTag"));
        // Each row gets its own channel's programme, with its start and progress bar.
        QTRY_VERIFY(inRow(1, "infoPrograma") != QStringLiteral("A carregar…"));
        QCOMPARE(inRow(1, "infoPrograma"),
                 QCoro::waitFor(Gateway::nowNext(st->channels().at(1).id)).now->title);
        QVERIFY(visibleInline(1, "progressoPrograma"));
        QVERIFY(item("chipCategoria0")->property("selected").toBool());
        QCOMPARE(item("chipCategoria0")->property("label").toString(), QStringLiteral("Todos"));
        QVERIFY(!item("chipFavoritos")->property("selected").toBool());

        // The preview: the first channel, inline and live, holding the section's handle.
        QQuickItem* p = player();
        QCOMPARE(p->property("title").toString(), first.name);
        QCOMPARE(p->property("url").toString(), first.url);
        QVERIFY(p->property("inline").toBool());
        QVERIFY(p->property("live").toBool());
        QCOMPARE(p->property("pega").value<LeitorPega*>(), st->pega());
        QVERIFY(st->pega()->vista());
        QCOMPARE(HomeWindow::text(item("canalPalco")), first.name);
        QTRY_VERIFY(item("seguinte2")->property("entry").isValid());
        QVERIFY(item("botaoParar")->isVisible());
        QVERIFY(!item("playCentral")->isVisible());
        QVERIFY(w.photo(QStringLiteral("direto")));
        QVERIFY(w.photo(QStringLiteral("direto-1920x1080"), QSize(1920, 1080)));
        QVERIFY(w.photo(QStringLiteral("direto-pequena"), QSize(1024, 640)));

        // "Ecra inteiro" and "Parar" lie wholly inside the 16:9 picture, not across the black
        // band around it, and their tooltip opens below them, clear of the top bar.
        QQuickItem* panel = item("painelPalco");
        QQuickItem* buttons = item("botoesPalco");
        QTRY_VERIFY(buttons->y() > 0);
        const qreal band = (panel->height() - panel->property("pictureHeight").toReal()) / 2;
        const qreal side = (panel->width() - panel->property("pictureWidth").toReal()) / 2;
        QVERIFY(buttons->y() >= band);
        QVERIFY(buttons->y() + buttons->height() <= panel->height() - band);
        QVERIFY(buttons->x() + buttons->width() <= panel->width() - side);
        QQuickItem* fullScreenButton = item("botaoEcraInteiro");
        QObject* tip = fullScreenButton->findChild<QObject*>(QStringLiteral("dicaBotao"));
        QVERIFY(tip);
        // A popup reports where it is only while shown: hover the button, then compare. The
        // pointer keeps moving over it, as a user's does: once, on a busy machine, a single
        // movement left the tooltip unopened (scripts/test, two tests at a time).
        qreal x = 20;
        QTRY_VERIFY(
            (QTest::mouseMove(w.window, fullScreenButton->mapToScene(QPointF(x = 44 - x, 22)).toPoint()),
             tip->property("opened").toBool()));
        QVERIFY(tip->property("y").toReal() >= fullScreenButton->height());
        QTest::mouseMove(w.window, QPoint(4, 4));

        // "Parar": the channel stays selected and described, the player goes.
        QVERIFY(w.click(item("botaoParar")));
        QTRY_VERIFY(!player());
        QVERIFY(item("playCentral")->isVisible());
        QVERIFY(!item("botaoParar")->isVisible());
        QVERIFY(visibleInline(0, "liveTag"));
        QCOMPARE(HomeWindow::text(item("canalPalco")), first.name);
        QVERIFY(w.photo(QStringLiteral("direto-parado")));
        QVERIFY(w.photo(QStringLiteral("direto-parado-1920x1080"), QSize(1920, 1080)));
        QVERIFY(w.photo(QStringLiteral("direto-parado-pequena"), QSize(1024, 640)));

        // "Ver agora" brings a new player; pressing it again keeps that one.
        QVERIFY(w.click(item("botaoVerAgora")));
        QTRY_VERIFY(player());
        QPointer<QQuickItem> fresh = player();
        QVERIFY(w.click(item("botaoVerAgora")));
        QTest::qWait(50);
        QCOMPARE(player(), fresh.data());

        // "Ecra inteiro" takes that same player's view to the whole window, and it comes back.
        QQuickItem* vista = st->pega()->vista();
        QVERIFY(vista);
        QVERIFY(w.click(item("botaoEcraInteiro")));
        QTRY_VERIFY(vista->property("fullScreen").toBool());
        QCOMPARE(player(), fresh.data());
        QVERIFY(w.photo(QStringLiteral("direto-ecra-inteiro")));
        QVERIFY(QMetaObject::invokeMethod(vista, "leaveFullScreen"));
        QVERIFY(!vista->property("fullScreen").toBool());
        QCOMPARE(player(), fresh.data());
        w.window->resize(1280, 720);

        // The central button after another stop.
        QVERIFY(w.click(item("botaoParar")));
        QTRY_VERIFY(!player());
        QVERIFY(w.click(item("playCentral")));
        QTRY_VERIFY(player());

        // Another row: a new player for that channel, the live tag moves.
        QVERIFY(w.click(find(line(2), "playLinha")));
        QTRY_COMPARE(player()->property("title").toString(), st->channels().at(2).name);
        QVERIFY(visibleInline(2, "liveTag"));
        QVERIFY(!visibleInline(0, "liveTag"));

        // Another rail section stops the preview after the frame; back in "Direto" it stays
        // stopped with the channel still selected.
        QVERIFY(w.click(item("rail1")));
        QTRY_VERIFY(!player());
        QVERIFY(w.click(item("rail0")));
        QTest::qWait(50);
        QVERIFY(!player());
        QVERIFY(item("playCentral")->isVisible());
        QCOMPARE(st->selectedId(), st->channels().at(2).id);
    }

    // Clicking through channels quickly leaves exactly one player, on the last channel clicked,
    // playing; the players passed over release their cores.
    void quickSwitching() {
        QVERIFY(openSection());
        DiretoState* st = screenState();
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(w.click(line(i)));
            QTest::qWait(i % 2 ? 30 : 120); // some mid-opening, some just loaded
        }
        const XtItem last = st->channels().at(6);
        QTRY_COMPARE(player()->property("url").toString(), last.url);
        auto* video = qobject_cast<MpvVideo*>(find(player(), "video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->withImage(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::liveCores(), 1, 10000);
        QCOMPARE(UltimoCanal::id.value_or(QString()), last.id);
    }

    // A full-page player stops the preview first; its back arrow returns home with the channel
    // still selected and the stage stopped.
    void fullPagePlayerStopsThePreview() {
        QVERIFY(openSection());
        DiretoState* st = screenState();
        const QString selected = st->selectedId();
        auto* home = item("homeScreen")->findChild<HomeScreenState*>();
        QVERIFY(home && home->navigator());
        home->navigator()->push("PlayerScreen", {{"title", "Filme de Teste"},
                                                 {"url", sim.baseUrl() + "/media/vod/20001.mp4"},
                                                 {"itemId", "20001"}});
        QTRY_COMPARE(w.currentPage(), QStringLiteral("playerScreen"));
        QTRY_VERIFY(!st->hasPalco());
        QCOMPARE(st->selectedId(), selected);
        auto* video = qobject_cast<MpvVideo*>(item("video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->withImage(), 20000);
        QVERIFY(w.click(item("voltar")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("homeScreen"));
        QVERIFY(!player());
        QVERIFY(item("playCentral")->isVisible());
    }

    // A logo that does not load, and a channel without one, show the grey television. (Pictures
    // are cached for the whole process, so the failing one is a logo no other test loads.)
    void failingLogo() {
        UltimoCanal::guardar(QStringLiteral("1150"));
        QVERIFY(sim.override({{"path", "/img/logo/1150.png"}, {"status", 404}}));
        QVERIFY(openSection());
        DiretoState* st = screenState();
        QCOMPARE(st->selectedId(), QStringLiteral("1150"));
        QQuickItem* palco = item("logoPalco");
        QTRY_VERIFY(!find(palco, "imagemLogo")->isVisible());
        QVERIFY(find(palco, "televisaoLogo")->isVisible());
        QTRY_VERIFY(!sim.requests("/img/logo/1150.png").isEmpty());

        // The list shows the remembered channel, far down; the row above it has a logo that
        // loads, and shows the picture.
        const int above = st->list()->lineOf(QStringLiteral("1150")) - 1;
        QTRY_VERIFY(line(above));
        QQuickItem* image = find(line(above), "imagemLogo");
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QVERIFY(image->isVisible());
        QVERIFY(!find(line(above), "televisaoLogo")->isVisible());

        // A station without a logo.
        st->chooseCategory(QStringLiteral("12"));
        QTRY_VERIFY(!st->aCarregar());
        st->select(11);
        QCOMPARE(st->selected()->name, QStringLiteral("Rádio Ilhas"));
        QVERIFY(!st->selected()->icon);
        QTRY_VERIFY(find(palco, "televisaoLogo")->isVisible());
        QVERIFY(!find(palco, "imagemLogo")->isVisible());
    }

    // A channel name with markup is shown as the characters it is, in its row and on the stage:
    // nothing bold, no entity decoded, and the picture it names never requested.
    void markupInANameIsText() {
        const QString name =
            QStringLiteral("<b>Negrito</b> &amp; <i>it\u00e1lico</i> <img src=\"%1/marker.png\">")
                .arg(sim.baseUrl());
        const QString token = sim.login(QCoro::waitFor(Gateway::deviceSn()));
        const PanelSim::Reply all =
            sim.get(QStringLiteral("/api/v1/xt?action=get_live_streams"), sim.sessionHeaders(token));
        QCOMPARE(all.status, 200);
        QJsonArray channels = QJsonDocument::fromJson(all.body).array();
        QVERIFY(!channels.isEmpty());
        QJsonObject first = channels.first().toObject();
        const QString id = first.value("stream_id").toVariant().toString();
        first["name"] = name;
        channels[0] = first;
        QVERIFY(sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_streams"}, {"body", channels}}));
        UltimoCanal::guardar(id);
        QVERIFY(openSection());
        DiretoState* st = screenState();
        QCOMPARE(st->selectedId(), id);

        QTRY_VERIFY(line(st->list()->lineOf(id)));
        QQuickItem* row = find(line(st->list()->lineOf(id)), "nomeCanal");
        QQuickItem* stage = item("canalPalco");
        for (QQuickItem* text : {row, stage}) {
            QVERIFY(text);
            QCOMPARE(HomeWindow::text(text), name);
            // Drawn as plain text: the whole string's width in the item's own font, where rich text
            // would measure "Negrito & itálico" and a picture.
            const QFontMetricsF metrics(text->property("font").value<QFont>());
            QVERIFY2(qAbs(text->implicitWidth() - metrics.horizontalAdvance(name)) < 1.5,
                     qPrintable(QStringLiteral("%1 against %2")
                                    .arg(text->implicitWidth())
                                    .arg(metrics.horizontalAdvance(name))));
        }

        // The stage's logo loads from the same simulator, so by the time it is up (and a moment
        // later) a picture named in the text would have been asked for too.
        QTRY_COMPARE(find(item("logoPalco"), "imagemLogo")->property("status").toInt(), 1); // Image.Ready
        QTest::qWait(500);
        QVERIFY(!sim.requests().isEmpty());
        QCOMPARE(sim.requests(QStringLiteral("/marker.png")).size(), 0);
    }

    // "★ Favoritos" lists the live favourites, each row with its own channel's programme.
    void favoritesChip() {
        QVERIFY(openSection());
        DiretoState* st = screenState();
        const XtItem fav = st->channels().at(6);
        QCoro::waitFor(Favorites::toggle(fav));
        QVERIFY(w.click(item("chipFavoritos")));
        QCOMPARE(HomeWindow::text(item("contagemCanais")), QStringLiteral("1 favoritos"));
        QVERIFY(item("chipFavoritos")->property("selected").toBool());
        QVERIFY(!item("chipCategoria0")->property("selected").toBool());
        QTRY_COMPARE(item("listaCanais")->property("count").toInt(), 1);
        QTRY_COMPARE(inRow(0, "nomeCanal"), fav.name);
        QTRY_COMPARE(inRow(0, "infoPrograma"), QCoro::waitFor(Gateway::nowNext(fav.id)).now->title);
        QVERIFY(w.photo(QStringLiteral("direto-favoritos")));

        // The star on the stage follows the store at once. The channel's day guide is waited
        // for first: its arrival redraws the list, which would recount the favourites.
        QVERIFY(w.click(line(0)));
        QTRY_VERIFY(!st->property("current").toMap().isEmpty());
        QTRY_COMPARE(HomeWindow::text(find(item("botaoFavorito"), "rotuloBtn")),
                     QStringLiteral("Nos favoritos"));
        QVERIFY(w.click(item("botaoFavorito")));
        QTRY_COMPARE(HomeWindow::text(find(item("botaoFavorito"), "rotuloBtn")), QStringLiteral("Favorito"));
        QVERIFY(!Favorites::isFav(QStringLiteral("live"), fav.id));
        QCOMPARE(HomeWindow::text(item("contagemCanais")), QStringLiteral("1 favoritos")); // until a redraw
    }

    // The chip row: wheel to the far right hides the right strip, back to the start hides the
    // left one, and more than 4 px from the start shows it; a strip click moves 280 px.
    void chipScrollEdges() {
        QVERIFY(openSection());
        QQuickItem* chips = item("chipsDireto");
        QQuickItem* fl = item("chipsFlick");
        QQuickItem* leftSide = item("leftEdge");
        QQuickItem* rightSide = item("rightEdge");
        QTRY_VERIFY(rightSide->isVisible());
        QVERIFY(!leftSide->isVisible());
        QCOMPARE(chips->height(), 34.0);
        const qreal maxValue = fl->property("contentWidth").toReal() - fl->width();
        QVERIFY(maxValue > 600);

        wheel(chips, {}, QPoint(0, -100000)); // the vertical delta is the larger
        QCOMPARE(fl->property("contentX").toReal(), maxValue);
        QVERIFY(!rightSide->isVisible());
        QVERIFY(leftSide->isVisible());

        wheel(chips, QPoint(100000, 10)); // back to the start, horizontally
        QCOMPARE(fl->property("contentX").toReal(), 0.0);
        QVERIFY(!leftSide->isVisible());
        wheel(chips, QPoint(-4, 0));
        QVERIFY(!leftSide->isVisible());
        wheel(chips, QPoint(-1, 0));
        QCOMPARE(fl->property("contentX").toReal(), 5.0);
        QVERIFY(leftSide->isVisible());

        QVERIFY(w.click(rightSide));
        QTRY_COMPARE(fl->property("contentX").toReal(), 285.0);
        QVERIFY(w.click(leftSide));
        QTRY_COMPARE(fl->property("contentX").toReal(), 5.0);

        // A drag to the left moves the row the other way.
        const QPoint de = chips->mapToScene(QPointF(chips->width() - 60, 17)).toPoint();
        QTest::mousePress(w.window, Qt::LeftButton, {}, de);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(w.window, de - QPoint(i * 20, 0), 10);
        QTest::mouseRelease(w.window, Qt::LeftButton, {}, de - QPoint(200, 0), 10);
        QTRY_VERIFY(fl->property("contentX").toReal() > 100);
    }

    // The keyboard in the live section: the list holds the focus from the start; ↑/↓ move its
    // cursor (drawn), Enter plays; the player's keys reach the stage's player; full screen and
    // back leaves the arrows working; Tab shows where it is on every stop; a page pushed and
    // popped takes the focus and gives it back.
    void keyboard() {
        QVERIFY(openSection());
        DiretoState* st = screenState();
        QQuickItem* list = item("listaCanais");
        // The list gives its focus on to its current row; either way the keys go through it.
        auto inList = [&] {
            for (QQuickItem* f = w.window->activeFocusItem(); f; f = f->parentItem())
                if (f == list) return true;
            return false;
        };
        QTRY_VERIFY(inList());
        const int start = st->list()->lineOf(st->selectedId());
        QVERIFY(start >= 0);
        QTRY_COMPARE(list->property("currentIndex").toInt(), start); // the cursor starts there

        QTest::keyClick(w.window, Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), start + 1);
        QTRY_VERIFY(find(line(start + 1), "anelFoco")->isVisible());
        QVERIFY(!find(line(start), "anelFoco")->isVisible());
        // Drawn, too, while the stage previews (the rows are then textures of their own).
        QVERIFY(st->hasPalco());
        QTRY_VERIFY(w.ringDrawn(find(line(start + 1), "anelFoco")));
        QCOMPARE(st->selectedId(), st->channels().at(start).id); // moving does not play
        QTest::keyClick(w.window, Qt::Key_Return);
        const XtItem next = st->channels().at(start + 1);
        QCOMPARE(st->selectedId(), next.id);
        QTRY_VERIFY(player() && player()->property("url").toString() == next.url);

        auto* ps = player()->property("screenState").value<PlayerScreenState*>();
        QVERIFY(ps);
        QTRY_VERIFY_WITH_TIMEOUT(ps->player()->playing(), 20000);
        QTest::keyClick(w.window, Qt::Key_Space);
        QTRY_VERIFY(ps->player()->pause());
        QTest::keyClick(w.window, Qt::Key_Space);
        QTRY_VERIFY(!ps->player()->pause());
        const bool muted = ps->player()->muted();
        QTest::keyClick(w.window, Qt::Key_M);
        QTRY_COMPARE(ps->player()->muted(), !muted);
        QTest::keyClick(w.window, Qt::Key_M);
        QTRY_COMPARE(ps->player()->muted(), muted);

        QQuickItem* view = find(player(), "vistaLeitor");
        QTest::keyClick(w.window, Qt::Key_F);
        QTRY_VERIFY(view->property("fullScreen").toBool());
        QTest::keyClick(w.window, Qt::Key_Escape);
        QTRY_VERIFY(!view->property("fullScreen").toBool());
        QTest::keyClick(w.window, Qt::Key_Up);
        QCOMPARE(list->property("currentIndex").toInt(), start);
        QVERIFY(inList());

        // Tab: every stop is visible and shows its ring (the list shows it on its cursor row).
        QStringList stops;
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(w.window, Qt::Key_Tab);
            QQuickItem* f = w.window->activeFocusItem();
            QVERIFY2(f && f->isVisible(), qPrintable(QString::number(i)));
            const bool onList = inList();
            QQuickItem* ring =
                onList ? find(line(list->property("currentIndex").toInt()), "anelFoco") : find(f, "anelFoco");
            QVERIFY2(ring && ring->isVisible(),
                     qPrintable(f->objectName() + " " + f->metaObject()->className()));
            // While the stage previews, much of the window is drawn into textures of its own.
            QTRY_VERIFY2(w.ringDrawn(ring), qPrintable(f->objectName() + " " + f->metaObject()->className()));
            stops << f->objectName();
            if (onList) break;
        }
        QVERIFY2(stops.contains("rail4") && stops.contains("botaoParar") && stops.contains("botaoVerAgora"),
                 qPrintable(stops.join(',')));

        // A full page takes the keys; its back arrow gives them back to the list.
        auto* home = item("homeScreen")->findChild<HomeScreenState*>();
        home->navigator()->push("PlayerScreen", {{"title", "Filme de Teste"},
                                                 {"url", sim.baseUrl() + "/media/vod/20001.mp4"},
                                                 {"itemId", "20001"}});
        QTRY_COMPARE(w.currentPage(), QStringLiteral("playerScreen"));
        QTRY_COMPARE(w.window->activeFocusItem(), item("vistaLeitor"));
        QTest::keyClick(w.window, Qt::Key_Escape);
        QTRY_COMPARE(w.currentPage(), QStringLiteral("homeScreen"));
        QTRY_VERIFY(inList());
    }

    // While the stage previews, the live dots step with its pictures: the window draws no frame
    // of its own for them (it drew one more for each step, two for the selected row's).
    void pulseStepsWithThePictures() {
        QVERIFY(openSection());
        auto* video = qobject_cast<MpvVideo*>(find(player(), "video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->withImage(), 20000);
        QQuickItem* dot = find(line(screenState()->list()->lineOf(screenState()->selectedId())), "pulso");
        QVERIFY(dot && dot->isVisible());
        // Someone is there, nothing is hovered, and the picture's controls have faded out.
        QTest::mouseMove(w.window, QPoint(1278, 718));
        QTest::qWait(4000);
        VideoBeat beats;
        QSignalSpy pictures(&beats, &VideoBeat::beat);
        QSignalSpy stepped(dot, SIGNAL(stepChanged()));
        std::atomic<int> frames = 0; // counted on the render thread
        const auto counting = connect(
            w.window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        QTest::qWait(3000);
        disconnect(counting);
        QVERIFY2(stepped.count() >= 3, qPrintable(QString::number(stepped.count())));
        QVERIFY2(
            frames <= pictures.count() + 4,
            qPrintable(QStringLiteral("%1 frames for %2 pictures").arg(frames.load()).arg(pictures.count())));
    }

    // With the stage stopped two dots are in sight, the stage's and the selected row's: they step
    // together, so the window draws a frame a step, not two (each dot on a timer of its own
    // stepped out of phase with the other: twelve frames a second instead of six).
    void dotsStepTogether() {
        QVERIFY(openSection());
        QVERIFY(w.click(item("botaoParar")));
        QTRY_VERIFY(!player());
        QQuickItem* stageDot = find(item("liveTagPalco"), "pulso");
        QQuickItem* rowDot = find(line(screenState()->list()->lineOf(screenState()->selectedId())), "pulso");
        QTRY_VERIFY(stageDot && stageDot->isVisible() && rowDot && rowDot->isVisible());
        QTest::mouseMove(w.window, QPoint(1278, 718));
        QTest::qWait(
            3000); // the stop's own frames (the stage's guide, its pictures); someone is there for 30 s
        std::atomic<int> frames = 0; // counted on the render thread
        const auto counting = connect(
            w.window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        QSignalSpy stepped(rowDot, SIGNAL(stepChanged()));
        for (int i = 0; i < 8; ++i) {
            QTest::qWait(250);
            QCOMPARE(stageDot->property("step").toInt(), rowDot->property("step").toInt());
        }
        disconnect(counting);
        QVERIFY2(stepped.count() >= 8, qPrintable(QString::number(stepped.count())));
        QVERIFY2(
            frames <= stepped.count() + 3,
            qPrintable(QStringLiteral("%1 frames for %2 steps").arg(frames.load()).arg(stepped.count())));
    }

    // The live dot steps while someone uses the window and rests, unchanged, once nobody has
    // for a while; the next pointer movement starts it again.
    void pulseRestsWhenNobodyIsThere() {
        UserPresence::awayAfterMs = 1500;
        const bool started = openSection();
        UserPresence::awayAfterMs = 30000;
        QVERIFY(started);
        QQuickItem* dot = find(line(screenState()->list()->lineOf(screenState()->selectedId())), "pulso");
        QVERIFY(dot && dot->isVisible());
        QTest::mouseMove(w.window, QPoint(600, 400));
        const int before = dot->property("step").toInt();
        QTRY_VERIFY(dot->property("step").toInt() != before);

        QTRY_COMPARE_WITH_TIMEOUT(dot->property("step").toInt(), 6, 4000);
        QTest::qWait(600); // several steps' worth
        QCOMPARE(dot->property("step").toInt(), 6);

        // The pointer keeps moving, as a user's does: on a starved machine a single movement's
        // presence could run out before the dot's first step was due.
        QSignalSpy stepped(dot, SIGNAL(stepChanged()));
        int x = 610;
        QTRY_VERIFY((QTest::mouseMove(w.window, QPoint(x = 1230 - x, 410)), stepped.count() > 0));
    }
};

QTEST_MAIN(TestLiveUi)
#include "test_direto_ui.moc"

#include "player/mpv_video.h"
#include "core/log.h"

#include "player/mpv_names.h"
#include "services/video_beat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <mutex>
#include <vector>

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    return ctx ? reinterpret_cast<void*>(ctx->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the GUI thread and outlives every callback of the render context that points at
// it: the context is freed first and only then this object's deletion scheduled. Once its view
// has gone (the context parked, below), a new frame of the core asks its window for a frame.
class Bridge : public QObject {
  public:
    explicit Bridge(MpvVideo* item) : m_item(item), m_window(item->window()) {}
    void requestImage() {
        if (m_item) {
            m_item->update();
            // Ornaments waiting for a picture move on now, in the frame this one causes.
            VideoBeat::picture();
        } else if (m_window) {
            m_window->update();
        }
    }
    void ready() {
        if (m_item) m_item->_renderReady();
    }
    void first() {
        if (m_item) m_item->_firstImage();
    }

  private:
    QPointer<MpvVideo> m_item;
    QPointer<QQuickWindow> m_window;
};

// Consumes the frame the core's video output waits to have drawn, drawing nothing: the output
// waits up to 200 ms for each frame it hands over, and a core that waits there answers late to
// everything, its stop and the release of its video output included. On the render thread.
void skipFrame(mpv_render_context* ctx) {
    if (!(mpv_render_context_update(ctx) & MPV_RENDER_UPDATE_FRAME)) return;
    int skip = 1, block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(ctx, params);
}

// Freeing a render context waits until its core has let its video output go: for a core still
// playing, as long as the core takes to answer, all of it on the render thread, where the UI
// thread waits at its next sync (leaving the live section froze the window some 240 ms, and
// every switch of the stage's channel paid the same). A view goes with its player, which tells
// its core to stop as it goes, after which the core lets the output go by itself; so the context
// of a view that goes is parked instead: the window's render thread keeps taking the frames the
// core still hands over (drawing none), a watcher follows the core until its output is gone (or
// a few seconds pass), and the context is freed at the window's next frame, when that costs
// nothing. A core has one render context at a time: a new view of the same core (the player
// handed to the full page) frees the parked one first. A window that goes frees whatever it
// still has parked.
struct Parked {
    QQuickWindow* window;
    mpv_render_context* ctx;
    std::shared_ptr<mpv_handle> core;
    Bridge* bridge;
    // Set by the watcher once the core's output is gone or its wait ran out, and when the
    // context is freed (which ends the watcher early).
    std::shared_ptr<std::atomic<bool>> released;
};
std::mutex g_parkedLock;
std::vector<Parked> g_parked;
QSet<QQuickWindow*> g_hooked;
constexpr int kParkedWaitMs = 3000;

// Their own few threads: a watcher mostly sleeps, and queued behind the players' jobs (or they
// behind it) it would hold up the very stop it waits for.
QThreadPool* watchers() {
    static QThreadPool pool;
    return &pool;
}

// On the render thread, the window's context current: frees the entries `which` picks.
template <typename Pick> void freeParked(Pick which) {
    std::vector<Parked> now;
    {
        std::lock_guard lock(g_parkedLock);
        auto keep = std::stable_partition(g_parked.begin(), g_parked.end(),
                                          [&](const Parked& p) { return !which(p); });
        std::move(keep, g_parked.end(), std::back_inserter(now));
        g_parked.erase(keep, g_parked.end());
    }
    for (Parked& p : now) {
        skipFrame(p.ctx); // a last frame waiting is let go at once, not after its time-out
        mpv_render_context_free(p.ctx);
        *p.released = true;
        p.bridge->deleteLater();
    }
}

// On the render thread, before each frame of `window`: frees what is released, takes the
// frames the others' cores still hand over.
void serviceParked(QQuickWindow* window) {
    bool any = false;
    std::vector<mpv_render_context*> waiting;
    {
        std::lock_guard lock(g_parkedLock);
        for (const Parked& p : g_parked) {
            if (p.window != window) continue;
            any = true;
            if (!*p.released) waiting.push_back(p.ctx);
        }
    }
    if (!any) return;
    window->beginExternalCommands();
    // Only the render thread frees an entry, so these stay valid.
    for (mpv_render_context* ctx : waiting)
        skipFrame(ctx);
    freeParked([window](const Parked& p) { return p.window == window && *p.released; });
    window->endExternalCommands();
}

void hook(QQuickWindow* window) {
    if (g_hooked.contains(window)) return;
    g_hooked.insert(window);
    QObject::connect(
        window, &QQuickWindow::beforeRendering, window, [window] { serviceParked(window); },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::sceneGraphInvalidated, window,
        [window] { freeParked([window](const Parked& p) { return p.window == window; }); },
        Qt::DirectConnection);
    QObject::connect(window, &QObject::destroyed, [window] {
        std::lock_guard lock(g_parkedLock);
        g_hooked.remove(window);
    });
}

// On the render thread, the update callback already pointing at the bridge.
void park(QQuickWindow* window, mpv_render_context* ctx, std::shared_ptr<mpv_handle> core, Bridge* bridge) {
    auto released = std::make_shared<std::atomic<bool>>(false);
    const std::weak_ptr<mpv_handle> watched = core;
    {
        std::lock_guard lock(g_parkedLock);
        g_parked.push_back({window, ctx, std::move(core), bridge, released});
        hook(window);
    }
    const QPointer<QQuickWindow> toUpdate(window);
    watchers()->start([watched, released, toUpdate] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kParkedWaitMs) {
            if (*released) return; // freed meanwhile: by a new view of its core, or its window
            const std::shared_ptr<mpv_handle> core = watched.lock();
            if (!core) return;
            char* vo = mpv_get_property_string(core.get(), mpvprop::kCurrentVo);
            const bool active = vo && *vo;
            mpv_free(vo);
            if (!active) break;
            QThread::msleep(15);
        }
        *released = true;
        // A frame of the window, so the context is freed now, not whenever the window changes.
        auto* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [toUpdate] {
            if (toUpdate) toUpdate->update();
        });
    });
}

// On the render thread, before a new context is made for `core`: its parked one goes now.
void reclaim(mpv_handle* core) {
    freeParked([core](const Parked& p) { return p.core.get() == core; });
}

class MpvRenderer : public QQuickFramebufferObject::Renderer {
  public:
    MpvRenderer(MpvVideo* item, std::shared_ptr<mpv_handle> core)
        : m_core(std::move(core)), m_window(item->window()) {
        m_bridge = new Bridge(item);
        m_bridge->moveToThread(item->thread());
        // The renderer lets it go with deleteLater, from the render thread; a window closed
        // after the last pass of the event loop (the end of the program) would leave it for
        // good. As the application's child it goes with the application at the latest. The
        // parent is set on the bridge's own thread (a parent's children change only there);
        // a bridge deleted first takes the queued call with it.
        QMetaObject::invokeMethod(
            m_bridge, [b = m_bridge] { b->setParent(QCoreApplication::instance()); }, Qt::QueuedConnection);
        if (!m_core) return; // no player attached: draws nothing
        reclaim(m_core.get());
        mpv_opengl_init_params gl{procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_ctx, m_core.get(), params) < 0) {
            qCWarning(lcPlayer) << "no render context for the video";
            m_ctx = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(
            m_ctx,
            [](void* p) {
                QMetaObject::invokeMethod(static_cast<Bridge*>(p), &Bridge::requestImage,
                                          Qt::QueuedConnection);
            },
            m_bridge);
        QMetaObject::invokeMethod(m_bridge, &Bridge::ready, Qt::QueuedConnection);
    }

    ~MpvRenderer() override {
        // The context goes before the core can: parked, the entry keeps the core until then.
        if (m_ctx && m_window) {
            park(m_window, m_ctx, m_core, m_bridge);
            return;
        }
        if (m_ctx) mpv_render_context_free(m_ctx);
        m_bridge->deleteLater();
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size);
    }

    // With the GUI thread waiting: a stream begun since the last first frame gets its own.
    void synchronize(QQuickFramebufferObject* item) override {
        m_hold = static_cast<MpvVideo*>(item)->holdsPicture();
        const int generation = static_cast<MpvVideo*>(item)->streamGeneration();
        if (generation != m_generation) {
            m_generation = generation;
            m_first = false;
        }
    }

    void render() override {
        if (!m_ctx) return;
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flip = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const bool newFrame = mpv_render_context_update(m_ctx) & MPV_RENDER_UPDATE_FRAME;
        // Reopening a lost stream: each attempt has no video until it plays, and mpv would draw
        // black over the last picture. Left undrawn, the framebuffer keeps that picture under
        // the notice until the stream is back.
        if (m_hold && !hasVideo()) return;
        mpv_render_context_render(m_ctx, params);
        // A frame that carries video (mpv also asks to draw before there is any).
        if (newFrame && !m_first && hasVideo()) {
            m_first = true;
            QMetaObject::invokeMethod(m_bridge, &Bridge::first, Qt::QueuedConnection);
        }
    }

  private:
    bool hasVideo() const {
        int64_t w = 0;
        return mpv_get_property(m_core.get(), mpvprop::kWidth, MPV_FORMAT_INT64, &w) >= 0 && w > 0;
    }

    std::shared_ptr<mpv_handle> m_core;
    QQuickWindow* m_window = nullptr;
    mpv_render_context* m_ctx = nullptr;
    bool m_hold = false;
    Bridge* m_bridge = nullptr;
    bool m_first = false;
    int m_generation = 0;
};

} // namespace

MpvVideo::MpvVideo(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    // The framebuffer has the item's size in pixels, so its texture is drawn one pixel for one:
    // sampled without filtering it looks the same, and without a graphics card each frame's
    // copy into the window costs half as much.
    setSmooth(false);
}

void MpvVideo::setPlayer(MpvPlayer* l) {
    if (m_player == l) return;
    if (m_player) disconnect(m_player, nullptr, this, nullptr);
    m_player = l;
    if (l) {
        l->videoAttached();
        connect(l, &MpvPlayer::streamStarted, this, &MpvVideo::streamStarted);
    }
    emit playerChanged();
    update();
}

QQuickFramebufferObject::Renderer* MpvVideo::createRenderer() const {
    auto* self = const_cast<MpvVideo*>(this);
    return new MpvRenderer(self, m_player ? m_player->core() : nullptr);
}

void MpvVideo::itemChange(ItemChange change, const ItemChangeData& value) {
    // Out of its window (a stage player thrown away by the next click), the renderer and its
    // render context go at the next frame: a stream opened after that has no video output.
    if (change == ItemSceneChange && m_player) m_player->videoInWindow(value.window != nullptr);
    QQuickFramebufferObject::itemChange(change, value);
}

void MpvVideo::streamStarted() {
    ++m_streamGeneration;
    if (m_withImage) {
        m_withImage = false;
        emit withImageChanged();
    }
    update();
}

void MpvVideo::_renderReady() {
    if (m_player) m_player->videoReady();
}

void MpvVideo::_firstImage() {
    if (m_withImage) return;
    m_withImage = true;
    // Info level (off unless asked for): the start-up benchmark waits for this line.
    qCInfo(lcPlayer) << "first picture";
    emit withImageChanged();
    emit firstImage();
}

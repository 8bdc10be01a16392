#include "player/mpv_video.h"

#include "player/mpv_names.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <mutex>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    return ctx ? reinterpret_cast<void*>(ctx->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the GUI thread and outlives every callback of the render context that points at
// it: the renderer frees or parks the context (taking its callback away) first and only then
// schedules this object's deletion.
class Bridge : public QObject {
  public:
    explicit Bridge(MpvVideo* item) : m_item(item) {}
    void requestImage() {
        if (m_item) m_item->update();
    }
    void ready() {
        if (m_item) m_item->_renderReady();
    }
    void first() {
        if (m_item) m_item->_firstImage();
    }

  private:
    QPointer<MpvVideo> m_item;
};

// Freeing a render context waits until its core has let its video output go. For a core still
// playing that takes as long as the core needs to answer (some 200 ms on a busy machine), all of
// it on the render thread, where the UI thread waits for it at its next sync: leaving the live
// section froze the window that long. A view goes with its player, which tells its core to stop
// as it goes, after which the core lets the output go by itself; so the context of a view that
// goes is parked instead, a worker watches the core until its output is gone (or a few seconds
// pass), and the context is freed before the next sync of its window, when it costs nothing. A
// core has one render context at a time: a new view of the same core (the player handed to the
// full page) frees the parked one first, as it always did. A window that goes frees whatever it
// still has parked. A parked context is never drawn or updated: without advanced control mpv
// asks nothing of the render thread meanwhile, and the video output's wait for its last frame
// to be drawn ends by its own time-out.
struct Parked {
    QQuickWindow* window;
    mpv_render_context* ctx;
    std::shared_ptr<mpv_handle> core;
    // Set by the watcher once the core's video output is gone, and when the context is freed
    // (which ends the watcher early).
    std::shared_ptr<std::atomic<bool>> released;
};
std::mutex g_parkedLock;
std::vector<Parked> g_parked;
QSet<QQuickWindow*> g_hooked;
// The longest a parked context waits for its core; then it is freed regardless.
constexpr int kParkedWaitMs = 3000;

// On `window`'s render thread, its context current.
void freeParked(QQuickWindow* window, bool all) {
    std::vector<Parked> now;
    {
        std::lock_guard lock(g_parkedLock);
        auto keep = std::stable_partition(g_parked.begin(), g_parked.end(), [&](const Parked& p) {
            return p.window != window || !(all || *p.released);
        });
        std::move(keep, g_parked.end(), std::back_inserter(now));
        g_parked.erase(keep, g_parked.end());
    }
    for (Parked& p : now) {
        mpv_render_context_free(p.ctx);
        *p.released = true;
    }
}

// On the render thread, before a new context is made for `core`: its parked one goes now.
void reclaim(QQuickWindow* window, mpv_handle* core) {
    std::vector<Parked> now;
    {
        std::lock_guard lock(g_parkedLock);
        auto keep = std::stable_partition(g_parked.begin(), g_parked.end(),
                                          [&](const Parked& p) { return p.core.get() != core; });
        std::move(keep, g_parked.end(), std::back_inserter(now));
        g_parked.erase(keep, g_parked.end());
    }
    for (Parked& p : now) {
        if (p.window != window) qCWarning(lcPlayer) << "contexto de desenho de outra janela libertado aqui";
        mpv_render_context_free(p.ctx);
        *p.released = true;
    }
}

// On the render thread: parks `ctx`, hooking its window the first time.
void park(QQuickWindow* window, mpv_render_context* ctx, std::shared_ptr<mpv_handle> core) {
    auto released = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<mpv_handle> watched = core;
    {
        std::lock_guard lock(g_parkedLock);
        g_parked.push_back({window, ctx, std::move(core), released});
        if (!g_hooked.contains(window)) {
            g_hooked.insert(window);
            QObject::connect(
                window, &QQuickWindow::beforeSynchronizing, window, [window] { freeParked(window, false); },
                Qt::DirectConnection);
            QObject::connect(
                window, &QQuickWindow::sceneGraphInvalidated, window, [window] { freeParked(window, true); },
                Qt::DirectConnection);
            QObject::connect(window, &QObject::destroyed, [window] {
                std::lock_guard lock(g_parkedLock);
                g_hooked.remove(window);
            });
        }
    }
    const QPointer<QQuickWindow> toUpdate(window);
    const bool started = MpvPlayer::runOnWorker([watched, released, toUpdate] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kParkedWaitMs) {
            if (*released) return; // freed meanwhile: by a new view of its core, or its window
            const std::shared_ptr<mpv_handle> core = watched.lock();
            if (!core) return; // freed with its window meanwhile
            char* vo = mpv_get_property_string(core.get(), mpvprop::kCurrentVo);
            const bool active = vo && *vo;
            mpv_free(vo);
            if (!active) break;
            QThread::msleep(20);
        }
        *released = true;
        // A frame, so that the context is freed now and not whenever the window next changes.
        auto* app = QCoreApplication::instance();
        if (!app) return; // the process is ending: the window frees it as it goes
        QMetaObject::invokeMethod(app, [toUpdate] {
            if (toUpdate) toUpdate->update();
        });
    });
    if (!started) *released = true; // the process is ending: freed at the next sync
}

class MpvRenderer : public QQuickFramebufferObject::Renderer {
  public:
    MpvRenderer(MpvVideo* item, std::shared_ptr<mpv_handle> core)
        : m_core(std::move(core)), m_window(item->window()) {
        m_bridge = new Bridge(item);
        m_bridge->moveToThread(item->thread());
        if (!m_core) return; // no player attached: draws nothing
        reclaim(m_window, m_core.get());
        mpv_opengl_init_params gl{procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_ctx, m_core.get(), params) < 0) {
            qCWarning(lcPlayer) << "sem contexto de desenho do vídeo";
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
        // The context goes before the core can (the parked entry keeps the core until then).
        if (m_ctx) {
            if (m_window) {
                // The bridge goes now: mpv calls its callback under the same lock this takes,
                // so none is running or comes after.
                mpv_render_context_set_update_callback(m_ctx, nullptr, nullptr);
                park(m_window, m_ctx, m_core);
            } else
                mpv_render_context_free(m_ctx);
        }
        m_bridge->deleteLater();
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size);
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
        mpv_render_context_render(m_ctx, params);
        if (newFrame && !m_first) {
            // A frame that carries video (mpv also asks to draw before there is any).
            int64_t w = 0;
            if (mpv_get_property(m_core.get(), mpvprop::kWidth, MPV_FORMAT_INT64, &w) >= 0 && w > 0) {
                m_first = true;
                QMetaObject::invokeMethod(m_bridge, &Bridge::first, Qt::QueuedConnection);
            }
        }
    }

  private:
    std::shared_ptr<mpv_handle> m_core;
    QQuickWindow* m_window = nullptr;
    mpv_render_context* m_ctx = nullptr;
    Bridge* m_bridge = nullptr;
    bool m_first = false;
};

} // namespace

MpvVideo::MpvVideo(QQuickItem* parent) : QQuickFramebufferObject(parent) {}

void MpvVideo::setPlayer(MpvPlayer* l) {
    if (m_player == l) return;
    m_player = l;
    if (l) l->videoAttached();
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

void MpvVideo::_renderReady() {
    if (m_player) m_player->videoReady();
}

void MpvVideo::_firstImage() {
    if (m_withImage) return;
    m_withImage = true;
    // Info level (off unless asked for): the start-up benchmark waits for this line.
    qCInfo(lcPlayer) << "primeira imagem";
    emit withImageChanged();
    emit firstImage();
}

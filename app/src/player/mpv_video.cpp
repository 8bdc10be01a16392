#include "player/mpv_video.h"

#include "player/mpv_names.h"

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <mpv/client.h>
#include <mpv/render_gl.h>

Q_DECLARE_LOGGING_CATEGORY(lcLeitor)

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    return ctx ? reinterpret_cast<void*>(ctx->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the GUI thread and outlives every callback of the render context that points at
// it: the renderer frees the context first and only then schedules this object's deletion.
class Ponte : public QObject {
  public:
    explicit Ponte(MpvVideo* item) : m_item(item) {}
    void pedirImagem() {
        if (m_item) m_item->update();
    }
    void pronto() {
        if (m_item) m_item->_renderPronto();
    }
    void primeira() {
        if (m_item) m_item->_primeiraImagem();
    }

  private:
    QPointer<MpvVideo> m_item;
};

class Renderizador : public QQuickFramebufferObject::Renderer {
  public:
    Renderizador(MpvVideo* item, std::shared_ptr<mpv_handle> nucleo) : m_nucleo(std::move(nucleo)) {
        m_ponte = new Ponte(item);
        m_ponte->moveToThread(item->thread());
        if (!m_nucleo) return; // no player attached: draws nothing
        mpv_opengl_init_params gl{procAddress, nullptr};
        int avancado = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &avancado},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_ctx, m_nucleo.get(), params) < 0) {
            qCWarning(lcLeitor) << "sem contexto de desenho do vídeo";
            m_ctx = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(
            m_ctx,
            [](void* p) {
                QMetaObject::invokeMethod(static_cast<Ponte*>(p), &Ponte::pedirImagem, Qt::QueuedConnection);
            },
            m_ponte);
        QMetaObject::invokeMethod(m_ponte, &Ponte::pronto, Qt::QueuedConnection);
    }

    ~Renderizador() override {
        // The context goes before the core can (the core may go right after, with m_nucleo).
        if (m_ctx) mpv_render_context_free(m_ctx);
        m_ponte->deleteLater();
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size);
    }

    void render() override {
        if (!m_ctx) return;
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo alvo{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int virar = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &alvo},
            {MPV_RENDER_PARAM_FLIP_Y, &virar},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const bool frameNovo = mpv_render_context_update(m_ctx) & MPV_RENDER_UPDATE_FRAME;
        mpv_render_context_render(m_ctx, params);
        if (frameNovo && !m_primeira) {
            // A frame that carries video (mpv also asks to draw before there is any).
            int64_t w = 0;
            if (mpv_get_property(m_nucleo.get(), mpvprop::kWidth, MPV_FORMAT_INT64, &w) >= 0 && w > 0) {
                m_primeira = true;
                QMetaObject::invokeMethod(m_ponte, &Ponte::primeira, Qt::QueuedConnection);
            }
        }
    }

  private:
    std::shared_ptr<mpv_handle> m_nucleo;
    mpv_render_context* m_ctx = nullptr;
    Ponte* m_ponte = nullptr;
    bool m_primeira = false;
};

} // namespace

MpvVideo::MpvVideo(QQuickItem* parent) : QQuickFramebufferObject(parent) {}

void MpvVideo::setLeitor(Leitor* l) {
    if (m_leitor == l) return;
    m_leitor = l;
    if (l) l->videoLigado();
    emit leitorChanged();
    update();
}

QQuickFramebufferObject::Renderer* MpvVideo::createRenderer() const {
    auto* self = const_cast<MpvVideo*>(this);
    return new Renderizador(self, m_leitor ? m_leitor->nucleo() : nullptr);
}

void MpvVideo::_renderPronto() {
    if (m_leitor) m_leitor->videoPronto();
}

void MpvVideo::_primeiraImagem() {
    if (m_comImagem) return;
    m_comImagem = true;
    // Info level (off unless asked for): the start-up benchmark waits for this line.
    qCInfo(lcLeitor) << "primeira imagem";
    emit comImagemChanged();
    emit primeiraImagem();
}

#include "widgets/sharedopengl.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Exported by QtGui (the setter behind Qt::AA_ShareOpenGLContexts), not declared in its public
// headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

void ensureSharedOpenGl() {
    if (QOpenGLContext::globalShareContext() != nullptr)
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
}

#include "WebEngineEnvironment.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QtGlobal>
#include <cstdio>
#include <unistd.h>

// Qt's own setter of the shared context, exported by QtGui but declared
// only in its private headers; QtWebEngine declares it the same way.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace WebEngineEnvironment {

namespace {

// The shared context this process made, released when the application
// goes (post routines run last-added first, so after the engine's own).
QOpenGLContext *ownShareContext = nullptr;

QtMessageHandler handlerBefore = nullptr;

// Qt warns that the attribute is set late. It matters only to contexts
// made before, and the program has none: its windows paint in software
// until the engine's view arrives.
void dropLateAttributeWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts")))
        return;
    if (handlerBefore)
        handlerBefore(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void releaseShareContext()
{
    if (QOpenGLContext::globalShareContext() == ownShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete ownShareContext;
    ownShareContext = nullptr;
}

} // namespace

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

void prepare()
{
    // Everyone else keeps the renderer sandbox.
    if (runningAsRoot() && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void shareOpenGLContexts()
{
    if (!QCoreApplication::instance() || QOpenGLContext::globalShareContext())
        return;
    // As the application makes it when the attribute is set at start; on a
    // platform without OpenGL the context stays invalid and the engine
    // paints in software.
    ownShareContext = new QOpenGLContext;
    ownShareContext->setFormat(QSurfaceFormat::defaultFormat());
    ownShareContext->create();
    qAddPostRoutine(releaseShareContext);
    qt_gl_set_global_share_context(ownShareContext);
    // Widgets made from now on (the engine's view) share the context.
    handlerBefore = qInstallMessageHandler(dropLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(handlerBefore);
}

void prepareLoad()
{
    shareOpenGLContexts();
    // On Linux the engine builds no accessibility tree unless asked to: a
    // screen reader finds every page empty. Asked when one listens as the
    // engine first loads, which reads the setting once.
    if (QAccessible::isActive() && qEnvironmentVariableIsEmpty("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

} // namespace WebEngineEnvironment

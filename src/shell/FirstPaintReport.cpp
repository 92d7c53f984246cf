/*
 * Chains the start-up report through the event loop: the filter catches the first paint and posts
 * an event to this object, whose handler prints READY and starts the wait for the engine. That
 * wait re-arms a one-millisecond timer, so the event loop keeps running between checks. Each line
 * is flushed at once because piped output is otherwise buffered.
 */
#include "FirstPaintReport.h"

#include "SpeechVoice.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

constexpr QEvent::Type PaintedEvent = QEvent::Type(QEvent::User + 41);

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   51234 kB" loses its six-character label and the padding, and the
    // first word, 51234, becomes the result.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

bool FirstPaintReport::wanted()
{
    return qEnvironmentVariableIsSet("VORLESA_REPORT_FIRST_PAINT");
}

FirstPaintReport::FirstPaintReport(frmMain *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_document(window ? window->activeDocument() : nullptr)
{
    if (m_document)
        m_document->watchTextPaints(this);
}

bool FirstPaintReport::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // Once the paint has gone out, and ahead of work queued after it.
        QCoreApplication::postEvent(this, new QEvent(PaintedEvent), Qt::HighEventPriority);
    }
    return false;
}

void FirstPaintReport::customEvent(QEvent *event)
{
    if (event->type() != PaintedEvent)
        return;
    std::printf("READY\n");
    std::fflush(stdout);
    waitForEngine();
}

void FirstPaintReport::waitForEngine()
{
    // A document destroyed meanwhile nulls the QPointer, which ends the wait.
    if (m_document && !(m_document->Voice() && m_document->Voice()->isReady())) {
        QTimer::singleShot(1, this, [this] { waitForEngine(); });
        return;
    }
    std::printf("RSS %ld\n", residentKiB());
    std::fflush(stdout);
    if (m_window)
        m_window->close();
}

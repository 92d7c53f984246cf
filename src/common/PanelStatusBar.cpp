#include "PanelStatusBar.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

PanelStatusBar::PanelStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sbStatusBar"));
    setSizeGripEnabled(true);
    static const char *const names[PanelCount] = {"Text", "Panel2", "Panel3", "Date", "Time"};
    static const char *const accessible[PanelCount] = {
        QT_TR_NOOP("Meldung"), QT_TR_NOOP("Sprecher"), QT_TR_NOOP("Sprachgeschwindigkeit"),
        QT_TR_NOOP("Datum"), QT_TR_NOOP("Uhrzeit")};
    for (int i = 0; i < PanelCount; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(names[i]));
        // What a panel is for; its name is what it shows.
        label->setAccessibleDescription(tr(accessible[i]));
        label->setAccessibleName(label->accessibleDescription());
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        m_panels[i] = label;
        // A long message is cut at the panel's edge rather than widening
        // the status bar, and with it the main window.
        if (i == 0)
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        // The message panel takes the spare room; the others keep their text's width.
        addPermanentWidget(label, i == 0 ? 1 : 0);
    }
    setPanelText(1, QStringLiteral("Status"));
    // The panels show minutes: the clock wakes once a minute, just after the
    // minute turns, rather than every second.
    m_clock = new QTimer(this);
    m_clock->setSingleShot(true);
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &PanelStatusBar::refreshClock);
    refreshClock();
}

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    if (index < 1 || index > PanelCount)
        return;
    QLabel *panel = m_panels[index - 1];
    const QString before = panel->text();
    panel->setText(text);
    if (text != before)
        tellScreenReaders(panel, before);
}

// A screen reader reads the panel by its name, so the name carries the text
// (the panel's purpose while it shows none); a changed name is announced
// with the change event the name sends. A panel never takes the focus.
void PanelStatusBar::tellScreenReaders(QLabel *panel, const QString &before)
{
    const QString text = panel->text();
    panel->setAccessibleName(text.isEmpty() ? panel->accessibleDescription() : text);
    if (panel != m_panels[0])
        return;
    // The message panel is a live region: readers that follow text changes
    // hear the new message as well.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(panel);
    if (iface && iface->textInterface()) {
        QAccessibleTextUpdateEvent event(panel, 0, before, text);
        QAccessible::updateAccessibility(&event);
    }
}

QString PanelStatusBar::panelText(int index) const
{
    return index >= 1 && index <= PanelCount ? m_panels[index - 1]->text() : QString();
}

void PanelStatusBar::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    setPanelText(4, locale.toString(now.date(), QLocale::ShortFormat));
    setPanelText(5, locale.toString(now.time(), QLocale::ShortFormat));
    const int intoMinute = now.time().second() * 1000 + now.time().msec();
    m_clock->start(60000 - intoMinute + 20);
}

#include "PanelStatusBar.h"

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
        label->setAccessibleName(tr(accessible[i]));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        m_panels[i] = label;
        // The message panel takes the spare room; the others keep their text's width.
        addPermanentWidget(label, i == 0 ? 1 : 0);
    }
    m_panels[0]->setText(QStringLiteral("Status"));
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &PanelStatusBar::refreshClock);
    m_clock->start(1000);
    refreshClock();
}

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    if (index >= 1 && index <= PanelCount)
        m_panels[index - 1]->setText(text);
}

QString PanelStatusBar::panelText(int index) const
{
    return index >= 1 && index <= PanelCount ? m_panels[index - 1]->text() : QString();
}

void PanelStatusBar::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    m_panels[3]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_panels[4]->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

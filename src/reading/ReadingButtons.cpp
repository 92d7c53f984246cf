/*
 * Builds the white panel of reading buttons and switches them between idle, speaking and paused.
 * The constructor sets the idle look, and showState() has to be called on each change, as the
 * panel does not follow the speech by itself. Clicks are not handled here.
 */
#include "ReadingButtons.h"

#include "Twips.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &tip,
                        int top, int width = 2295)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAccessibleName(caption);
    button->setGeometry(Twips::toPixels(240, top, width, 420));
    return button;
}

} // namespace

ReadingButtons::ReadingButtons(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setAccessibleName(tr("Vorlesen"));
    // A child widget does not paint its background by itself; without this the white would not
    // show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // 240 twips of margin on both sides of a 2295 wide button make 2775.
    setFixedSize(Twips::toPixelsX(2775), Twips::toPixelsY(2300));

    m_speak = makeButton(this, "SpeakBtn", QStringLiteral("Lesen"),
                         QStringLiteral("Den selektierten Text vorlesen"), 240);
    m_stop = makeButton(this, "StopBtn", QStringLiteral("Stop"), QStringLiteral("Vorlesen anhalten"), 780);
    m_pause = makeButton(this, "PauseBtn", QStringLiteral("Pause"), QStringLiteral("Pause/reasume reading"), 1320);
    // Resume takes the place of Pause while a reading is paused.
    m_resume = makeButton(this, "PauseBtn1", QStringLiteral("Wiederholen"), QStringLiteral("Pause/Wiederholen"), 1320);
    m_skip = makeButton(this, "SkipBtn", QStringLiteral("Skip"), QString(), 1800, 1400);

    m_stop->setEnabled(false);
    m_pause->setEnabled(false);
    m_resume->hide();
    // The skip controls are never offered to the user.
    m_skip->hide();
}

// Created on the first call, with the panel as its owner, and kept hidden; later calls return the
// same box.
QLineEdit *ReadingButtons::SkipTxtBox()
{
    if (!m_skipCount) {
        m_skipCount = new QLineEdit(QStringLiteral("0"), this);
        m_skipCount->setObjectName(QStringLiteral("SkipTxtBox"));
        m_skipCount->setAccessibleName(QStringLiteral("Skip"));
        // Ends at 1740 + 795 = 2535, level with the right edge of the wide buttons (240 + 2295).
        m_skipCount->setGeometry(Twips::toPixels(1740, 1800, 795, 420));
        m_skipCount->hide();
    }
    return m_skipCount;
}

// While paused, speaking is expected to stay true if Stop is to remain usable. Resume is never
// disabled, only hidden, and it shares its place with Pause, so exactly one of the two is made
// visible.
void ReadingButtons::showState(bool speaking, bool paused)
{
    m_speak->setEnabled(true);
    m_stop->setEnabled(speaking);
    m_pause->setEnabled(speaking);
    m_skip->setEnabled(speaking && !paused);
    m_resume->setVisible(paused);
    m_pause->setVisible(!paused);
}

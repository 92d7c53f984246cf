/*
 * Builds a strip of fixed size with four buttons at fixed places. The strip is their parent and
 * deletes them; it connects no signals, so whoever uses it reaches the buttons through the
 * accessors and wires them up.
 */
#include "ButtonStrip.h"

#include "Twips.h"

#include <QPushButton>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &tip,
                        int left, int width)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAccessibleName(caption);
    // Places and sizes are in twips and become pixels only here.
    button->setGeometry(Twips::toPixels(left, 0, width, 420));
    return button;
}

} // namespace

ButtonStrip::ButtonStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture3"));
    setAccessibleName(tr("Werkzeuge"));
    setFixedSize(Twips::toPixelsX(6855), Twips::toPixelsY(420));
    // Each button starts 15 twips before the previous one ends, so that their edges meet: the
    // first ends at 1455, the second starts at 1440. The last ends at 5760 + 1095 = 6855, the
    // strip's width.
    m_speakToFile = makeButton(this, "SpeaktofileBtn", QStringLiteral("In Datei speichern"),
                               QStringLiteral("Vorlesen und in WAV-Datei speichern"), 0, 1455);
    m_play = makeButton(this, "Play", QStringLiteral("Stimmdatei wiedergeben"),
                        QStringLiteral("WAV-Datei wiedergeben"), 1440, 1935);
    m_readClipboard = makeButton(this, "ReadClipbdBtn", QStringLiteral("Aus Zwischenanlage vorlesen"),
                                 QStringLiteral("Text in der Zwischenablage vorlesen"), 3360, 2415);
    m_dock = makeButton(this, "Command4", QStringLiteral("Andocken"),
                        QStringLiteral("Softwarefenster andocken"), 5760, 1095);
}

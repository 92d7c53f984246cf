/*
 * Builds a small non-modal window whose pictures are painted in code instead of loaded. Positions
 * and sizes are given in twips and turned into pixels when the controls are made. The order of
 * construction matters: the size is fixed before centring measures the frame, and the grey
 * background is set after the skin so that it wins.
 */
#include "AboutBox.h"

#include "AppFolder.h"
#include "Skin.h"
#include "Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace {

// The emblem: a speaking mouth of sound waves on a round badge.
QPixmap emblem(const QSize &size)
{
    QPixmap pixmap(size);
    // A new pixmap has undefined contents; clearing it keeps the corners around the round badge
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the smoothed edge inside the picture. At 15 twips a pixel, the 975 twip
    // picture is 65 pixels wide and the badge 61.
    const QRectF badge = QRectF(pixmap.rect()).adjusted(2, 2, -2, -2);
    QLinearGradient fill(badge.topLeft(), badge.bottomRight());
    fill.setColorAt(0, QColor(0x3d, 0x6f, 0xa8));
    fill.setColorAt(1, QColor(0x10, 0x23, 0x3a));
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(badge);
    painter.setPen(QPen(Qt::white, badge.width() / 16.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF mouth(badge.left() + badge.width() * 0.3, badge.center().y());
    // For a badge 61 pixels wide the radii are about 8, 16 and 24. The mouth lies near x = 20, so
    // the outermost wave ends near 44, well inside the badge.
    for (int wave = 1; wave <= 3; ++wave) {
        const qreal radius = badge.width() * 0.13 * wave;
        // Arc angles count in sixteenths of a degree, anticlockwise from three o'clock: from -50
        // over 100 degrees gives an arc that opens evenly to the right.
        painter.drawArc(QRectF(mouth.x() - radius, mouth.y() - radius, 2 * radius, 2 * radius), -50 * 16, 100 * 16);
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(mouth, badge.width() / 14.0, badge.width() / 14.0);
    return pixmap;
}

// The banner: the product name on a band.
QPixmap banner(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, QColor(0x10, 0x23, 0x3a));
    fill.setColorAt(1, QColor(0x7f, 0x95, 0xb0));
    // Covers the whole pixmap with opaque colour, so no clearing is needed first.
    painter.fillRect(pixmap.rect(), fill);
    QFont font = painter.font();
    font.setBold(true);
    // Three fifths of the height leaves room above and below: 39 pixels give a 23 pixel font. The
    // lower bound keeps the size valid for a very flat banner.
    font.setPixelSize(qMax(8, size.height() * 3 / 5));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Vorlesa"));
    return pixmap;
}

} // namespace

// With the customised hints only a title bar is asked for, without a close button there.
AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    // Closing deletes the object, so it must be created with new, and callers must not use a plain
    // pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Über Vorlesa"));
    setAccessibleName(windowTitle());
    setModal(false);
    setFixedSize(Twips::toPixelsX(6465), Twips::toPixelsY(5145));
    createControls();
    Form_Load();
}

void AboutBox::createControls()
{
    addLabel("SkinLabel1", 240, 120, 6015, 375,
             tr("Vorlesa – Vorlesen am Bildschirm. © Die Vorlesa-Entwickler. Alle Rechte vorbehalten."));
    addLabel("SkinLabel2", 240, 1800, 6015, 255,
             tr("Dieses Programm wird ohne jede Gewährleistung bereitgestellt."));
    addLabel("SkinLabel3", 240, 2160, 6015, 495,
             tr("Die Sprachausgabe beruht auf eSpeak NG, die Oberfläche auf Qt. "
                "Alle genannten Marken gehören ihren Inhabern."));
    addLabel("SkinLabel5", 240, 2760, 5895, 615,
             tr("Lizenz: Die Nutzung ist nach den Bedingungen der mitgelieferten "
                "Lizenzvereinbarung gestattet."));
    addLabel("SkinLabel4", 240, 4080, 6015, 495, QStringLiteral("Version: ") + QStringLiteral(VORLESA_VERSION));

    QLabel *picture2 = addLabel("Picture2", 2520, 600, 975, 975, QString());
    // The picture is painted at the label's size, which addLabel() has already set; painted
    // earlier it would get a default size.
    picture2->setPixmap(emblem(picture2->size()));
    // addLabel() uses the text as accessible name, which is empty for a picture, so it is given
    // here.
    picture2->setAccessibleName(tr("Vorlesa-Emblem"));
    QLabel *picture1 = addLabel("Picture1", 1440, 3360, 2800, 590, QString());
    picture1->setPixmap(banner(picture1->size()));
    picture1->setAccessibleName(tr("Vorlesa-Banner"));

    auto *close = new QPushButton(tr("&Schließen"), this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setAccessibleName(tr("Schließen"));
    close->setGeometry(Twips::toPixels(2400, 4560, 1215, 495));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    close->setFont(font);
    // The selector matches the object name set above; renaming the button would lose the colour.
    close->setStyleSheet(QStringLiteral("QPushButton#Command1 { background-color: #ffc0cb; }"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &AboutBox::Command1_Click);
}

// The label belongs to the dialog and is deleted with it; the returned pointer is only borrowed.
QLabel *AboutBox::addLabel(const char *name, int left, int top, int width, int height, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->setWordWrap(true);
    label->setGeometry(Twips::toPixels(left, top, width, height));
    return label;
}

void AboutBox::Form_Load()
{
    // The window is made now so that its frame counts in the centring.
    winId();
    CenterForm(this);
    Skin skin;
    // If the skin cannot be loaded the box simply appears without it.
    if (skin.LoadSkin(AppFolder::file(QStringLiteral("\\winaqua2.skn"))))
        skin.ApplySkin(this);
    // The box keeps its light grey over the skin's background.
    QPalette grey = palette();
    // Changes one role in a copy of the current palette, so the other colours stay as they are.
    grey.setColor(QPalette::Window, QColor(0xd4, 0xd4, 0xd4));
    setPalette(grey);
}

void AboutBox::Command1_Click()
{
    close();
}

void AboutBox::CenterForm(QWidget *form)
{
    if (!form)
        return;
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The full screen is used, including the space a taskbar takes.
    const QRect area = screen->geometry();
    const QSize frame = form->frameGeometry().size();
    // Halves survive until the last step: a 1920 pixel screen is 28800 twips, less a 6465 twip
    // frame leaves 22335, and half of that is 11167.5.
    const double left = (Twips::fromPixelsX(area.width()) - Twips::fromPixelsX(frame.width())) / 2.0;
    const double top = (Twips::fromPixelsY(area.height()) - Twips::fromPixelsY(frame.height())) / 2.0;
    // The screen's own origin is added, since a second screen does not begin at 0.
    form->move(area.x() + Twips::toPixelsX(left), area.y() + Twips::toPixelsY(top));
}

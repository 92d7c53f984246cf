#include "FontColourDialog.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

FontColourDialog::FontColourDialog(const QFont &font, const QColor &colour, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FontColourDialog"));
    // Qt's font dialog, in German with the program's translations, set in
    // as a part of this one.
    // A face the desktop does not list by its name (Arial, Courier New,
    // where metric-compatible faces stand in) is shown as the face that
    // stands in for it: else the dialog would pick some other face and
    // drop the style with it.
    QFont shown = font;
    if (!font.family().isEmpty() && !QFontDatabase::hasFamily(font.family()))
        shown.setFamily(QFontInfo(font).family());
    m_fonts = new QFontDialog(shown, this);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fonts->setWindowFlags(Qt::Widget);
    // Set in, Qt's dialog still takes Escape and Enter in its boxes for
    // itself and would hide alone, leaving this one open and empty: its
    // answer is this dialog's.
    connect(m_fonts, &QDialog::accepted, this, &QDialog::accept);
    connect(m_fonts, &QDialog::rejected, this, &QDialog::reject);
    // Left alone by the user, the face stays the one it was.
    m_presetFamily = font.family();
    m_shownFamily = m_fonts->currentFont().family();
    setWindowTitle(m_fonts->windowTitle());
    setAccessibleName(windowTitle());
    nameFontParts();

    auto *colourLabel = new QLabel(QStringLiteral("&Farbe:"), this);
    m_colourButton = new QPushButton(this);
    m_colourButton->setObjectName(QStringLiteral("colourButton"));
    m_colourButton->setAccessibleName(QStringLiteral("Farbe"));
    colourLabel->setBuddy(m_colourButton);
    connect(m_colourButton, &QPushButton::clicked, this, &FontColourDialog::chooseColour);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Enter in the boxes takes the choice, as in the desktop's own dialog;
    // Qt's set-in dialog, without buttons of its own, would swallow it.
    m_fonts->installEventFilter(this);

    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch();
    colourRow->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colourRow);

    setColour(colour);
}

void FontColourDialog::nameFontParts()
{
    // Qt's dialog names none of its boxes and lists for a screen reader:
    // each takes the caption of the label above it (the label's buddy is
    // the list; the box stands in the same column).
    m_fonts->setAccessibleName(windowTitle());
    const QList<QLabel *> labels = m_fonts->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (QWidget *buddy = label->buddy(); buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(label->text().remove(QLatin1Char('&')));
    }
    auto *grid = qobject_cast<QGridLayout *>(m_fonts->layout());
    if (!grid)
        return;
    auto column = [grid](QWidget *w) {
        int row = 0, col = -1, rowSpan = 0, colSpan = 0;
        const int index = grid->indexOf(w);
        if (index >= 0)
            grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
        return col;
    };
    const QList<QLineEdit *> edits = m_fonts->findChildren<QLineEdit *>();
    const QList<QAbstractItemView *> lists = m_fonts->findChildren<QAbstractItemView *>();
    for (QLineEdit *edit : edits) {
        for (QAbstractItemView *list : lists) {
            if (column(edit) < 0 || column(edit) != column(list))
                continue;
            if (edit->accessibleName().isEmpty())
                edit->setAccessibleName(list->accessibleName());
            else if (list->accessibleName().isEmpty())
                list->setAccessibleName(edit->accessibleName());
        }
    }
}

bool FontColourDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fonts && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QFont FontColourDialog::selectedFont() const
{
    QFont font = m_fonts->currentFont();
    if (font.family() == m_shownFamily && !m_presetFamily.isEmpty())
        font.setFamily(m_presetFamily);
    return font;
}

void FontColourDialog::setColour(const QColor &colour)
{
    m_colour = colour;
    QPixmap swatch(32, 14);
    swatch.fill(colour);
    m_colourButton->setIcon(QIcon(swatch));
    m_colourButton->setIconSize(swatch.size());
    // A screen reader hears the colour that the swatch shows.
    m_colourButton->setAccessibleDescription(colour.name());
}

void FontColourDialog::chooseColour()
{
    const QColor chosen = QColorDialog::getColor(m_colour, this, QString());
    if (chosen.isValid())
        setColour(chosen);
}

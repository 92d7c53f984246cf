#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

// The font dialog of the "&Format" menu: the desktop's choice of face,
// style, size and effects, and beside them the colour of the text, which
// Qt's own font dialog does not offer.
class FontColourDialog : public QDialog
{
    Q_OBJECT
public:
    FontColourDialog(const QFont &font, const QColor &colour, QWidget *parent = nullptr);

    // The face, style, size and effects chosen; the preset's face while
    // the user has not picked another.
    QFont selectedFont() const;
    QColor selectedColour() const { return m_colour; }
    void setColour(const QColor &colour);

    // Opens the colour choice; a test answers it through setColour.
    QPushButton *colourButton() const { return m_colourButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nameFontParts();
    void chooseColour();

    QFontDialog *m_fonts = nullptr;
    QPushButton *m_colourButton = nullptr;
    QColor m_colour;
    QString m_presetFamily;
    QString m_shownFamily;
};

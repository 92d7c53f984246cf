#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class MainActions;
class RichTextBox;
class EditingHost;

// The "&Format" menu's commands and the context menu's "Schrift": the
// font dialog (which stores the base font), bullets, changing case and the
// scripts.
// Each handler acts on the main window's active document window. None of
// them records an undo step.
class FormatCommands : public QObject
{
    Q_OBJECT
public:
    // What the font dialog offers and gives back: the font with its
    // effects, and the colour of the text.
    struct FontChoice
    {
        QFont font;
        QColor colour;
    };
    // Shows the font dialog preset with a choice; the choice to apply, or
    // nothing when the user cancelled.
    using FontChooser = std::function<std::optional<FontChoice>(const FontChoice &preset)>;

    explicit FormatCommands(EditingHost &host, QObject *parent = nullptr);

    // Connects the entries of this menu.
    void connectActions(MainActions &actions);


    // The desktop's font dialog unless a test stands in for the user.
    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }

    // The selection's single look, or nothing when it mixes faces, sizes,
    // weights, styles or colours. Text without a colour of its own has the
    // box's text colour.
    static std::optional<FontChoice> uniformLook(const RichTextBox &box);

public slots:
    void mnuFormatFont_Click();
    void mnuFormatBullets_Click();
    void mnuFormatCSLower_Click();
    void mnuFormatCSUpper_Click();
    void mnuFormatCSSC_Click();
    void mnuFormatSubScript_Click();
    void mnuFormatSuperScript_Click();
    void mnuFormatNoScript_Click();

private:
    RichTextBox *activeBox() const;
    RichTextBox *indexedBox();
    void changeCase(const std::function<QString(const QString &)> &convert);
    void setScriptOffset(int twips);

    EditingHost &m_window;
    FontChooser m_chooseFont;
};

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: product line, emblem, notices, licence and version, with
// one button that closes it. A fixed dialog without title-bar buttons
// or task-bar entry, skinned, centred on the screen whenever it is made.
// It asks the window manager for a dialog (transient for the program's
// window, so task bars leave it out) with a title alone.
// It deletes itself when closed, so the next time it is made and centred
// anew.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);

    // Centres form on its screen: (screen − form) ÷ 2 in each direction,
    // reckoned in twips.
    static void CenterForm(QWidget *form);

private slots:
    void Command1_Click();

private:
    void createControls();
    void Form_Load();
    QLabel *addLabel(const char *name, int left, int top, int width, int height, const QString &text);
};

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small dialog of a second start while an instance is running: "OK"
// closes it, "Neues Fenster öffnen" asks for a main window in this process
// first. It does not block; it is deleted when it closes.
class openmsg : public QDialog
{
    Q_OBJECT
public:
    explicit openmsg(QWidget *parent = nullptr);

    QLabel *msg() const { return m_msg; }
    QPushButton *Command1() const { return m_command1; }
    QPushButton *Command2() const { return m_command2; }

signals:
    // "Neues Fenster öffnen": show a main window, before the dialog closes.
    void newWindowRequested();

private:
    void Command1_Click();
    void Command2_Click();

    QLabel *m_msg = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
};

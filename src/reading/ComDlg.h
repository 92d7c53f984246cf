#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// A document window's common file dialog for its wave-file commands. The
// commands prepare it as the Windows common dialog is prepared (title,
// flags, a "description|pattern|..." filter, a filter index from 1, a file
// name that persists between uses) and show it; the dialog itself is a
// QFileDialog, or what a test puts in its place.
class ComDlg
{
public:
    // The common dialog's flags the commands use.
    enum Flag : qint32 {
        cdlOFNOverwritePrompt = 0x2,
        cdlOFNPathMustExist = 0x800,
        cdlOFNFileMustExist = 0x1000,
        cdlOFNNoReadOnlyReturn = 0x8000,
    };
    enum Kind { Save, Open };

    QString DialogTitle;
    qint32 Flags = 0;
    QString Filter;
    int FilterIndex = 1;
    QString FileName;
    // The folder a dialog without a file name starts in; empty: the last one.
    QString InitDir;
    // With CancelError the user's cancel fails the Show call.
    bool CancelError = false;

    // Shows the dialog; true with FileName (and FilterIndex) set to the
    // user's choice, false when cancelled and CancelError is set.
    using Runner = std::function<bool(ComDlg &dialog, Kind kind)>;
    void setRunner(Runner runner) { m_runner = std::move(runner); }
    bool ShowSave(QWidget *parent) { return show(parent, Save); }
    bool ShowOpen(QWidget *parent) { return show(parent, Open); }

    // The dialog in Qt's terms.
    QStringList nameFilters() const;
    QString selectedNameFilter() const;
    QFileDialog::Options options() const;
    QFileDialog::FileMode fileMode(Kind kind) const;

private:
    bool show(QWidget *parent, Kind kind);
    bool runFileDialog(QWidget *parent, Kind kind);

    Runner m_runner;
};

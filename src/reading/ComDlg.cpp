#include "ComDlg.h"

#include <QFileInfo>

QStringList ComDlg::nameFilters() const
{
    // "All Files (*.*)|*.*|Wave Files (*.wav)|*.wav": pairs of a caption and
    // its patterns. Qt takes the patterns from the caption's brackets; a
    // caption without them gets them added.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts.at(i);
        const QString patterns = parts.at(i + 1).trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (caption.trimmed().endsWith(QLatin1Char(')')) ? caption
                                                                  : caption + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

QString ComDlg::selectedNameFilter() const
{
    return nameFilters().value(FilterIndex - 1);
}

QFileDialog::Options ComDlg::options() const
{
    QFileDialog::Options options;
    if (!(Flags & cdlOFNOverwritePrompt))
        options |= QFileDialog::DontConfirmOverwrite;
    return options;
}

QFileDialog::FileMode ComDlg::fileMode(Kind kind) const
{
    // An open dialog whose file must exist takes existing files only; a
    // save dialog takes any name in an existing folder.
    return kind == Open && (Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
}

bool ComDlg::show(QWidget *parent, Kind kind)
{
    const bool chosen = m_runner ? m_runner(*this, kind) : runFileDialog(parent, kind);
    return chosen || !CancelError;
}

bool ComDlg::runFileDialog(QWidget *parent, Kind kind)
{
    QFileDialog dialog(parent, DialogTitle);
    dialog.setAcceptMode(kind == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(fileMode(kind));
    dialog.setOptions(options());
    dialog.setNameFilters(nameFilters());
    if (const QString filter = selectedNameFilter(); !filter.isEmpty())
        dialog.selectNameFilter(filter);
    if (!FileName.isEmpty()) {
        const QFileInfo preset(FileName);
        if (preset.isAbsolute())
            dialog.setDirectory(preset.absolutePath());
        dialog.selectFile(preset.isAbsolute() ? preset.fileName() : FileName);
    } else if (!InitDir.isEmpty()) {
        dialog.setDirectory(InitDir);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    const int index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        FilterIndex = index + 1;
    return true;
}

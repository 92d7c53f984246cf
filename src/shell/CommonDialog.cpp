/*
 * Runs the file dialog for opening and saving and leaves the answer in FileName, "" after a
 * cancel. A caller sets Filter and Flags first, then shows the dialog, then reads FileName. A
 * presenter, when set, answers in place of the real dialog.
 */
#include "CommonDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

CommonDialog::CommonDialog(QWidget *parent)
    : m_parent(parent)
{
}

QString CommonDialog::qtFilter(const QString &filter)
{
    // "Web files|*.htm*|" splits into three parts; the empty third has no partner and is dropped,
    // and the result is "Web files (*.htm*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.isEmpty())
            continue;
        // "Text files (*.txt)" names its pattern already; "Web files" not.
        filters << (description.endsWith(QLatin1Char(')')) ? description
                                                           : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

void CommonDialog::show(Kind kind)
{
    FileName = m_presenter ? m_presenter(kind, *this) : showFileDialog(kind);
}

QString CommonDialog::showFileDialog(Kind kind) const
{
    QFileDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("dlgCommonDialog"));
    dialog.setNameFilters(qtFilter(Filter).split(QStringLiteral(";;")));
    dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(kind == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The option is a negative one, so the flag is turned round: without OverwritePrompt an
    // existing file is accepted without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & OverwritePrompt));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // No default extension: a name typed without one is taken as it is.
    dialog.setDefaultSuffix(QString());
    // A name kept from the last use sets the starting folder and the proposed name.
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    dialog.setAccessibleName(kind == Kind::Open ? QObject::tr("Öffnen") : QObject::tr("Speichern unter"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

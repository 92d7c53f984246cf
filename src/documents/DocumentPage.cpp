/*
 * Decides whether a file has to be rendered, and renders it through an off-screen QTextDocument.
 * Rich text enters that document through RtfReader, anything else through the plain text loader,
 * and the document's HTML is the result.
 */
#include "DocumentPage.h"

#include "DocumentFileLoader.h"
#include "FileKind.h"
#include "FileMessages.h"
#include "RtfReader.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

bool DocumentPage::needsRendering(const QString &path)
{
    if (FileKind::ofFile(path) == FileKind::Kind::RichText)
        return true;
    // The name did not settle it, so the first 64 bytes do; a file that cannot be opened counts as
    // not needing rendering.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && RtfReader::isRtf(file.read(64));
}

std::optional<QString> DocumentPage::html(const QString &path, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (const QString reason = DocumentFileLoader::unreadableReason(path); !reason.isEmpty())
        return fail(reason);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(FileMessages::unreadable(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only error() tells a broken read from a
    // short or empty file.
    if (file.error() != QFileDevice::NoError)
        return fail(FileMessages::unreadable(path, file.errorString()));

    QTextDocument document;
    document.setUndoRedoEnabled(false);
    if (RtfReader::isRtf(bytes)) {
        QTextCursor cursor(&document);
        RtfReader::read(bytes, cursor);
    } else {
        // A file named as rich text that is none reads as plain text, as
        // in the text box.
        const auto text = DocumentFileLoader::readPlainText(path, error);
        // readPlainText has already put its reason in error.
        if (!text)
            return std::nullopt;
        document.setPlainText(text->text);
    }
    // "/home/a/brief.rtf" gets the title "brief.rtf"; it must be set before toHtml to appear in
    // the page.
    document.setMetaInformation(QTextDocument::DocumentTitle, path.section(QLatin1Char('/'), -1));
    return document.toHtml();
}

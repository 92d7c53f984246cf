/*
 * Moves the kinds of a file's line breaks between the format's byte array and the blocks' user
 * states. apply gives entry i to block i; plainText walks the blocks, builds the text and collects
 * the array again, entry i standing for the i-th "\n".
 */
#include "LineBreakMarks.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

using LineBreak = TextFileFormat::LineBreak;

// The upper bound in both directions: a kind numbered above it would be treated as the usual
// break.
constexpr int LastKind = int(LineBreak::FrameEnd);

} // namespace

void LineBreakMarks::apply(QTextDocument &document, const TextFileFormat &format)
{
    const QByteArray &kinds = format.lineBreaks;
    QTextBlock block = document.begin();
    for (qsizetype i = 0; i < kinds.size() && block.isValid(); ++i, block = block.next()) {
        const int kind = kinds[i];
        // -1 is Qt's value for a block without a state.
        block.setUserState(kind > int(LineBreak::Usual) && kind <= LastKind ? kind : -1);
    }
}

QString LineBreakMarks::plainText(const QTextDocument &document, TextFileFormat &format)
{
    QString text;
    text.reserve(document.characterCount());
    QByteArray kinds;
    qsizetype breaks = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString piece = fragment.text();
            // Pictures have no place in plain text; a U+FFFC that is a
            // character of the text stays.
            if (fragment.charFormat().isImageFormat() || fragment.charFormat().objectType() != QTextFormat::NoObject)
                continue;
            // A line break typed within a paragraph (Shift+Enter) is a
            // break of the file's usual kind.
            for (const QChar c : piece) {
                if (c == QChar::LineSeparator) {
                    text += QLatin1Char('\n');
                    // Counted although it has no mark, so that the entries of later breaks keep
                    // their index.
                    ++breaks;
                } else {
                    text += c;
                }
            }
        }
        // The last block ends without a break, so its state is not read.
        if (!block.next().isValid())
            break;
        text += QLatin1Char('\n');
        const int kind = block.userState();
        if (kind > int(LineBreak::Usual) && kind <= LastKind) {
            // Breaks since the last marked one are filled in as usual. If only the third break is
            // marked, breaks is 2 and kinds empty: two usual entries go in, then the kind at index
            // 2. Usual breaks after the last mark get no entry.
            if (kinds.size() < breaks)
                kinds.append(QByteArray(breaks - kinds.size(), char(LineBreak::Usual)));
            kinds.append(char(kind));
        }
        ++breaks;
    }
    format.lineBreaks = kinds;
    return text;
}

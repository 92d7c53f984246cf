/*
 * Decides where each search starts and what the dialog reports, keeping only the mode between
 * clicks. The position itself lives in the target's selection, which a successful search moves.
 * Each click fills a Step with messages and the new state of the replace buttons.
 */
#include "FindSession.h"

#include "FindTarget.h"

FindSession::Step FindSession::find(FindTarget &target, const QString &text, int options)
{
    Step step;
    find(target, text, options, step);
    return step;
}

void FindSession::find(FindTarget &target, const QString &text, int options, Step &step)
{
    if (m_mode != Mode::Restart) {
        // Starting behind the selection keeps the same match from being found again: offset 5,
        // length 3 searches from 8.
        const int start = target.selStart() + target.selLength();
        if (target.find(text, start, options) < 0) {
            step.messages << QStringLiteral("Der Bereich wurde durchsucht.");
            m_mode = Mode::Continue;
            step.replaceEnabled = false;
        } else {
            target.focusBox();
        }
        return;
    }
    if (target.find(text, 0, options) < 0) {
        step.messages << QStringLiteral("Text nicht gefunden");
        m_mode = Mode::Continue;
    } else {
        target.focusBox();
        step.replaceEnabled = true;
        m_mode = Mode::FindNext;
    }
}

FindSession::Step FindSession::replace(FindTarget &target, const QString &text, const QString &replacement,
                                       int options)
{
    Step step;
    // Empty text leaves the mode and the buttons as they were.
    if (text.isEmpty())
        return step;
    // Exactly the find text, case included, whatever the match-case option.
    if (target.selText() != text)
        find(target, text, options, step);
    // Checked again because the search may have failed or matched in another case: looking for
    // "word" may select "Word", which is left alone.
    if (target.selText() == text)
        target.insertText(replacement);
    const int start = target.selStart() + target.selLength();
    if (target.find(text, start, options) < 0) {
        // This can follow a message from the first search, so one click may report twice.
        step.messages << QStringLiteral("Text nicht gefunden");
        m_mode = Mode::Restart;
        step.replaceEnabled = false;
    } else {
        target.focusBox();
    }
    return step;
}

FindSession::Step FindSession::replaceAll(FindTarget &target, const QString &text, const QString &replacement,
                                          int options)
{
    Step step;
    if (text.isEmpty())
        return step;
    // Counted in full: a 16-bit count would stop a long document halfway
    // with an overflow after the first 32,767 replacements.
    const qint64 count = target.replaceAll(text, replacement, options);
    if (count > 0)
        step.messages << QStringLiteral("Der Bereich wurde durchsucht. ") + QStringLiteral("\r\n") + QString::number(count)
                             + QStringLiteral(" replacements have been made.");
    // Reached with a count of 0 as well: no message then, but the next find still starts from the
    // top.
    m_mode = Mode::Restart;
    step.replaceEnabled = false;
    return step;
}

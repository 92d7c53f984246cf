#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class FindTarget;

// What the find dialog does, without its widgets: where the next search
// starts, what each button does to the active box, and what the user is
// told. The dialog shows the mode as the caption of its find button.
class FindSession
{
public:
    enum class Mode {
        Continue,   // on from the selection; after a search that found nothing more ("&Suchen")
        FindNext,   // on from the selection, after a match from the top ("&Find Next")
        Restart,    // from the top of the text ("&Find")
    };
    // The outcome of a click: messages to show, in order, and whether
    // Replace and Replace All become enabled or disabled (unset: unchanged).
    struct Step
    {
        QStringList messages;
        std::optional<bool> replaceEnabled;
    };

    Mode mode() const { return m_mode; }

    Step find(FindTarget &target, const QString &text, int options);
    // Replaces the selection where it is exactly the find text (else the
    // next match after a find), then looks for the next.
    Step replace(FindTarget &target, const QString &text, const QString &replacement, int options);
    Step replaceAll(FindTarget &target, const QString &text, const QString &replacement, int options);

private:
    void find(FindTarget &target, const QString &text, int options, Step &step);

    Mode m_mode = Mode::Continue;
};

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Clipboard;
class QFileSystemWatcher;
class QTimer;

// Reads aloud what the user copies: while the active document window's
// "Read Clipboard Automatically" box is checked every new clipboard text,
// and on the request flag "Web" that a start with 300 leaves, the
// clipboard's text once.
//
// A text is new when it is not empty and differs from LastClipboardText:
// after reading, the text goes back onto the clipboard with one space
// appended and that marked text is remembered, so one copy is read once
// and copying the same text again reads it again. A mark or emptying that
// the system refuses is tried again at the next ticks.
//
// The tick of Timer1 runs only when something may have changed: the
// clipboard's change notification, a change of the settings store file
// (where "Web" lives), or wake() from the main window when the active
// window or its box changes. A change is served at the next tick, 2 ms
// later, as if the timer ran all the time; an idle reader costs nothing.
class ClipboardReader : public QObject
{
    Q_OBJECT
public:
    // The active document window's Check1: 1 checked; 0 unchecked or no
    // active window.
    using AutoReadValue = std::function<int()>;
    // Calls "ReadClipbdBtn_Click" on the active document window; does
    // nothing when there is none.
    using ReadCommand = std::function<void()>;

    // timer is the main window's Timer1; the reader sets it to a 2 ms
    // single shot and starts it whenever there is something to do.
    ClipboardReader(Clipboard *clipboard, QTimer *timer, AutoReadValue autoRead,
                    ReadCommand readClipboard, QObject *parent = nullptr);
    ~ClipboardReader() override;

    // Load: LastClipboardText from the clipboard's text (plus the space
    // mark), then watch for changes. Text already on the clipboard counts
    // as new, so the first tick follows at once.
    void initialise();

    const QString &LastClipboardText() const { return m_lastClipboardText; }

    // Text this program put on the clipboard for its own use (a web page
    // it reads or saves): it counts as read, so it is not read again.
    void adoptOwnCopy(const QString &text);

    // While held, no tick runs: what would start one is remembered, and
    // release() starts that tick. The main window holds its reader from
    // being shown until it is on screen, so that a tick's looks at the
    // clipboard and the settings store do not hold its first paint back.
    void hold();
    void release();
    bool isHeld() const { return m_held; }

public slots:
    // Something the tick looks at may have changed (the active document
    // window, its Check1): run a tick soon.
    void wake();
    // The tick of Timer1.
    void tick();

private:
    void onClipboardChanged();
    void onStoreChanged();
    void watchStore();
    void resetRequest(const std::function<bool()> &storeUnchanged);
    // Writes content (the mark, or nothing) to the clipboard.
    bool write(const QString &content);
    // Writes content over the text the tick read; a refused write is kept
    // for the next ticks.
    bool put(const QString &over, const QString &content);
    // False while a refused write is still pending: the tick waits.
    bool finishRefusedWrite();

    struct RefusedWrite
    {
        QString over;
        QString content;
        int attempts = 0;
    };

    Clipboard *m_clipboard;
    QTimer *m_timer;
    AutoReadValue m_autoRead;
    ReadCommand m_readClipboard;
    QFileSystemWatcher *m_storeWatch = nullptr;
    QString m_lastClipboardText;
    bool m_marking = false;
    bool m_held = false;
    bool m_tickDue = false;
    std::optional<RefusedWrite> m_refusedWrite;
};

#pragma once

#include <QObject>
#include <QString>

class QProcess;

// The browser object behind the help links: it hands a web address or a
// "mailto:" link to the desktop's opener (xdg-open), which starts the
// default browser or mail program. The opener runs on its own; its answer
// comes later as a signal, so the window never waits for it. Made for one
// command; it lets go of itself once the opener has answered.
class SystemBrowser : public QObject
{
    Q_OBJECT
public:
    explicit SystemBrowser(QObject *parent = nullptr);

    // Passes address on. False at once when it is no valid link or no
    // opener could be started, with Description() saying why; otherwise
    // NavigateFailed() or NavigateComplete() follows.
    bool Navigate(const QString &address);

    QString Description() const { return m_description; }

    // How the opener's exit code reads; empty for success.
    static QString openerFailure(int exitCode);

signals:
    // The opener could not hand the link on (no browser or mail program
    // could be started); Description() says why.
    void NavigateFailed();
    // The opener handed the link on.
    void NavigateComplete();

private:
    void openerFinished(int exitCode, bool crashed);

    QProcess *m_opener = nullptr;
    QString m_description;
};

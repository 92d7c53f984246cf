#include "SystemBrowser.h"

#include "ShellOpen.h"

#include <QProcess>
#include <QUrl>

SystemBrowser::SystemBrowser(QObject *parent)
    : QObject(parent)
{
}

QString SystemBrowser::openerFailure(int exitCode)
{
    // xdg-open's exit codes.
    switch (exitCode) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("xdg-open: Fehler in den Argumenten");
    case 2:
        return QStringLiteral("xdg-open: Die Adresse wurde nicht gefunden");
    case 3:
        return QStringLiteral("xdg-open: Kein Programm zum Öffnen gefunden");
    case 4:
        return QStringLiteral("xdg-open: Das Öffnen ist fehlgeschlagen");
    default:
        return QStringLiteral("xdg-open: Fehler %1").arg(exitCode);
    }
}

bool SystemBrowser::Navigate(const QString &address)
{
    m_description.clear();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        m_description = QStringLiteral("Ungültige Adresse: %1").arg(address);
        return false;
    }
    if (m_opener)
        return false;
    // Not detached: only its exit says whether a browser could be started.
    // Where the opener waits for the browser it started, it runs on while
    // the user browses; the browser is its child and outlives our end.
    m_opener = ShellOpen::startOpener(url.toString(QUrl::FullyEncoded), this, &m_description);
    if (!m_opener)
        return false;
    connect(m_opener, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        openerFinished(exitCode, status == QProcess::CrashExit);
    });
    // A start that fails brings no finished signal.
    connect(m_opener, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !m_opener)
            return;
        m_description = QStringLiteral("xdg-open konnte nicht gestartet werden");
        m_opener->deleteLater();
        m_opener = nullptr;
        emit NavigateFailed();
    });
    return true;
}

void SystemBrowser::openerFinished(int exitCode, bool crashed)
{
    m_description = crashed ? QStringLiteral("xdg-open wurde abgebrochen") : openerFailure(exitCode);
    m_opener->deleteLater();
    m_opener = nullptr;
    if (m_description.isEmpty())
        emit NavigateComplete();
    else
        emit NavigateFailed();
}

#include "SystemBrowser.h"

#include "ShellOpen.h"

#include <QUrl>

bool SystemBrowser::Navigate(const QString &address)
{
    m_description.clear();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        m_description = QStringLiteral("Ungültige Adresse: %1").arg(address);
        return false;
    }
    return ShellOpen::launchOpener(url.toString(QUrl::FullyEncoded), &m_description);
}

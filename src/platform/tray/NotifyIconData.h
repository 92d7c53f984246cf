#pragma once

#include <QIcon>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>

class QWidget;

// The notification record the shell's tray call takes, in the layout of its
// first version with 8-bit text: 88 bytes on the wire, filled the same way
// for adding and for removing an icon.
struct NotifyIconData
{
    static constexpr quint32 RecordSize = 88;
    static constexpr int TipSize = 64;

    // Which of the fields below an add call may use.
    static constexpr quint32 NIF_MESSAGE = 1;
    static constexpr quint32 NIF_ICON = 2;
    static constexpr quint32 NIF_TIP = 4;

    quint32 cbSize = 0;
    QWidget *hWnd = nullptr;
    quint32 uID = 0;
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 0;
    QIcon hIcon;
    std::array<char, TipSize> szTip{};

    // Stores text as 8-bit (Latin-1) characters, cut to leave room for the
    // terminating NUL, and pads the rest of the field with blanks.
    void setTip(const QString &text)
    {
        const QByteArray bytes = text.toLatin1().left(TipSize - 1);
        szTip.fill(' ');
        std::copy(bytes.cbegin(), bytes.cend(), szTip.begin());
        szTip[static_cast<std::size_t>(bytes.size())] = '\0';
    }

    // The tip up to its NUL.
    QString tip() const
    {
        std::size_t length = 0;
        while (length < szTip.size() && szTip[length] != '\0')
            ++length;
        return QString::fromLatin1(szTip.data(), static_cast<qsizetype>(length));
    }
};

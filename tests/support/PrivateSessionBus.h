#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>
#include <vector>

// The harness gives a test no session bus. A test that needs one starts
// itself again under dbus-run-session: call this first in main(). It
// returns only when the test already runs on a bus (true), or when the
// bus could not be started (false).
inline bool runOnPrivateSessionBus(int argc, char **argv)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus.isEmpty() && !bus.startsWith("disabled:"))
        return true;
    std::vector<char *> args{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    perror("dbus-run-session");
    return false;
}

#pragma once

#include <thread>

// Reads fontconfig's configuration and font caches on a thread of its own,
// from its construction on; its destruction waits for the thread.
//
// Made before the QApplication: the application's connection to the X
// server mostly waits for the server's answers, and the reading fills
// those waits. It runs at a lower priority, so that where cores are few it
// takes only the time the interface thread leaves. Qt's font catalogue,
// read once the application exists, then finds fontconfig ready.
class FontConfigurationReader
{
public:
    FontConfigurationReader();
    ~FontConfigurationReader();

    FontConfigurationReader(const FontConfigurationReader &) = delete;
    FontConfigurationReader &operator=(const FontConfigurationReader &) = delete;

private:
    std::thread m_thread;
};

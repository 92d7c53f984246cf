#pragma once

#include "HotKeyBackend.h"

// A session that offers no global keys (Wayland without the portal, the
// offscreen platform): every registration fails.
class NoHotKeyBackend : public HotKeyBackend
{
    Q_OBJECT
public:
    using HotKeyBackend::HotKeyBackend;

    bool grab(int, Qt::KeyboardModifiers, Qt::Key) override { return false; }
    void release(int) override {}
};

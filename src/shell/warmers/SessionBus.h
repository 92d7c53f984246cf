#pragma once

// The desktop's session bus, which accessibility (AT-SPI), the tray icon and
// the hot-key portal talk through.
namespace SessionBus {

// Starts connecting to the bus on a warmer thread (WarmerPool) and returns
// at once. The first one to need the bus on the interface thread then finds
// the connection made, or waits only for the rest of it. The application's
// end waits for the pool.
void connectAhead();

} // namespace SessionBus

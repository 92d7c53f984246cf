#pragma once

// The desktop's catalogue of fonts: fontconfig's configuration and caches,
// read by Qt the first time any text is measured.
namespace FontCatalogue {

// Reads the catalogue now, on the calling thread, unless it has been read.
// Meant for a pool thread while the interface thread builds the window: its
// first text then finds the catalogue read, or waits only for the rest (Qt's
// font database is thread-safe and reads it once).
void read();

} // namespace FontCatalogue

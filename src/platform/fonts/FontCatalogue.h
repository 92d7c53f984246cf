#pragma once

// The desktop's catalogue of fonts: fontconfig's configuration and caches,
// read by Qt the first time any text is measured.
namespace FontCatalogue {

// Starts reading the catalogue on a pool thread and returns at once. The
// first text measured on the interface thread then finds it read, or waits
// only for the rest (Qt's font database is thread-safe and reads it once).
// The application's end waits for the pool.
void readAhead();

} // namespace FontCatalogue

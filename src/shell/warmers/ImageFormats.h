#pragma once

// Qt's image-format plugins (GIF, JPEG, SVG, ...): Qt loads every one of
// them the first time an image is read, and also the first time the
// clipboard is asked what it holds, to tell whether it holds a picture.
namespace ImageFormats {

// Loads the plugins now, on the calling thread, unless they are loaded.
// Meant for a pool thread: the first image or clipboard read on the
// interface thread then finds them loaded, or waits only for the rest (Qt's
// plugin loader is thread-safe and loads each plugin once).
void load();

} // namespace ImageFormats

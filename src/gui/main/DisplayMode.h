#pragma once

// Sets the display to width x height. The colour depth is not changed: the
// X server keeps its depth. True when the mode was set; false where the
// display system offers no mode change (not X11) or has no such size.
bool ChangeDisplayMode(int width, int height, int bitsPerPixel);

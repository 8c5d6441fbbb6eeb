#pragma once

// Makes the fonts that come with the program known to Qt, where the system
// may lack the design's own. What that takes differs by system:
// ShippedFonts_unix.cpp and ShippedFonts_win.cpp.
void loadShippedFonts();

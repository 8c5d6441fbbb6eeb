#include "ShippedFonts.h"

// On Debian the Liberation fonts come as packages the program depends on, and
// fontconfig finds them.
void loadShippedFonts() { }

#include "Display.h"

// A Windows session always has its desktop.
bool haveDisplay()
{
    return true;
}

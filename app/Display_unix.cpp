/*
 * Reports a screen as soon as one of three environment variables is set and non-empty.
 */
#include "Display.h"

#include <cstdlib>
#include <initializer_list>

bool haveDisplay()
{
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

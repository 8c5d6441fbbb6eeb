#pragma once

// Whether there is a screen to open the window on. Where there is none, the
// program says so in one line instead of letting Qt abort.
bool haveDisplay();

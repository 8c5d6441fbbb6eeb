#pragma once

// Tells screen readers what our own widgets are: a picture box is an image
// named by what it shows, a clickable label a link that can be pressed.
// Must run before any of these widgets is asked for its accessible interface.
void installAccessibleInterfaces();

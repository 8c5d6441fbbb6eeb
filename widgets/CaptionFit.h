#pragma once

class QLabel;

// Lets a label grow to its caption, never shrink, when it is first shown.
// Measuring the caption loads its font; waiting for the show keeps the start
// from loading the large fonts of labels that only the drill shows.
void growToCaptionWhenShown(QLabel *label);

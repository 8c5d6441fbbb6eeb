#pragma once

#include <QRect>

class QWidget;

// Puts a top-level window at its designed place with its designed outer
// size, frame included. The frame is only known once a window manager has
// framed the window, so the size is corrected after the first show.
void placeWindow(QWidget *window, const QRect &outer);

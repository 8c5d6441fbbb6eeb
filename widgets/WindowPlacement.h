#pragma once

#include <QRect>

#include <optional>

class QWidget;

// Where a window's outer frame goes in a screen's available area: at its
// designed place wherever the whole frame fits there, otherwise moved by the
// least that makes it fit; along a side where the frame is larger than the
// area, at the area's left or top edge. The frame is never resized for this.
QPoint fittedPosition(const QRect &designed, const QRect &available);

// The client geometry to ask for next, so that the outer frame ends up at
// target, or nothing when it is there already. frame is where the frame is
// now and requested the client geometry that put it there. It corrects by
// the error it sees, so a frame of any size, and a window manager that reads
// the requested position as the frame's or as the client's, are both met.
// The client is never made smaller than smallest, where the window's
// controls would be cut off: a frame may be reported larger than it is drawn,
// as by a compositor that counts its invisible shadow, and then the outer
// frame is left larger than target rather than the controls hidden. Nothing
// is asked for where the answer would be the request again.
std::optional<QRect> frameCorrection(
    const QRect &target, const QRect &frame, const QRect &requested, const QSize &smallest = QSize());

// Puts a top-level window's outer frame, title bar and borders included, at
// its designed place and size, moved onto the screen where it would not fit.
// A window manager frames the window late and may change the frame more than
// once, so every time the window is shown its geometry is corrected until the
// frame is right, a few times at most, and then it is left to the user.
// On Wayland the compositor places the window, and only its size is kept.
void placeWindow(QWidget *window, const QRect &outer);

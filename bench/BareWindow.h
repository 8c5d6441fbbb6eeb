#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <memory>

// The floor for our two windows: what Qt alone costs for a window with the
// same kinds of child widgets, places, captions and fonts, built by hand
// from stock widgets and showing the start picture read with QImageReader.
std::unique_ptr<QWidget> makeBareWindow(const QString &startPicture);

// The same for the licence dialog, which stays hidden until it is asked for.
std::unique_ptr<QDialog> makeBareDialog();

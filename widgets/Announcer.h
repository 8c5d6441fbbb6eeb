#pragma once

// Announcements: a short text that a screen reader says and shows on the
// braille line at once, as the answer to what the user just did. Qt 6.8 has
// them, as UI Automation notifications on Windows; for the Qt releases before
// it, Announcer_unix.cpp makes them on Linux out of a notification that the
// window holds for screen readers alone.

#include <QString>

class QWidget;

// Has a screen reader say a short text at once, as the answer to what the
// user just did, without moving the focus from speaker and without anything
// new on the screen. speaker is the control the text belongs to; a box may
// announce its own new text.
void announce(QWidget *speaker, const QString &text);

// Gives control the focus, with a text for a screen reader to say after the
// control's name as the focus arrives there, such as the reward a button
// goes on from: the control's description, or an announcement where a
// description read at that moment is not to be trusted.
void focusSaying(QWidget *control, const QString &text);

// Lets announce() know what a screen reader reads out by itself. Must run
// before the first window is shown.
void installAnnouncer();

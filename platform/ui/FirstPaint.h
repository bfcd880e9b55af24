#pragma once
class QWidget;

// Lets a window that has just been shown be drawn on screen now, before
// the caller goes on with long work. Only the window system's drawing
// events are handled meanwhile: input stays queued until the event loop
// runs. Returns at once for a hidden window, and after `timeoutMs` when no
// drawing comes (a window the desktop keeps off screen).
void drawShownWindowNow(QWidget* window, int timeoutMs = 1000);

#pragma once
class QWidget;

// Moves a top-level window to the middle of the screen it is on.
void centreOnScreen(QWidget* window);

// Moves a top-level window that reaches past the edges of its screen's
// free area back inside it (as far as its size allows); one inside stays.
void keepOnScreen(QWidget* window);

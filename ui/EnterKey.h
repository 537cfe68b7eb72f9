#pragma once

class QAbstractButton;

// Return and the keypad's Enter press the button while it has the focus, as Space does: users
// of the desktop the program comes from expect both. Without the focus, they press nothing.
void pressWithEnter(QAbstractButton* button);

#pragma once

class QLineEdit;

// The field keeps the keys of Undo and Redo while it has typing of its own to take back or make
// again; otherwise they reach the window's commands.
void passUndoKeysWhenIdle(QLineEdit* edit);

#pragma once

#include <QKeyCombination>

#include <array>

class QLineEdit;

// The keys that take the last change of the list back and make it again.
inline constexpr std::array<QKeyCombination, 2> kUndoKeys = {Qt::ControlModifier | Qt::Key_Z};
inline constexpr std::array<QKeyCombination, 2> kRedoKeys = {
    Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z, Qt::ControlModifier | Qt::Key_Y};

// The field keeps those keys while it has typing of its own to take back or make again; otherwise
// they reach the window's commands.
void passUndoKeysWhenIdle(QLineEdit* edit);

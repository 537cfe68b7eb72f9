/*
 * Decides, for a text field with the focus, whether an undo or redo key belongs to the field or to
 * the window. Qt first offers such a key as a ShortcutOverride event, and the filter steps in
 * there.
 */
#include "ui/UndoKeys.h"

#include "ui/commands/Command.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

#include <algorithm>

namespace {

bool isOneOf(const QKeyEvent* event, const std::array<QKeyCombination, 2>& keys) {
    return std::find(keys.begin(), keys.end(), event->keyCombination()) != keys.end();
}

class UndoKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The cast holds because passUndoKeysWhenIdle, which installs the filter, takes a
        // QLineEdit.
        const auto* edit = static_cast<QLineEdit*>(watched);
        const auto& undoKeys = command("undo").keys;
        const auto& redoKeys = command("redo").keys;
        const bool fieldTakesIt =
            (isOneOf(key, undoKeys) && key->matches(QKeySequence::Undo) &&
             edit->isUndoAvailable()) ||
            (isOneOf(key, redoKeys) && key->matches(QKeySequence::Redo) && edit->isRedoAvailable());
        if (fieldTakesIt || !(isOneOf(key, undoKeys) || isOneOf(key, redoKeys)))
            return false;
        // Left unaccepted, the key goes on to the window's shortcut.
        event->ignore();
        // Stops the event before the field sees it, since QLineEdit would claim the key even with
        // nothing to undo.
        return true;
    }
};

} // namespace

void passUndoKeysWhenIdle(QLineEdit* edit) {
    // The field owns the filter, which is deleted with it.
    edit->installEventFilter(new UndoKeyFilter(edit));
}

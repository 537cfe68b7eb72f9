#pragma once

#include "ui/SpellChecker.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <vector>

class Dialogs;
class QLineEdit;
class QMenu;
class Spelling;

// Underlines the unknown words of a text field as the user types, and offers suggestions and
// "Add to dictionary" on a right-click over one.
class SpellingUnderline : public QObject {
    Q_OBJECT
public:
    SpellingUnderline(QLineEdit& field, Spelling& spelling, Dialogs& dialogs);

    // The words underlined now, in the order they stand.
    QStringList unknownWords() const;
    // The field's own menu, below the suggestions for the unknown word at `position` (in the
    // field's coordinates) and "Add to dictionary", when there is one. The caller owns it.
    QMenu* contextMenu(QPoint position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void underline();

    QLineEdit& m_field;
    Spelling& m_spelling;
    Dialogs& m_dialogs;
    std::vector<WordSpan> m_unknown;
    // An input method is composing text in the field.
    bool m_composing = false;
    bool m_sending = false;
};

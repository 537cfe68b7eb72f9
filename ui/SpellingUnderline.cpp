/*
 * Checks the field's words again when its text, the dictionary or the personal words change, keeps
 * the unknown ones as spans in m_unknown, and draws them by sending the field an input method
 * event that holds nothing but formats. The event filter asks for the dictionary on focus, follows
 * whether a real input method is composing, and puts a menu built from the same spans in place of
 * the field's own. m_sending marks the event sent from here, and m_composing holds the drawing
 * back.
 */
#include "ui/SpellingUnderline.h"

#include "ui/DisplayText.h"
#include "ui/Labels.h"
#include "ui/Spelling.h"
#include "ui/commands/Guard.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextCharFormat>

SpellingUnderline::SpellingUnderline(QLineEdit& field, Spelling& spelling, Dialogs& dialogs)
    : QObject(&field), m_field(field), m_spelling(spelling), m_dialogs(dialogs) {
    field.installEventFilter(this);
    connect(&field, &QLineEdit::textChanged, this, [this] {
        // Called at each change because text can be set without the field having focus; it returns
        // at once when the dictionary is read or being read.
        m_spelling.load();
        underline();
    });
    connect(&spelling, &Spelling::changed, this, &SpellingUnderline::underline);
}

QStringList SpellingUnderline::unknownWords() const {
    QStringList words;
    for (const WordSpan& span : m_unknown)
        words << m_field.text().mid(span.start, span.length);
    return words;
}

void SpellingUnderline::underline() {
    const QString text = m_field.text();
    std::vector<WordSpan> unknown;
    for (const WordSpan& span : wordsIn(text)) {
        if (!m_spelling.isKnown(text.mid(span.start, span.length)))
            unknown.push_back(span);
    }
    // Only when nothing was underlined before either. Once the last unknown word is gone, an event
    // without formats must still be sent to take the old lines away.
    if (unknown.empty() && m_unknown.empty())
        return;
    m_unknown = std::move(unknown);
    // An input method's text being composed would be lost under an event of ours; the lines
    // follow once it is committed, which changes the text.
    if (m_composing)
        return;
    // A line edit draws formats only as an input method hands them over, placed from the cursor.
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> formats;
    const int cursor = m_field.cursorPosition();
    // The offset may be negative: a word at 10 with the cursor at 12 starts at -2.
    for (const WordSpan& span : m_unknown)
        formats << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                int(span.start) - cursor, int(span.length), wavy);
    QInputMethodEvent event(QString(), formats);
    m_sending = true;
    QCoreApplication::sendEvent(&m_field, &event);
    m_sending = false;
}

QMenu* SpellingUnderline::contextMenu(QPoint position) {
    QMenu* menu = m_field.createStandardContextMenu();
    const int at = m_field.cursorPositionAt(position);
    const auto span = std::find_if(m_unknown.begin(), m_unknown.end(), [&](const WordSpan& s) {
        // Both ends count, so a click just behind the last letter still means the word: one at 4
        // of length 5 takes positions 4 to 9.
        return at >= s.start && at <= s.start + s.length;
    });
    if (span == m_unknown.end())
        return menu;
    // Copied, since m_unknown is replaced when the text changes, which may happen before an action
    // is triggered.
    const WordSpan word = *span;
    const QString unknown = m_field.text().mid(word.start, word.length);
    // Null when the menu is empty; insertAction() then appends.
    QAction* first = menu->actions().value(0);
    const QStringList suggestions = m_spelling.suggestions(unknown);
    for (const QString& suggestion : suggestions) {
        auto* action = new QAction(suggestion, menu);
        // The span was measured when the menu was built, so the text there is compared with the
        // word before it is replaced.
        connect(action, &QAction::triggered, &m_field, [this, word, unknown, suggestion] {
            if (m_field.text().mid(word.start, word.length) != unknown)
                return;
            // As typing would: the field's own undo takes it back.
            m_field.setSelection(int(word.start), int(word.length));
            m_field.insert(suggestion);
        });
        menu->insertAction(first, action);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(text(labels::kNoSuggestions), menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    auto* add = new QAction(text(labels::kAddToDictionary), menu);
    add->setObjectName(QStringLiteral("addToDictionaryAction"));
    connect(add, &QAction::triggered, this, [this, unknown] {
        // Adding a word may raise IoError, hence the guard. On success changed() leads back to
        // underline(), which clears the lines under this word.
        runGuarded(m_dialogs, [&] { m_spelling.addToPersonalWords(unknown); });
    });
    menu->insertAction(first, add);
    menu->insertSeparator(first);
    return menu;
}

bool SpellingUnderline::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        m_spelling.load();
    // The filter runs before the field handles the event. A commit has an empty preedit string, so
    // m_composing is already false when the resulting textChanged calls underline().
    if (event->type() == QEvent::InputMethod && !m_sending)
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    const auto* click = static_cast<QContextMenuEvent*>(event);
    QMenu* menu = contextMenu(click->pos());
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(click->globalPos());
    // Keeps the event from the field, which would open a second menu.
    return true;
}

// Find and Replace over a fake player: what a search finds in both lines with each option, in the
// list's own character set; Replace all as one step that Undo takes back byte for byte; a
// replacement the set cannot hold refused; the keys, the selected rows and the video.
#include "tests/ui/Keys.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "ui/DisplayText.h"
#include "ui/FindDialog.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A subtitle file of one entry a line pair, a second apart, in the bytes given.
QByteArray subtitleFile(const QList<QPair<QByteArray, QByteArray>>& lines) {
    // Entry n starts at 10 + n seconds and lasts half a second, so the first one runs from
    // 00:00:11:000 to 00:00:11:500. The seconds are written without carrying into minutes, so a
    // list must stay below 50 entries. The Undo test compares a saved file with these bytes, so
    // this layout has to match what the program writes.
    QByteArray file;
    int n = 0;
    for (const auto& [first, second] : lines) {
        ++n;
        file += QByteArray::number(n) + "\r\n00:00:" + QByteArray::number(10 + n) +
                ":000 --> 00:00:" + QByteArray::number(10 + n) + ":500\r\n" + first + "\r\n";
        // An empty second line is left out, not written as a blank one, since a blank line is what
        // ends an entry.
        if (!second.isEmpty())
            file += second + "\r\n";
        file += "\r\n";
    }
    return file;
}

// With everything off a search takes plain text in any case, inside words too. The rows name their
// options with designated initialisers, which must follow the order of these fields.
struct Options {
    bool matchCase = false;
    bool wholeWords = false;
    bool regularExpression = false;
};

// Drives the main window the way a user does, through its actions, dialog and buttons, and reads
// the outcome back from the table and the document.
struct FindWindow : TestWindow {
    void open(const QString& name) {
        // The answer has to be queued before the action is triggered, because the file name is
        // asked for while the action runs.
        dialogs.openAnswers.push_back(name);
        controls.openSubtitleAction->trigger();
    }

    // Looked up by object name on each call and dereferenced at once, so it is for use after a
    // menu item or key has opened the dialog.
    FindDialog& dialog() { return *find<FindDialog>(*window, "findDialog"); }

    // Opens Find… or Replace… from the menu and fills it in.
    void ask(const char* item, const QString& text, Options options = {},
             const QString& replacement = {}) {
        // The action comes first, as it opens the dialog that is then filled in. The texts and the
        // three options are set on each call, so nothing of them carries over from an earlier one.
        // The choice of rows and the video box are left alone; a test that needs them sets them
        // afterwards.
        find<QAction>(*window, item)->trigger();
        FindDialog& d = dialog();
        find<QLineEdit>(d, "findTextEdit")->setText(text);
        find<QLineEdit>(d, "replaceTextEdit")->setText(replacement);
        find<QCheckBox>(d, "matchCaseCheck")->setChecked(options.matchCase);
        find<QCheckBox>(d, "wholeWordsCheck")->setChecked(options.wholeWords);
        find<QCheckBox>(d, "regularExpressionCheck")->setChecked(options.regularExpression);
    }

    void click(const char* button) { find<QPushButton>(dialog(), button)->click(); }

    // Table row 1 is entry 0. With several rows selected this gives the topmost.
    int selectedEntry() const { return controls.entryTable->selection().top - 1; }

    // The entries' lines as the list holds them, in its own bytes.
    QList<QByteArray> lines() const {
        // The bar between the two lines shows which of them a text is in: "Nothing|hello again"
        // against "Hello there|". The raw bytes are compared, not decoded text, so a byte the
        // character set does not define still counts.
        QList<QByteArray> lines;
        for (const SubtitleEntry& e : document.entries())
            lines << QByteArray(e.firstLine.view().data(), qsizetype(e.firstLine.size())) + "|" +
                         QByteArray(e.secondLine.view().data(), qsizetype(e.secondLine.size()));
        return lines;
    }
};

} // namespace

// Lets the data tables carry Options in a column. The macro has to stand outside any namespace, so
// it follows the unnamed one.
Q_DECLARE_METATYPE(Options)

class FindReplaceTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one, so a
    // row never sees the files of the row before.
    void init();

    void findsInBothLines_data();
    void findsInBothLines();
    void replaceAll_data();
    void replaceAll();
    void undoGivesTheListBackByteForByte();
    void keysOpenTheWindowAndFindNext();
    void selectedRowsAndTheVideo();
    void replaceTakesTheFoundEntryThenFindsTheNext();

private:
    // Usable once init() has made the directory.
    QString path(const char* name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void FindReplaceTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The environment belongs to the whole process and outlives a row. The last rows of
    // findsInBothLines set windows-1250, and without the reset the first English rows of
    // replaceAll would inherit it. The cache goes into the temporary directory, so runs do not
    // share one.
    qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
    qunsetenv("VANTREL_CHARSET");
}

// "hello" stands here capitalised, in small letters, inside a word and in capitals, spread over
// first and second lines, so that the options give different results. Many expected lists below
// are entry numbers in this table; a change here changes them.
const QList<QPair<QByteArray, QByteArray>> kEnglish = {
    {"Hello there", ""},             // 0
    {"Nothing", "hello again"},      // 1
    {"Othello", "said HELLO"},       // 2
    {"call 555-1234", "or 555-9876"} // 3
};

void FindReplaceTest::findsInBothLines_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Options>("options");
    // The entries found by Find next, from the first row on, until it comes round again.
    QTest::addColumn<QList<int>>("found");

    // The search starts on entry 0 and looks at the entries after it first, so a match in entry 0
    // itself comes last: 1, 2, 0.
    const QByteArray english = subtitleFile(kEnglish);
    QTest::newRow("any case, in either line, inside words")
        << QByteArray() << english << "hello" << Options{} << QList<int>{1, 2, 0};
    // "Hello" in entry 0 drops out, while entry 2 stays because of the small letters in "Othello".
    QTest::newRow("match case") << QByteArray() << english << "hello" << Options{.matchCase = true}
                                << QList<int>{1, 2};
    // Entry 2 is still found, now through "HELLO" in its second line and not through "Othello".
    // The list is therefore the same as without the option; the next row, with the case matched
    // too, tells them apart.
    QTest::newRow("whole words") << QByteArray() << english << "hello"
                                 << Options{.wholeWords = true} << QList<int>{1, 2, 0};
    QTest::newRow("whole words, match case")
        << QByteArray() << english << "HELLO" << Options{.matchCase = true, .wholeWords = true}
        << QList<int>{2};
    QTest::newRow("regular expression") << QByteArray() << english << "\\d{3}-98"
                                        << Options{.regularExpression = true} << QList<int>{3};
    // Both matches are at the start of a second line, so ^ has to hold there as well as at the
    // start of the entry.
    QTest::newRow("regular expression anchored at a line's start")
        << QByteArray() << english << "^(said|or) " << Options{.regularExpression = true}
        << QList<int>{2, 3};
    QTest::newRow("no match reaches from one line into the other")
        << QByteArray() << english << "Nothing.hello" << Options{.regularExpression = true}
        << QList<int>{};
    // Nothing follows "there" in entry 0, so a line break after it must not count as the space
    // asked for. The search has to pass over that and still find "said " in entry 2.
    QTest::newRow("an expression whose first match runs into the next line")
        << QByteArray() << english << "there\\s+|said\\s+" << Options{.regularExpression = true}
        << QList<int>{2};
    // "again" ends the second line of entry 1. A line break visible after it would make the
    // lookahead fail.
    QTest::newRow("an expression that asks what does not follow the line's last word")
        << QByteArray() << english << "again(?!\\s)" << Options{.regularExpression = true}
        << QList<int>{1};
    // \z and \Z ask for the end of the whole subject, so these match only if each line ends like a
    // text of its own.
    QTest::newRow("an expression that asks for the end of the line")
        << QByteArray() << english << "HELLO\\z|there\\Z" << Options{.regularExpression = true}
        << QList<int>{2, 0};
    QTest::newRow("text with the marks of an expression, taken as it stands")
        << QByteArray() << english << "555-1234" << Options{} << QList<int>{3};
    QTest::newRow("nothing") << QByteArray() << english << "absent" << Options{} << QList<int>{};

    // In windows-1250 0xd5 is Ő, 0xf5 is ő, 0xe1 is á and 0x80 is the euro sign. Entries 0 and 2
    // hold the same word in different case, which needs case folding beyond ASCII.
    const QByteArray latin2 =
        subtitleFile({{"\xd5rz\xf5 \xe1ll", ""}, {"semmi", "\x80 10"}, {"\xd5RZ\xd5", "ok"}});
    QTest::newRow("windows-1250: an ő, any case")
        << QByteArray("windows-1250") << latin2 << "ő" << Options{} << QList<int>{2, 0};
    QTest::newRow("windows-1250: whole words with letters beyond ASCII")
        << QByteArray("windows-1250") << latin2 << "ŐRZŐ" << Options{.wholeWords = true}
        << QList<int>{2, 0};
    QTest::newRow("windows-1250: the euro sign")
        << QByteArray("windows-1250") << latin2 << "€" << Options{} << QList<int>{1};
}

void FindReplaceTest::findsInBothLines() {
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(Options, options);
    QFETCH(QList<int>, found);

    // Set before the window is built and the list opened; the check of the charset's name below
    // confirms that it took effect.
    if (!charset.isEmpty())
        qputenv("VANTREL_CHARSET", charset);
    FindWindow w;
    writeBytes(path("list.srt"), file);
    w.open(path("list.srt"));
    QCOMPARE(QString::fromStdString(w.document.charset().name()),
             charset.isEmpty() ? QString("UTF-8") : QString(charset).toUpper());
    w.controls.entryTable->selectRows(1, 1);
    w.ask("findAction", text, options);

    QList<int> seen;
    // One click more than there are matches: for 1, 2, 0 the four clicks give 1, 2, 0, 1. With no
    // match expected there is a single click, which must leave the selection on entry 0.
    for (int i = 0; i <= found.size(); ++i) {
        w.click("findNextButton");
        seen << w.selectedEntry();
    }
    if (found.isEmpty()) {
        QCOMPARE(w.dialogs.log.last(), "message: Not found: " + text);
        QCOMPARE(w.selectedEntry(), 0);
    } else {
        QCOMPARE(seen.mid(0, found.size()), found);
        // Round again to the first one found.
        QCOMPARE(seen.last(), found.first());
        // Coming round to the start again is silent: the log holds the opening of the file and no
        // message.
        QCOMPARE(w.dialogs.log, QStringList({"open"}));
    }
    // The video stays where it was unless asked.
    QCOMPARE(w.player->position.load(), 0.0);
}

void FindReplaceTest::replaceAll_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("replacement");
    // Every entry's lines in the list's bytes, first|second, after Replace all.
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QStringList>("told");

    const QByteArray english = subtitleFile(kEnglish);
    // The count is of entries, not of matches: four texts are replaced here, two of them in entry
    // 2, and the message says 3.
    QTest::newRow("any case, both lines")
        << QByteArray() << english << "hello" << Options{} << "bye"
        << QList<QByteArray>{"bye there|", "Nothing|bye again", "Otbye|said bye",
                             "call 555-1234|or 555-9876"}
        << QStringList{"message: Entries changed: 3"};
    QTest::newRow("whole words, match case")
        << QByteArray() << english << "hello" << Options{.matchCase = true, .wholeWords = true}
        << "hi"
        << QList<QByteArray>{"Hello there|", "Nothing|hi again", "Othello|said HELLO",
                             "call 555-1234|or 555-9876"}
        << QStringList{"message: Entries changed: 1"};
    QTest::newRow("captures") << QByteArray() << english << "(\\d+)-(\\d+)"
                              << Options{.regularExpression = true} << "\\2/\\1 \\\\"
                              << QList<QByteArray>{"Hello there|", "Nothing|hello again",
                                                   "Othello|said HELLO",
                                                   "call 1234/555 \\|or 9876/555 \\"}
                              << QStringList{"message: Entries changed: 1"};
    // $ has to hold at the end of the first line too, not just at the end of the entry. The hyphen
    // is no word character, so of 555-1234 only 1234 is wrapped.
    QTest::newRow("an expression asking for the line's end, in both lines")
        << QByteArray() << english << "(\\w+)$" << Options{.regularExpression = true} << "<\\1>"
        << QList<QByteArray>{"Hello <there>|", "<Nothing>|hello <again>", "<Othello>|said <HELLO>",
                             "call 555-<1234>|or 555-<9876>"}
        << QStringList{"message: Entries changed: 4"};
    // Entry 0 stays whole: nothing follows "there", and the o of "Hello" is not at the line's end.
    QTest::newRow("an expression whose first match runs into the next line")
        << QByteArray() << english << "there\\s+|o$" << Options{.regularExpression = true} << "0"
        << QList<QByteArray>{"Hello there|", "Nothing|hello again", "Othell0|said HELL0",
                             "call 555-1234|or 555-9876"}
        << QStringList{"message: Entries changed: 1"};
    // Group references count only in a regular expression; here \1 goes in as two plain
    // characters.
    QTest::newRow("a backslash in plain text stays one")
        << QByteArray() << english << "555" << Options{} << "\\1"
        << QList<QByteArray>{"Hello there|", "Nothing|hello again", "Othello|said HELLO",
                             "call \\1-1234|or \\1-9876"}
        << QStringList{"message: Entries changed: 1"};
    QTest::newRow("nothing to replace")
        << QByteArray() << english << "absent" << Options{} << "x"
        << QList<QByteArray>{"Hello there|", "Nothing|hello again", "Othello|said HELLO",
                             "call 555-1234|or 555-9876"}
        << QStringList{"message: Entries changed: 0"};
    QTest::newRow("a bad expression")
        << QByteArray() << english << "(unclosed" << Options{.regularExpression = true} << "x"
        << QList<QByteArray>{"Hello there|", "Nothing|hello again", "Othello|said HELLO",
                             "call 555-1234|or 555-9876"}
        << QStringList{"message: The regular expression is not valid: missing closing "
                       "parenthesis"};

    // A byte windows-1250 leaves undefined (0x98) in a line that does not match stays as it is.
    const QByteArray latin2 = subtitleFile(
        {{"\xd5rz\xf5 \xe1ll", "\x98"}, {"10 EUR", "semmi"}, {"\xd5RZ\xd5", "20 EUR"}});
    // The match ignores case but the replacement goes in as typed, so a capital Ő (0xd5) also
    // becomes a small ű (0xfb).
    QTest::newRow("windows-1250: ő into ű")
        << QByteArray("windows-1250") << latin2 << "ő" << Options{} << "ű"
        << QList<QByteArray>{"\xfbrz\xfb \xe1ll|\x98", "10 EUR|semmi", "\xfbRZ\xfb|20 EUR"}
        << QStringList{"message: Entries changed: 2"};
    QTest::newRow("windows-1250: the euro sign kept in the set")
        << QByteArray("windows-1250") << latin2 << "EUR" << Options{.matchCase = true} << "€"
        << QList<QByteArray>{"\xd5rz\xf5 \xe1ll|\x98", "10 \x80|semmi", "\xd5RZ\xd5|20 \x80"}
        << QStringList{"message: Entries changed: 2"};
    // Both entries with "EUR" keep it: the refusal covers the whole step, with no entry changed.
    QTest::newRow("windows-1250: a letter the set cannot hold, refused")
        << QByteArray("windows-1250") << latin2 << "EUR" << Options{} << "ñ"
        << QList<QByteArray>{"\xd5rz\xf5 \xe1ll|\x98", "10 EUR|semmi", "\xd5RZ\xd5|20 EUR"}
        << QStringList{"message: Error: The text can not be written in the file's character "
                       "set!"};
}

void FindReplaceTest::replaceAll() {
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(Options, options);
    QFETCH(QString, replacement);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, told);

    if (!charset.isEmpty())
        qputenv("VANTREL_CHARSET", charset);
    FindWindow w;
    writeBytes(path("list.srt"), file);
    w.open(path("list.srt"));
    // Taken after the file is open, so a replacement that changes nothing can be held against the
    // text the action had just before.
    const QString undoBefore = find<QAction>(*w.window, "undoAction")->text();
    // Drops the entry for opening the file, so that the log compared below holds just what Replace
    // all said.
    w.dialogs.log.clear();
    w.ask("replaceAction", text, options, replacement);
    w.click("replaceAllButton");
    QCOMPARE(w.lines(), lines);
    QCOMPARE(w.dialogs.log, told);
    // A step only when something changed.
    const bool changed = !told.first().endsWith(": 0") && told.first().contains("changed");
    QCOMPARE(find<QAction>(*w.window, "undoAction")->text(),
             changed ? QString("Undo Replace all") : undoBefore);
    // The table shows the new lines.
    QCOMPARE(w.controls.entryTable->cell(2, 1),
             displayText(w.document.charset(), w.document.entryAt(0).firstLine));
}

void FindReplaceTest::undoGivesTheListBackByteForByte() {
    qputenv("VANTREL_CHARSET", "windows-1250");
    FindWindow w;
    // The replacement is longer than what it replaces, so the line lengths change. Entry 0 also
    // has the undefined byte 0x98 in the line that does not match, which must survive although its
    // entry is changed.
    const QByteArray file =
        subtitleFile({{"\xd5rz\xf5", "\x98 t\xfck\xf6r"}, {"m\xe1sik", ""}, {"\xf5", "\xf5\xf5"}});
    writeBytes(path("list.srt"), file);
    w.open(path("list.srt"));
    w.ask("replaceAction", "ő", {}, "€€");
    w.click("replaceAllButton");
    QCOMPARE(w.dialogs.log.last(), "message: Entries changed: 2");
    // The three saves below use these names in order: after the replacement, after Undo and after
    // Redo.
    w.dialogs.saveAnswers = {path("replaced.srt"), path("undone.srt"), path("redone.srt")};
    w.dialogs.confirmAnswers = {true, true, true};
    w.controls.saveSubtitleAction->trigger();
    find<QAction>(*w.window, "undoAction")->trigger();
    w.controls.saveSubtitleAction->trigger();
    find<QAction>(*w.window, "redoAction")->trigger();
    w.controls.saveSubtitleAction->trigger();
    QCOMPARE(readBytes(path("undone.srt")), file);
    QCOMPARE(readBytes(path("redone.srt")), readBytes(path("replaced.srt")));
    // Shows that the first save really held the replaced text; without this, two equal but
    // unchanged files would satisfy the comparison above.
    QVERIFY(readBytes(path("replaced.srt")).contains("\x80\x80rz\x80\x80\r\n\x98 t\xfck\xf6r"));
}

void FindReplaceTest::keysOpenTheWindowAndFindNext() {
    FindWindow w;
    writeBytes(path("list.srt"), subtitleFile(kEnglish));
    w.open(path("list.srt"));
    // Back in the first text field of the main window, as the user types there.
    const auto backToTheField = [&w] {
        showActive(*w.window);
        w.controls.firstLineEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.controls.firstLineEdit);
    };
    backToTheField();
    // F3 with nothing to find yet opens Find….
    press(w.controls.firstLineEdit, Qt::Key_F3);
    // The reference is kept to the end of the test, which relies on Find and Replace sharing one
    // dialog that is hidden and shown again, not built anew.
    FindDialog& dialog = w.dialog();
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(!find<QLineEdit>(dialog, "replaceTextEdit")->isVisible());
    QCOMPARE(dialog.windowTitle(), "Find - Vantrel");
    dialog.hide();
    backToTheField();

    press(w.controls.firstLineEdit, Qt::ControlModifier | Qt::Key_H);
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(find<QLineEdit>(dialog, "replaceTextEdit")->isVisible());
    QCOMPARE(dialog.windowTitle(), "Replace - Vantrel");
    // Hiding the dialog must not lose this text: Ctrl+F below shows it again, selected so that
    // typing replaces it, and F3 then searches for it without opening the dialog.
    find<QLineEdit>(dialog, "findTextEdit")->setText("555");
    dialog.hide();
    backToTheField();

    press(w.controls.firstLineEdit, Qt::ControlModifier | Qt::Key_F);
    QTRY_VERIFY(dialog.isVisible());
    QCOMPARE(find<QLineEdit>(dialog, "findTextEdit")->selectedText(), "555");
    dialog.hide();
    backToTheField();
    press(w.controls.firstLineEdit, Qt::Key_F3);
    // Entry 3 is the only one with "555", so the result does not depend on where the search
    // starts.
    QCOMPARE(w.selectedEntry(), 3);
    QVERIFY(!dialog.isVisible());
    // Neither the keys pressed in the field nor the move to the found entry may put text into it.
    QCOMPARE(w.controls.firstLineEdit->text(), QString());
}

void FindReplaceTest::selectedRowsAndTheVideo() {
    FindWindow w;
    writeBytes(path("list.srt"),
               subtitleFile({{"a", ""}, {"b", "a"}, {"c", ""}, {"a", ""}, {"a", ""}}));
    w.open(path("list.srt"));
    w.controls.entryTable->selectRows(2, 4);
    w.ask("findAction", "a");
    // Chosen after ask(), which leaves both of these controls as they are.
    find<QRadioButton>(w.dialog(), "selectedRowsRadio")->setChecked(true);
    find<QCheckBox>(w.dialog(), "moveVideoCheck")->setChecked(true);
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        w.click("findNextButton");
        seen << w.selectedEntry();
    }
    // Rows 2 to 4 hold entries 1 to 3; entry 4 is outside them.
    QCOMPARE(seen, QList<int>({1, 3, 1}));
    // The last find stopped at entry 1, which starts at 12 seconds.
    QCOMPARE(w.player->position.load(), w.document.entryAt(1).startSeconds);

    // Replace all within the rows selected when the window opened.
    w.controls.entryTable->selectRows(2, 4);
    w.ask("replaceAction", "a", {}, "x");
    // This later selection must not count: entry 0 keeps its "a", and so does entry 4, outside the
    // range.
    w.controls.entryTable->selectRows(1, 1);
    w.click("replaceAllButton");
    QCOMPARE(w.lines(), QList<QByteArray>({"a|", "b|x", "c|", "x|", "a|"}));
}

void FindReplaceTest::replaceTakesTheFoundEntryThenFindsTheNext() {
    FindWindow w;
    writeBytes(path("list.srt"), subtitleFile(kEnglish));
    w.open(path("list.srt"));
    w.controls.entryTable->selectRows(1, 1);
    w.ask("replaceAction", "hello", {.wholeWords = true}, "hi");
    // The selected entry holds a match: replaced, and the next one found.
    w.click("replaceFoundButton");
    QCOMPARE(w.lines().mid(0, 3),
             QList<QByteArray>({"hi there|", "Nothing|hello again", "Othello|said HELLO"}));
    QCOMPARE(w.selectedEntry(), 1);
    QCOMPARE(find<QAction>(*w.window, "undoAction")->text(), "Undo Replace text");
    // The second click changes entry 1 and goes on to entry 2; the third changes "HELLO" there but
    // leaves "Othello", where the text is not a whole word.
    w.click("replaceFoundButton");
    w.click("replaceFoundButton");
    QCOMPARE(w.lines().mid(0, 3),
             QList<QByteArray>({"hi there|", "Nothing|hi again", "Othello|said hi"}));
    // Nothing left: said so, and nothing more changed.
    w.click("replaceFoundButton");
    QCOMPARE(w.dialogs.log.last(), "message: Not found: hello");
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after it, or the test would not link.
QTEST_MAIN(FindReplaceTest)
#include "FindReplaceTest.moc"

// The spelling check over a fake player with Debian's Hungarian and English dictionaries: unknown
// words underlined as they are typed, the right-click menu, the personal word list across a
// restart, the Spelling window with its list, double-click and Replace everywhere, and the
// language: the user's, chosen and kept, and a missing dictionary named.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "ui/ApplicationSetup.h"
#include "ui/Spelling.h"
#include "ui/SpellingUnderline.h"
#include "ui/SpellingWindow.h"

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Types the text key by key, as a keyboard with these letters would; QTest's own typing knows
// ASCII alone.
void typeText(QLineEdit* field, const QString& text) {
    // Each character goes straight to the field as the text of a key event, so neither the
    // keyboard layout nor the focus matters. The loop steps by UTF-16 unit: a character beyond the
    // basic plane would arrive as two halves.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// A point inside the field over the character at `index`.
QPoint pointAt(QLineEdit& field, int index) {
    // cursorPositionAt() rounds to the nearest gap between characters, so the first x that gives
    // more than `index` lies about the middle of that character. Two pixels back is then still
    // inside it.
    for (int x = 0; x < field.width(); ++x) {
        if (field.cursorPositionAt(QPoint(x, field.height() / 2)) > index)
            return {x - 2, field.height() / 2};
    }
    // No such character, or it is out of view: the last column of the field stands in.
    return {field.width() - 1, field.height() / 2};
}

// Pixels of the field that are clearly red: the wavy line under unknown words.
int redPixels(QLineEdit& field) {
    // The grab paints the field as it is now and counts device pixels, so the number grows with
    // the screen's scale. Callers compare it with zero alone.
    const QImage image = field.grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Pure red (255, 0, 0) counts; white fails on green and
            // blue, black text on red, and a pale pink such as (255, 128, 128) on green and blue.
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    return red;
}

// Long enough for a check of a short list on a busy machine under a sanitizer.
constexpr int kCheckMs = 20000;

// The base class builds the window before the members here are set, which is what lets `spelling`
// be looked up in it. Making a second one after the first is destroyed plays a restart of the
// program.
struct SpellWindow : TestWindow {
    SpellWindow() { window->resize(700, 600); }

    // Belongs to the window and lives as long as it does. find() stops the run when the object is
    // missing, so the dereference never meets null.
    Spelling& spelling = *find<Spelling>(*window, "spelling");

    // Found by type among the field's children, so it serves only fields that carry an underline.
    SpellingUnderline& underline(QLineEdit* field) {
        return *field->findChild<SpellingUnderline*>();
    }

    // Types into the field, as the user does, once the dictionary is read.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        typeText(field, text);
    }

    // The answer is queued before the command is triggered, since the scripted dialog needs it
    // when the command asks for a name.
    void open(const QString& name) {
        dialogs.openAnswers.push_back(name);
        controls.openSubtitleAction->trigger();
    }

    // Fails with qFatal because QVERIFY returns without a value and so cannot stand in a function
    // that returns a reference.
    SpellingWindow& showSpelling() {
        find<QAction>(*window, "spellingAction")->trigger();
        SpellingWindow& shown = *find<SpellingWindow>(*window, "spellingWindow");
        if (!QTest::qWaitForWindowExposed(&shown))
            qFatal("the Spelling window does not show");
        return shown;
    }

    // The window's rows as "entry: word".
    QStringList findings(SpellingWindow& shown) {
        // Column 0 holds the entry's number and column 2 the unknown word. Column 3, the
        // suggestions, is left out because it is filled later, for the current row.
        const QAbstractItemModel& model = *find<QTreeView>(shown, "spellingFindings")->model();
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row, 0).data().toString() + ": " +
                        model.index(row, 2).data().toString();
        return rows;
    }
};

} // namespace

// QtTest runs the private slots by name, in the order declared. Locale, environment and settings
// belong to the whole process, so what one test sets would reach the next if init() did not put it
// back.
class SpellingTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test; a failure here keeps all the tests from running.
    void initTestCase();
    // Runs before each test and before each data row, so every row starts from a new folder and
    // empty settings.
    void init();

    void underlinesUnknownWordsAsTheyAreTyped_data();
    void underlinesUnknownWordsAsTheyAreTyped();
    void rightClickSuggestsAndAddsToTheDictionaryKeptAcrossARestart();
    void textAnInputMethodComposesIsLeftAlone();
    void windowListsTheEntriesWithUnknownWords();
    void languageFollowsTheUserAndIsKeptWhenChosen();
    void missingDictionariesAreNamed();

private:
    // Good only within one test, as init() replaces the folder.
    QString path(const char* name) const { return m_dir->filePath(name); }

    // Holds the settings for the whole run, while m_dir lasts for one test.
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SpellingTest::initTestCase() {
    setUpApplication();
    QVERIFY(m_config.isValid());
    // Keeps QSettings away from the user's own configuration, which the clear() in init() would
    // otherwise wipe.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    const std::vector<InstalledDictionary> installed =
        installedDictionaries(systemDictionaryFolders());
    for (const char* language : {"hu_HU", "en_US"}) {
        const bool there = std::any_of(installed.begin(), installed.end(), [&](const auto& d) {
            return d.language == QLatin1String(language);
        });
        // Without both dictionaries the word lists expected below could not come out, so the run
        // ends here with the package to install.
        QVERIFY2(there, qPrintable(QStringLiteral("the %1 dictionary is missing: install %2 "
                                                  "(scripts/install-deps)")
                                       .arg(language, dictionaryPackage(language))));
    }
}

void SpellingTest::init() {
    // The assignment deletes the folder of the test before, with all it wrote.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // TestWindow reads this variable as it makes its window, so it has to be set before a test
    // makes one.
    qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
    // One test sets this variable, and a document made later would still decode by it.
    qunsetenv("VANTREL_CHARSET");
    // Forgets the language a test chose, which would otherwise win over the locale of the next.
    QSettings().clear();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void SpellingTest::underlinesUnknownWordsAsTheyAreTyped_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("secondLine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("unknown");

    // The words expected are in the order they stand in the text, as the lists are compared item
    // by item.
    QTest::newRow("Hungarian") << "hu_HU" << false << "Ez egy eggyütt mondat"
                               << QStringList{"eggyütt"};
    // The wrong and the right spelling stand side by side, so flagging both or neither fails; the
    // last word begins with a capital outside ASCII.
    QTest::newRow("Hungarian, second line")
        << "hu_HU" << true << "hejesírás és helyesírás, Őrség" << QStringList{"hejesírás"};
    QTest::newRow("Hungarian, numbers are no words")
        << "hu_HU" << false << "2024-ben 3 órakor" << QStringList{};
    QTest::newRow("English") << "en_US" << false << "This sentance has a mispelled word"
                             << QStringList{"sentance", "mispelled"};
    QTest::newRow("English, an apostrophe within a word")
        << "en_US" << true << "Don't stop, it's fine" << QStringList{};
    // The C locale names no language, and the text is then checked as English.
    QTest::newRow("English in the C locale")
        << "C" << false << "Nothing is mispelled" << QStringList{"mispelled"};
}

void SpellingTest::underlinesUnknownWordsAsTheyAreTyped() {
    QFETCH(QString, locale);
    QFETCH(bool, secondLine);
    QFETCH(QString, typed);
    QFETCH(QStringList, unknown);

    // Comes before the window, which takes its language from the default locale.
    QLocale::setDefault(QLocale(locale));
    SpellWindow w;
    QLineEdit* field = secondLine ? w.controls.secondLineEdit : w.controls.firstLineEdit;
    w.type(field, typed);
    // checker() is null until a dictionary is read. The text was typed without waiting for it, so
    // words already in the field must be checked by the time the checker is there.
    QTRY_VERIFY(w.spelling.checker());
    QCOMPARE(w.underline(field).unknownWords(), unknown);
    QCOMPARE(field->text(), typed);

    // The line shows under what is unknown, and goes with the word.
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Works both ways: rows with unknown words must show red, and rows without must show none.
    QCOMPARE(redPixels(*field) > 0, !unknown.isEmpty());
    // "a" is a word in Hungarian and in English, so one text serves every row.
    field->clear();
    typeText(field, "a");
    QCOMPARE(w.underline(field).unknownWords(), QStringList());
    QCOMPARE(redPixels(*field), 0);
}

void SpellingTest::rightClickSuggestsAndAddsToTheDictionaryKeptAcrossARestart() {
    // Neither folder in this path exists yet in the new temporary one, so saving a word has to
    // make them.
    const QString words = path("data/vantrel/words");
    {
        // The block ends the first window before the second is made, so the word can reach the
        // second only through the file.
        SpellWindow w;
        w.window->keepPersonalWordsIn(words.toStdString());
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QLineEdit* field = w.controls.firstLineEdit;
        w.type(field, "Vantrel sentance");
        QTRY_COMPARE(w.underline(field).unknownWords(), QStringList({"Vantrel", "sentance"}));

        // Character 10 of "Vantrel sentance" is the "n" of the second word, which starts at 8. The
        // caller owns the menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(w.underline(field).contextMenu(pointAt(*field, 10)));
        QCOMPARE(menu->actions().first()->text(), "sentence");
        // The first suggestion stands at the top of the menu, before the field's own commands.
        menu->actions().first()->trigger();
        QCOMPARE(field->text(), "Vantrel sentence");
        // The field's own Undo takes it back, as typing.
        field->undo();
        QCOMPARE(field->text(), "Vantrel sentance");
        // Puts "sentence" back, so that the next right-click at character 10 meets a known word.
        field->redo();

        // Over a known word the field's own menu alone.
        menu.reset(w.underline(field).contextMenu(pointAt(*field, 10)));
        QVERIFY(!menu->findChild<QAction*>("addToDictionaryAction"));
        // Character 2 lies in "Vantrel", the one unknown word left.
        menu.reset(w.underline(field).contextMenu(pointAt(*field, 2)));
        menu->findChild<QAction*>("addToDictionaryAction")->trigger();
        QCOMPARE(w.underline(field).unknownWords(), QStringList());
        // The word is in the file, on a line of its own, while the window is still open; nothing
        // waits for the program to close.
        QCOMPARE(readBytes(words), "Vantrel\n");
        QCOMPARE(w.dialogs.log, QStringList());
    }
    // The word is typed into the other field this time, as the list serves both. "sentance" was
    // corrected but never added, so it is still unknown.
    SpellWindow again;
    again.window->keepPersonalWordsIn(words.toStdString());
    again.type(again.controls.secondLineEdit, "Vantrel sentance");
    QTRY_VERIFY(again.spelling.checker());
    QCOMPARE(again.underline(again.controls.secondLineEdit).unknownWords(),
             QStringList({"sentance"}));
}

void SpellingTest::textAnInputMethodComposesIsLeftAlone() {
    SpellWindow w;
    QLineEdit* field = w.controls.firstLineEdit;
    // The space ends the word, so what is composed next starts a new one and "sentance" stays the
    // only unknown word.
    w.type(field, "sentance ");
    QTRY_COMPARE(w.underline(field).unknownWords(), QStringList({"sentance"}));
    const QImage plain = field->grab().toImage();
    // Preedit text is drawn in the field but is not part of text() until it is committed.
    QInputMethodEvent composing(QStringLiteral("wor"), {});
    QApplication::sendEvent(field, &composing);
    const QImage composed = field->grab().toImage();
    // Makes sure the composed letters are visible at all; otherwise the comparison below would
    // prove nothing.
    QVERIFY(composed != plain);
    // The underlining runs again while the user composes: what is composed stays on screen.
    w.window->keepPersonalWordsIn({});
    QCOMPARE(field->grab().toImage(), composed);
    // The commit takes the place of the preedit text: "wor" gives way to "word", and the field
    // does not end up with both.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("word"));
    QApplication::sendEvent(field, &committed);
    QCOMPARE(field->text(), "sentance word");
    QCOMPARE(w.underline(field).unknownWords(), QStringList({"sentance"}));
}

void SpellingTest::windowListsTheEntriesWithUnknownWords() {
    QLocale::setDefault(QLocale(QStringLiteral("hu_HU")));
    // Set before the window, because the document reads its fallback charset when it is made. The
    // accented bytes below are not valid UTF-8 and need it.
    qputenv("VANTREL_CHARSET", "windows-1250");
    SpellWindow w;
    // Entry 2 is clean and entry 3 holds one unknown word once and another twice. A hex escape
    // runs on through any hex digit, so each one here is followed by a letter past "f".
    const QByteArray file = "1\r\n00:00:01:000 --> 00:00:02:000\r\nEz egy eggy\xfctt mondat\r\n\r\n"
                            "2\r\n00:00:03:000 --> 00:00:04:000\r\nMinden rendben\r\nvan\r\n\r\n"
                            "3\r\n00:00:05:000 --> 00:00:06:000\r\nA hejes\xedr\xe1s\r\n"
                            "eggy\xfctt \xe9s eggy\xfctt\r\n\r\n";
    writeBytes(path("list.srt"), file);
    w.open(path("list.srt"));
    SpellingWindow& shown = w.showSpelling();
    QCOMPARE(shown.windowTitle(), "Spelling - Vantrel");
    QCOMPARE(find<QComboBox>(shown, "spellingLanguageBox")->currentData().toString(), "hu_HU");
    // The check goes on while the event loop runs, so the rows are complete only once isChecking()
    // is false.
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isChecking(), kCheckMs);
    // A word that comes twice in an entry gives one row: entry 3 has "eggyütt" twice.
    QCOMPARE(w.findings(shown), QStringList({"1: eggyütt", "3: hejesírás", "3: eggyütt"}));
    // Counts entries, not rows: three findings in entries 1 and 3 make 2.
    QCOMPARE(find<QLabel>(shown, "spellingSummary")->text(), "Entries with unknown words: 2");

    QTreeView* list = find<QTreeView>(shown, "spellingFindings");
    const QModelIndex second = list->model()->index(1, 0);
    list->setCurrentIndex(second);
    // Suggestions come some time after the row is made current, hence the wait; they are joined by
    // commas, the best first.
    QTRY_COMPARE(list->model()->index(1, 3).data().toString().split(", ").first(), "helyesírás");
    // As a window system delivers it: a click, then the second press as a double-click.
    const QPoint onRow = list->visualRect(list->model()->index(1, 2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onRow);
    // Row 0 of the table is the header, so entry 3 is row 3.
    QCOMPARE(w.controls.entryTable->selection().top, 3);

    list->setCurrentIndex(list->model()->index(0, 0));
    QComboBox* replacement = find<QComboBox>(shown, "replaceWithBox");
    // The button replaces with what this box holds, so the suggestion must have arrived before the
    // click.
    QTRY_COMPARE(replacement->currentText(), "együtt");
    find<QPushButton>(shown, "replaceEverywhereButton")->click();
    // Three occurrences were replaced, one in entry 1 and two in entry 3, but the message counts
    // the 2 entries.
    QCOMPARE(w.dialogs.log.last(), "message: Entries changed: 2");
    // entryAt() counts from 0, so 2 is entry 3. The text is still in the file's windows-1250
    // bytes, not in UTF-8.
    QCOMPARE(w.document.entryAt(2).secondLine, "egy\xfctt \xe9s egy\xfctt");
    QCOMPARE(find<QAction>(*w.window, "undoAction")->text(), "Undo Replace everywhere");
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isChecking(), kCheckMs);
    QCOMPARE(w.findings(shown), QStringList({"3: hejesírás"}));

    find<QAction>(*w.window, "undoAction")->trigger();
    w.dialogs.saveAnswers.push_back(path("undone.srt"));
    w.controls.saveSubtitleAction->trigger();
    // One Undo takes back both entries, and the saved file matches the opened one byte for byte,
    // charset and line ends included.
    QCOMPARE(readBytes(path("undone.srt")), file);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isChecking(), kCheckMs);
    QCOMPARE(w.findings(shown).size(), 3);

    // A word added to the dictionary from the window is found no more.
    list->setCurrentIndex(list->model()->index(1, 0));
    // Row 1 is "3: hejesírás" again after the Undo, and its entry keeps its other finding.
    find<QPushButton>(shown, "addToDictionaryButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isChecking(), kCheckMs);
    QCOMPARE(w.findings(shown), QStringList({"1: eggyütt", "3: eggyütt"}));
}

void SpellingTest::languageFollowsTheUserAndIsKeptWhenChosen() {
    QLocale::setDefault(QLocale(QStringLiteral("hu_HU")));
    {
        SpellWindow w;
        QCOMPARE(w.spelling.language(), "hu_HU");
        SpellingWindow& shown = w.showSpelling();
        QComboBox* box = find<QComboBox>(shown, "spellingLanguageBox");
        const int english = box->findData("en_US");
        QVERIFY(english >= 0);
        QCOMPARE(box->itemText(english), "English (en_US)");
        box->setCurrentIndex(english);
        // QComboBox emits activated() only when the user picks an item, not on setCurrentIndex(),
        // so the test emits it itself.
        emit box->activated(english);
        QCOMPARE(w.spelling.language(), "en_US");
        // language() changes at once, while the checker follows when its dictionary is read; until
        // then it may be null or still the Hungarian one.
        QTRY_COMPARE(w.spelling.checker() ? w.spelling.checker()->language() : QString(), "en_US");
        w.type(w.controls.firstLineEdit, "eggyütt sentance");
        QCOMPARE(w.underline(w.controls.firstLineEdit).unknownWords(),
                 QStringList({"eggyütt", "sentance"}));
    }
    SpellWindow again;
    // The default locale is still Hungarian here, so only the kept choice can give English.
    QCOMPARE(again.spelling.language(), "en_US");
}

void SpellingTest::missingDictionariesAreNamed() {
    QLocale::setDefault(QLocale(QStringLiteral("hu_HU")));
    QVERIFY(QDir().mkpath(path("english")));
    // Links the English pair alone into a folder of its own, which makes Hungarian missing
    // whatever the machine has installed.
    for (const InstalledDictionary& d : installedDictionaries(systemDictionaryFolders())) {
        if (d.language != u"en_US")
            continue;
        QVERIFY(QFile::link(d.affFile, path("english/en_US.aff")));
        // chopped(4) drops ".aff", so "en_US.aff" leads to "en_US.dic" beside it.
        QVERIFY(QFile::link(d.affFile.chopped(4) + ".dic", path("english/en_US.dic")));
    }
    SpellWindow w;
    w.spelling.setDictionaryFolders({path("english")});
    SpellingWindow& shown = w.showSpelling();
    QComboBox* box = find<QComboBox>(shown, "spellingLanguageBox");
    // Only what is installed is offered; nothing is chosen for the user.
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemData(0).toString(), "en_US");
    // An index of -1 means that no item is selected, though there is one to choose.
    QCOMPARE(box->currentIndex(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isChecking(), kCheckMs);
    QCOMPARE(w.findings(shown), QStringList());
    QCOMPARE(find<QLabel>(shown, "spellingSummary")->text(),
             "No spelling dictionary for your language is installed. Install the package "
             "hunspell-hu (sudo apt install hunspell-hu), or choose a language above.");
    w.type(w.controls.firstLineEdit, "eggyütt");
    // With no dictionary for the language no word is called unknown, rather than every one.
    QCOMPARE(w.underline(w.controls.firstLineEdit).unknownWords(), QStringList());

    // This folder was never made; it counts as holding no dictionaries.
    w.spelling.setDictionaryFolders({path("none")});
    // Closing only hides the window: `shown` and `box` are used again below, and showing it anew
    // brings the list of languages up to date.
    shown.close();
    w.showSpelling();
    QCOMPARE(box->count(), 0);
    QVERIFY(!box->isEnabled());
    QCOMPARE(find<QLabel>(shown, "spellingSummary")->text(),
             "No spelling dictionary is installed. Install the package hunspell-hu (sudo apt "
             "install hunspell-hu).");
}

// Supplies main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SpellingTest)
#include "SpellingTest.moc"

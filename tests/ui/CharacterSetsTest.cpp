// Files in other character sets through the window: shown right in the table, on the caption
// strips and in the fields, saved byte for byte, typed and appended text in the list's own set,
// and the notice about skipped third lines.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "core/SubtitleReader.h"
#include "core/TextCharset.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The dialogs' log is compared as whole lines, so these constants carry the "message: " prefix and
// must match the window's wording exactly.
const QString cannotHold =
    "message: Error: The text can not be written in the file's character set!";
const QString linesSkipped =
    "message: Some entries had more than two lines of text; only the first two were kept.";

// "Hungarian" in windows-1250, with letters that are not in windows-1252.
const QByteArray cp1250Block =
    "1\r\n00:00:01:000 --> 00:00:02:000\r\nMagyar \xF5r\xFClt \xFBr\r\n\r\n";

} // namespace

class CharacterSetsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. A new directory replaces the last one
    // together with its files, and clearing the variable keeps a set chosen by one test from
    // reaching the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        qunsetenv("VANTREL_CHARSET");
    }

    void sentencesInWindowsCodePages_data();
    void sentencesInWindowsCodePages();
    void typedTextTakesTheListsSet();
    void windowsSetWinsOverItsIsoLookalike();
    void undefinedBytesGoBackAsTheyCame();
    void messagesQuoteTheListsSet();
    void appendedFileTakesTheListsSet();
    void linesPastTheSecondAreReported();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Each row names the set that should be found and the two lines of one entry. The lines must be
// text that the set can hold, because the test encodes them to build the file, and long enough to
// tell the set by.
void CharacterSetsTest::sentencesInWindowsCodePages_data() {
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Croatian") << "WINDOWS-1250"
                              << QStringList{"Neće da izađe odatle.", "Čekaj, šta radiš?"};
    QTest::newRow("Russian") << "WINDOWS-1251"
                             << QStringList{"Доброе утро, Бри! Как у тебя дела сегодня?",
                                            "Я не знаю, что с ними случилось."};
    QTest::newRow("French") << "WINDOWS-1252"
                            << QStringList{"Je suis allé à la plage avec mon frère,",
                                           "c'était très beau."};
}

// A file in a Windows code page, with nothing to say which: found from its text, shown right.
void CharacterSetsTest::sentencesInWindowsCodePages() {
    QFETCH(QString, charset);
    QFETCH(QStringList, lines);
    const std::optional<TextCharset> set = TextCharset::named(charset.toStdString());
    QVERIFY(set);
    // The block is plain ASCII up to here; only the encoded lines added below can show which set
    // the file is in.
    QByteArray file = "1\r\n00:00:01:000 --> 00:00:02:000\r\n";
    for (const QString& line : lines)
        file += QByteArray::fromStdString(*set->fromUtf8(line.toStdString())) + "\r\n";
    writeBytes(path("in.srt"), file + "\r\n");

    TestWindow w;
    WindowControls& f = w.controls;
    w.dialogs.openAnswers.push_back(path("in.srt"));
    f.openSubtitleAction->trigger();
    // The name is checked as well as the cells, so a similar set that happens to show these lines
    // right does not pass.
    QCOMPARE(QString::fromStdString(w.document.charset().name()), charset);
    // Cells are addressed by column, then row: columns 2 and 3 hold the two text lines, and row 1
    // is the first entry below the heading.
    QCOMPARE(f.entryTable->cell(2, 1), lines[0]);
    QCOMPARE(f.entryTable->cell(3, 1), lines[1]);
}

void CharacterSetsTest::typedTextTakesTheListsSet() {
    // Read once, as the program starts.
    qputenv("VANTREL_CHARSET", "windows-1250");
    // Has to come after the variable is set, or the window would start without it.
    TestWindow w;
    WindowControls& f = w.controls;
    writeBytes(path("hu.srt"), cp1250Block);
    w.dialogs.openAnswers.push_back(path("hu.srt"));
    f.openSubtitleAction->trigger();
    QCOMPARE(f.entryTable->cell(2, 1), QString("Magyar őrült űr"));
    // The caption strip under the position reads the list's set as well.
    w.player->position = 1.5;
    // The position of 1.5 lies inside the entry from 1 to 2 seconds, so the strip has a text to
    // show once the watcher looks.
    w.dialogs.openAnswers.push_back("clip.mkv");
    f.openVideoAction->trigger();
    QTRY_COMPARE(f.lowerCaption->text(), QString("Magyar őrült űr"));
    w.controls.captionWatcher->stop();

    f.startTimeEdit->setText("00:00:03:000");
    f.finishTimeEdit->setText("00:00:04:000");
    f.firstLineEdit->setText("őű €");
    f.addEntryButton->click();
    QCOMPARE(w.document.count(), 2);
    // The document holds the list's own bytes and not UTF-8: ő is F5, ű is FB and € is 80 in
    // windows-1250. The table then turns them back into the typed letters.
    QCOMPARE(w.document.entryAt(1).firstLine.view(), "\xF5\xFB \x80");
    QCOMPARE(f.entryTable->cell(2, 2), QString("őű €"));

    // Cyrillic has no place in windows-1250: nothing is added.
    f.startTimeEdit->setText("00:00:05:000");
    f.finishTimeEdit->setText("00:00:06:000");
    f.secondLineEdit->setText("жук");
    f.addEntryButton->click();
    QCOMPARE(w.dialogs.log.last(), cannotHold);
    // The entry is refused as a whole, with no part of it kept and no letters replaced.
    QCOMPARE(w.document.count(), 2);

    // A new list is UTF-8 again, and takes it.
    f.openSubtitleAction->trigger();
    f.startTimeEdit->setText("00:00:05:000");
    f.finishTimeEdit->setText("00:00:06:000");
    f.secondLineEdit->setText("жук");
    f.addEntryButton->click();
    // One and not three: the open action emptied the list of two although no file name was queued
    // for it.
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(w.document.entryAt(0).secondLine.view(), "жук");
}

// A Hungarian file with no byte where ISO-8859-2 and windows-1250 differ reads as windows-1250,
// which also holds the quotes, dashes and euro sign that users type.
void CharacterSetsTest::windowsSetWinsOverItsIsoLookalike() {
    TestWindow w;
    WindowControls& f = w.controls;
    // The literal is cut after \xE1 because a hex escape takes every hex digit that follows: the
    // "b" of the next letter would otherwise become part of the number.
    writeBytes(path("hu.srt"),
               "1\r\n00:00:01:000 --> 00:00:02:000\r\n"
               "Az el\xF5z\xF5 r\xE9szek tartalm\xE1"
               "b\xF3l...\r\n\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p\r\n\r\n"
               "2\r\n00:00:03:000 --> 00:00:04:000\r\nNem tudom, mi t\xF6rt\xE9nt "
               "vel\xFCk.\r\n\r\n");
    w.dialogs.openAnswers.push_back(path("hu.srt"));
    f.openSubtitleAction->trigger();
    QCOMPARE(QString::fromStdString(w.document.charset().name()), QString("WINDOWS-1250"));
    f.startTimeEdit->setText("00:00:05:000");
    f.finishTimeEdit->setText("00:00:06:000");
    f.firstLineEdit->setText("„idéző” – … €");
    f.addEntryButton->click();
    // Only the open dialog is logged, so the typed text was taken without the message about the
    // character set.
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    // The signs „ ” – … € are 84, 94, 96, 85 and 80, all in the range from 80 to 9F where
    // ISO-8859-2 has only control codes. Index 2 is the new entry, after the two from the file.
    QCOMPARE(w.document.entryAt(2).firstLine.view(), "\x84id\xE9z\xF5\x94 \x96 \x85 \x80");
}

// A byte that windows-1252 leaves undefined survives loading into the fields and adding back.
void CharacterSetsTest::undefinedBytesGoBackAsTheyCame() {
    qputenv("VANTREL_CHARSET", "windows-1252");
    TestWindow w;
    WindowControls& f = w.controls;
    // The five bytes after "caf\xE9 " are the ones windows-1252 assigns no character to.
    writeBytes(path("odd.srt"), "1\r\n00:00:01:000 --> 00:00:02:000\r\ncaf\xE9 \x81\x8D\x8F\x90\x9D"
                                "\r\n\r\n");
    w.dialogs.openAnswers.push_back(path("odd.srt"));
    f.openSubtitleAction->trigger();
    QCOMPARE(QString::fromStdString(w.document.charset().name()), QString("WINDOWS-1252"));
    f.loadRowButton->click();
    w.dialogs.confirmAnswers.push_back(true);
    // The original entry is removed before the fields are added back, so the bytes checked at the
    // end can only have come through the fields. Removing asks first, which is why an answer is
    // queued.
    f.removeRowButton->click();
    QCOMPARE(w.document.count(), 0);
    f.addEntryButton->click();
    QCOMPARE(w.dialogs.log, QStringList({"open", "confirm: Are you sure to delete this?"}));
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(w.document.entryAt(0).firstLine.view(), "caf\xE9 \x81\x8D\x8F\x90\x9D");
}

// Text that a message quotes from a file reads as the list's own text does.
void CharacterSetsTest::messagesQuoteTheListsSet() {
    qputenv("VANTREL_CHARSET", "windows-1250");
    TestWindow w;
    WindowControls& f = w.controls;
    writeBytes(path("hu.srt"), cp1250Block);
    // This text stands where the number of the first entry is expected, so reading fails on it and
    // the message quotes the line.
    writeBytes(path("more.srt"), "Els\xF5 felirat\r\n");
    // The second block has F5 in front of its hour, which makes the hour field "ő3". The literal
    // is cut there too, or the 3 would be read as part of the escape.
    writeBytes(path("bad.srt"), "1\r\n00:00:01:000 --> 00:00:02:000\r\n\xF5r\xFClt\r\n\r\n"
                                "2\r\n\xF5"
                                "3:00:00:000 --> 00:00:04:000\r\nx\r\n");
    // The answers are used up in order, one for each of the three actions below. Appending asks
    // through the same kind of dialog and so also logs "open".
    w.dialogs.openAnswers = {path("hu.srt"), path("more.srt"), path("bad.srt")};
    f.openSubtitleAction->trigger();
    f.appendSubtitleAction->trigger();
    f.openSubtitleAction->trigger();
    QCOMPARE(w.dialogs.log,
             QStringList({"open", "open", "error: 'Első felirat' is not a valid integer value",
                          "open", "error: 'ő3' is not a valid integer value"}));
}

void CharacterSetsTest::appendedFileTakesTheListsSet() {
    qputenv("VANTREL_CHARSET", "windows-1250");
    TestWindow w;
    WindowControls& f = w.controls;
    writeBytes(path("hu.srt"), cp1250Block);
    // This file is UTF-8, while the list it joins is in windows-1250.
    writeBytes(path("more.srt"), "2\r\n00:00:03:000 --> 00:00:04:000\r\nörült őz\r\n€\r\n\r\n");
    w.dialogs.openAnswers.push_back(path("hu.srt"));
    f.openSubtitleAction->trigger();
    w.dialogs.openAnswers.push_back(path("more.srt"));
    f.appendSubtitleAction->trigger();
    // Shown right, so the file was read as UTF-8 even though the variable names another set.
    QCOMPARE(f.entryTable->cell(2, 2), QString("örült őz"));

    w.dialogs.saveAnswers.push_back(path("one set.srt"));
    f.saveSubtitleAction->trigger();
    // One file holds one set: the appended entry is saved with ö as F6, ü as FC, ő as F5 and € as
    // 80, next to the first entry's unchanged bytes.
    QCOMPARE(readBytes(path("one set.srt")),
             "1\r\n00:00:01:000 --> 00:00:02:000\r\nMagyar \xF5r\xFClt \xFBr\r\n\r\n"
             "2\r\n00:00:03:000 --> 00:00:04:000\r\n\xF6r\xFClt \xF5z\r\n\x80\r\n\r\n");
}

void CharacterSetsTest::linesPastTheSecondAreReported() {
    TestWindow w;
    WindowControls& f = w.controls;
    // Two blocks with a third line each, to show that the notice comes once for a file and not
    // once for a block.
    const QByteArray threeLines = "1\r\n00:00:01:000 --> 00:00:02:000\r\na\r\nb\r\nc\r\n\r\n"
                                  "2\r\n00:00:03:000 --> 00:00:04:000\r\nd\r\ne\r\nf\r\n\r\n";
    writeBytes(path("three.srt"), threeLines);
    writeBytes(path("later.srt"), "7\r\n00:00:05:000 --> 00:00:06:000\r\ng\r\nh\r\ni\r\n\r\n");
    writeBytes(path("two.srt"), "9\r\n00:00:07:000 --> 00:00:08:000\r\nj\r\nk\r\n\r\n");
    // Its one block has three lines, but starts too early and is not kept.
    writeBytes(path("early.srt"), "3\r\n00:00:01:000 --> 00:00:02:000\r\nl\r\nm\r\nn\r\n\r\n");

    w.dialogs.openAnswers = {path("three.srt"), path("later.srt"), path("two.srt"),
                             path("early.srt")};
    f.openSubtitleAction->trigger();
    f.appendSubtitleAction->trigger();
    f.appendSubtitleAction->trigger();
    f.appendSubtitleAction->trigger();
    // Both files with kept three-line entries bring the notice, for open and append alike. The
    // two-line file brings none, and the early one brings only the message about its time, since
    // none of its lines were kept.
    QCOMPARE(w.dialogs.log,
             QStringList({"open", linesSkipped, "open", linesSkipped, "open", "open",
                          "message: Error: The new time smaller than the old time!"}));
    // Two from the first file and one each from the next two; the early block adds nothing.
    QCOMPARE(w.document.count(), 4);
    // Row 3 is the entry from the second file: its second line "h" is kept and its third, "i", is
    // dropped.
    QCOMPARE(f.entryTable->cell(3, 3), QString("h"));
}

QTEST_MAIN(CharacterSetsTest)
#include "CharacterSetsTest.moc"

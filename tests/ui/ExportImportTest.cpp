// File > Export… and File > Import…, over a fake player, scripted boxes and real files in a
// temporary folder.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "playback/TransportBar.h"

#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The log line that FakeDialogs::exportFileName writes when no name is suggested. The order of the
// filters gives the indexes used in exportAnswers: 0 is SubRip, 1 is WebVTT and 2 is Advanced
// SubStation. A suggested name is logged after this text, as " | suggesting ...".
const QString filters = "export: SubRip (*.srt);;WebVTT (*.vtt);;Advanced SubStation (*.ass)";

} // namespace

// A test queues answers in the dialogs of its TestWindow, triggers menu actions and compares the
// whole log, so a box that is missing, extra or out of order fails it. Answers leave a queue from
// the front; an empty queue means cancelled for a file name and No for a confirmation. What a
// command wrote is read back from m_folder.
class ExportImportTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, where there is a _data function, before
    // each row, so no row meets files that another one wrote. A failed check here skips the test
    // function.
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void itemsFollowTheDescribedOnesBehindASeparator();
    void exportTakesTheFormatFromFilterAndName_data();
    void exportTakesTheFormatFromFilterAndName();
    void exportAsksBeforeReplacing();
    void exportSuggestsTheListsOrTheVideosName();
    void assLeavesOutWhatItCannotTimeAndSaysSo();
    void assTextIsAsLargeAsTheStrips();
    void importReplacesTheListAndTells();
    void importAsksWhichOfSeveralTracks();
    void failedImportLeavesEverything();

private:
    // Joins the name to the folder and creates nothing, so a test can also use it to name a file
    // that does not exist.
    QString path(const QString& name) const { return m_folder->filePath(name); }

    // QTemporaryDir deletes its folder when destroyed, so the assignment in init() also clears
    // away what the test before left behind.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Exit has index 3, the separator 4 and the items behind it 5 to 7. The size is compared first
// because a failing QCOMPARE returns from the function, which keeps at(7) inside the list.
void ExportImportTest::itemsFollowTheDescribedOnesBehindASeparator() {
    TestWindow w;
    const QList<QAction*> actions = w.controls.fileMenu->actions();
    QCOMPARE(actions.size(), 8);
    QCOMPARE(actions.at(3), w.controls.exitAction);
    QVERIFY(actions.at(4)->isSeparator());
    QCOMPARE(actions.at(5), find<QAction>(*w.window, "exportAction"));
    QCOMPARE(actions.at(6), find<QAction>(*w.window, "importAction"));
    // The ellipsis is one character, U+2026; three dots would not match.
    QCOMPARE(actions.at(5)->text(), QString::fromUtf8("Export…"));
    QCOMPARE(actions.at(6)->text(), QString::fromUtf8("Import…"));
    QCOMPARE(actions.at(7), find<QAction>(*w.window, "recoverAction"));
}

// The rows pin how name and filter settle the format. A name without an extension gets the
// filter's; a known extension overrides the filter, so "list.vtt" with filter 0 gives WebVTT; an
// unknown one stays in the name while the filter decides the content, so "list.txt" with filter 2
// holds ASS.
void ExportImportTest::exportTakesTheFormatFromFilterAndName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    // The comma after the seconds matters: the program's own list files have a colon there, so
    // this start tells a SubRip export from a plain save.
    QTest::newRow("SubRip by its filter")
        << "list" << 0 << "list.srt" << QByteArray("1\r\n00:00:01,");
    QTest::newRow("WebVTT by its filter") << "list" << 1 << "list.vtt" << QByteArray("WEBVTT\n");
    QTest::newRow("ASS by its filter") << "list" << 2 << "list.ass" << QByteArray("[Script Info]");
    QTest::newRow("the extension wins") << "list.vtt" << 0 << "list.vtt" << QByteArray("WEBVTT\n");
    QTest::newRow("another extension stays")
        << "list.txt" << 2 << "list.txt" << QByteArray("[Script Info]");
}

void ExportImportTest::exportTakesTheFormatFromFilterAndName() {
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    TestWindow w;
    addByHand(w.controls, "00:00:01:000", "00:00:02:500", QString::fromUtf8("árvíztűrő"), "két");
    w.dialogs.exportAnswers.push_back({path(chosen), filter});
    find<QAction>(*w.window, "exportAction")->trigger();
    // The target does not exist yet, so the log ends with the file box: no question and no message
    // may follow.
    QCOMPARE(w.dialogs.log, QStringList({filters}));
    // Comparing from the very first byte also rules out a byte-order mark. The accented text must
    // then appear as UTF-8 in each of the formats.
    const QByteArray bytes = readBytes(path(written));
    QVERIFY2(bytes.startsWith(start), bytes.constData());
    QVERIFY(bytes.contains(QString::fromUtf8("árvíztűrő").toUtf8()));
}

void ExportImportTest::exportAsksBeforeReplacing() {
    TestWindow w;
    addByHand(w.controls, "00:00:01:000", "00:00:02:000", "new");
    const QString name = path("taken.srt");
    writeBytes(name, "old");
    QAction* exportAction = find<QAction>(*w.window, "exportAction");

    // Filter 1 is WebVTT, but the name ends in .srt, so the extension decides and the text
    // expected below is SubRip.
    w.dialogs.exportAnswers.push_back({name, 1});
    w.dialogs.confirmAnswers.push_back(false);
    exportAction->trigger();
    // After No the old bytes must still be there, so the file may not be opened for writing before
    // the answer.
    QCOMPARE(readBytes(name), QByteArray("old"));

    w.dialogs.exportAnswers.push_back({name, 1});
    w.dialogs.confirmAnswers.push_back(true);
    exportAction->trigger();
    // The complete file for one entry: its number, the times with a comma before the milliseconds,
    // the text and an empty line, with CRLF line ends.
    QCOMPARE(readBytes(name), QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nnew\r\n\r\n"));

    exportAction->trigger(); // cancelled
    // The third export finds its queue empty and gets an empty name, so no question follows the
    // last file box.
    QCOMPARE(w.dialogs.log,
             QStringList({filters, "confirm: Would you like to overwrite it?", filters,
                          "confirm: Would you like to overwrite it?", filters}));
}

// Nothing is queued for the export boxes, so the four exports are cancelled and leave just their
// log lines. They show the order of preference: nothing for a typed list without a video, then the
// video's name, then the opened list's name although the video is still loaded, then the name last
// saved under.
void ExportImportTest::exportSuggestsTheListsOrTheVideosName() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "typed");
    QAction* exportAction = find<QAction>(*w.window, "exportAction");
    exportAction->trigger();
    // No such file is written; the fake player merely records the name it is handed.
    w.dialogs.openAnswers.push_back(path("film.mkv"));
    f.openVideoAction->trigger();
    exportAction->trigger();
    // Two dots in the name show that just the last extension is cut: "list.v2.txt" is suggested as
    // "list.v2".
    const QString list = path("list.v2.txt");
    writeBytes(list, "1\r\n00:00:01:000 --> 00:00:02:000\r\nopened\r\n\r\n");
    w.dialogs.openAnswers.push_back(list);
    f.openSubtitleAction->trigger();
    exportAction->trigger();
    // Saved under another name, the list is that file's.
    w.dialogs.saveAnswers.push_back(path("saved"));
    f.saveSubtitleAction->trigger();
    exportAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({filters, "open", filters + " | suggesting " + path("film"),
                                         "open", filters + " | suggesting " + path("list.v2"),
                                         "save", filters + " | suggesting " + path("saved")}));
}

// The finish time decides what ASS leaves out. "across" starts at 09:59:59 but finishes at
// 10:00:01, so it counts along with "late" and the message says 2. Exporting the same list as
// SubRip keeps the late entry and tells nothing.
void ExportImportTest::assLeavesOutWhatItCannotTimeAndSaysSo() {
    TestWindow w;
    addByHand(w.controls, "00:00:01:000", "00:00:02:000", "early");
    addByHand(w.controls, "09:59:59:000", "10:00:01:000", "across");
    addByHand(w.controls, "10:00:02:000", "10:00:03:000", "late");
    QAction* exportAction = find<QAction>(*w.window, "exportAction");
    // The two triggers below take these from the front in turn: ASS first, SubRip second.
    w.dialogs.exportAnswers = {{path("out.ass"), 2}, {path("out.srt"), 0}};
    exportAction->trigger();
    exportAction->trigger();
    QCOMPARE(w.dialogs.log,
             QStringList({filters,
                          "message: Entries not exported: 2, finishing at 10:00:00:000 or later, "
                          "which Advanced SubStation can not time.",
                          filters}));
    QVERIFY(readBytes(path("out.ass")).contains("early"));
    QVERIFY(!readBytes(path("out.ass")).contains("late"));
    QVERIFY(readBytes(path("out.srt")).contains("10:00:02,000 --> 10:00:03,000\r\nlate"));
}

namespace {

// The box of the pixels of `image` within `area` that are nearly white.
QRect whiteInk(const QImage& image, const QRect& area) {
    // A null rectangle united with a pixel's rectangle gives that pixel's, so no special first
    // case is needed. If no pixel is bright enough, the result stays null with height and width 0.
    QRect ink;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. The threshold of 200 lies above the mid-gray that ffmpeg paints as background
    // below.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// An exported ASS over the player's picture, as libass draws it with ffmpeg, shows its text as
// large as the caption strips show it.
void ExportImportTest::assTextIsAsLargeAsTheStrips() {
    const QString sample = "Hello World";
    TestWindow w;
    // The strip is grabbed only after the window is really on the screen, so that its size and
    // font are the ones a user sees.
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QLabel* strip = w.controls.lowerCaption;
    strip->setText(sample);
    strip->show();
    const QImage shown = strip->grab().toImage();
    const QRect onStrip = whiteInk(shown, shown.rect());

    // The entry starts at 0, so the text is already in the first frame, the one frame that ffmpeg
    // is asked for.
    addByHand(w.controls, "00:00:00:000", "00:00:05:000", sample);
    w.dialogs.exportAnswers.push_back({path("size.ass"), 2});
    find<QAction>(*w.window, "exportAction")->trigger();
    // The player's picture: its area without the transport bar under it, to the even size that
    // ffmpeg's filters draw.
    const QSize picture(417 & ~1, (313 - TransportBar::barHeight) & ~1);
    // ffmpeg makes a plain gray picture, lets its subtitles filter draw the exported file over it
    // and writes one frame to standard output as bare gray bytes, one for each pixel and without a
    // header.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-f", "lavfi", "-i",
                  QString("color=c=gray:s=%1x%2:d=1").arg(picture.width()).arg(picture.height()),
                  "-vf", "subtitles=filename='" + path("size.ass") + "'", "-frames:v", "1", "-f",
                  "rawvideo", "-pix_fmt", "gray", "-"});
    // False also comes back when the program could not be started, which is why the text names the
    // missing tool.
    QVERIFY2(ffmpeg.waitForFinished(60000), "ffmpeg is missing: run scripts/install-deps");
    const QByteArray pixels = ffmpeg.readAllStandardOutput();
    // Must hold before the bytes are wrapped below: the QImage reads width times height bytes and
    // does not check how many there are.
    QCOMPARE(pixels.size(), picture.width() * picture.height());
    // The QImage uses the bytes of `pixels` without copying them, so `pixels` has to outlive it.
    // The line length is given because the rows follow each other without padding.
    const QImage drawn(reinterpret_cast<const uchar*>(pixels.constData()), picture.width(),
                       picture.height(), picture.width(), QImage::Format_Grayscale8);
    const QRect inAss = whiteInk(drawn, drawn.rect());
    QVERIFY2(qAbs(inAss.height() - onStrip.height()) <= 1,
             qPrintable(QString("%1 px high in ASS, %2 on the strip")
                            .arg(inAss.height())
                            .arg(onStrip.height())));
    // Widths may differ by a tenth, as the two renderers space letters differently. The division
    // is whole: 95 px on the strip allows 9.
    QVERIFY2(
        qAbs(inAss.width() - onStrip.width()) <= onStrip.width() / 10,
        qPrintable(
            QString("%1 px wide in ASS, %2 on the strip").arg(inAss.width()).arg(onStrip.width())));
}

void ExportImportTest::importReplacesTheListAndTells() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "old");
    const QString vtt = path("in.vtt");
    // The later entry comes first, and the other has a tag and three text lines. One file thus
    // covers sorting, dropping tags and joining the third line to the second.
    writeBytes(vtt, "WEBVTT\n\n00:00:05.000 --> 00:00:06.000\nlater\n\n"
                    "00:00:03.000 --> 00:00:04.000\n<i>first</i>\ntwo\nthree\n\n");
    w.dialogs.importAnswers.push_back(vtt);
    find<QAction>(*w.window, "importAction")->trigger();

    QCOMPARE(tableRows(f),
             QStringList({"00:00:03:000 | 00:00:04:000 | first | two three",
                          "00:00:05:000 | 00:00:06:000 | later | ", " |  |  | ", " |  |  | "}));
    QCOMPARE(w.dialogs.log,
             QStringList({"import", "message: Entries read: 2. Entries whose lines past the second "
                                    "were joined to the second: 1."}));
    // addByHand leaves its text in the edits, as failedImportLeavesEverything shows, so empty
    // edits here mean that the import cleared them.
    for (QLineEdit* edit : {f.firstLineEdit, f.secondLineEdit, f.startTimeEdit, f.finishTimeEdit})
        QVERIFY(edit->text().isEmpty());

    // The imported list counts as opened: Hozzáfüz appends to it.
    const QString later = path("later.srt");
    // Starts at 7 s, after the last imported finish at 6 s; appending stops at a block that starts
    // no later than that finish.
    writeBytes(later, "3\r\n00:00:07:000 --> 00:00:08:000\r\nappended\r\n\r\n");
    w.dialogs.openAnswers.push_back(later);
    f.appendSubtitleAction->trigger();
    QCOMPARE(tableRows(f).at(2), "00:00:07:000 | 00:00:08:000 | appended | ");
}

// A video with several text tracks: the one chosen is imported, the one marked as the default
// chosen at first; cancelled, nothing changes.
void ExportImportTest::importAsksWhichOfSeveralTracks() {
    const QString french = path("fr.srt");
    writeBytes(french, "1\n00:00:01,000 --> 00:00:02,000\nbonjour\n\n");
    const QString english = path("en.srt");
    writeBytes(english, "1\n00:00:01,000 --> 00:00:02,000\nhello\n\n");
    const QString video = path("two.mkv");
    // Input 0 is the picture, 1 the French and 2 the English file, mapped in that order. The
    // dispositions take the default mark from the first text track and give it to the second, so
    // the preselected track is not simply the first.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "color=c=black:s=32x32:d=3",
                            "-i",
                            french,
                            "-i",
                            english,
                            "-map",
                            "0",
                            "-map",
                            "1",
                            "-map",
                            "2",
                            "-c:v",
                            "mpeg4",
                            "-c:s",
                            "srt",
                            "-metadata:s:s:0",
                            "language=fre",
                            "-metadata:s:s:1",
                            "language=eng",
                            "-disposition:s:0",
                            "0",
                            "-disposition:s:1",
                            "default",
                            video});
    QVERIFY2(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0,
             "ffmpeg is missing or failed: run scripts/install-deps");

    TestWindow w;
    addByHand(w.controls, "00:00:05:000", "00:00:06:000", "kept");
    QAction* importAction = find<QAction>(*w.window, "importAction");
    w.dialogs.importAnswers = {video, video};
    // The first box is cancelled, the second picks index 0, the French track, against the
    // preselection.
    w.dialogs.trackAnswers = {std::nullopt, 0};
    importAction->trigger();
    QCOMPARE(w.document.entryAt(0).firstLine.view(), "kept");
    importAction->trigger();
    QCOMPARE(w.document.entryAt(0).firstLine.view(), "bonjour");
    // The labels count from 1, while "chosen" is an index from 0: "chosen 1" is the track labelled
    // 2.
    const QString asked = "track: 1 (fre) | 2 (eng) - default | chosen 1";
    QCOMPARE(w.dialogs.log,
             QStringList({"import", asked, "import", asked,
                          "message: Subtitle track 1 (fre) was imported. Other text subtitle "
                          "tracks: 2 (eng). Entries read: 1."}));
}

void ExportImportTest::failedImportLeavesEverything() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "kept");
    const QStringList before = tableRows(f);
    const QString prose = path("prose.txt");
    writeBytes(prose, "no subtitles here\n");
    // Three ways to end without an import: a file without subtitles, a missing file and a
    // cancelled box. The last one logs no error.
    w.dialogs.importAnswers = {prose, path("missing.srt"), QString()};
    QAction* importAction = find<QAction>(*w.window, "importAction");
    for (int i = 0; i < 3; ++i)
        importAction->trigger();
    QCOMPARE(w.dialogs.log,
             QStringList({"import",
                          "error: Error: The file is no subtitle file or video that can be "
                          "imported.",
                          "import", "error: File not found", "import"}));
    QCOMPARE(tableRows(f), before);
    QCOMPARE(f.firstLineEdit->text(), "kept");
    QCOMPARE(w.document.count(), 1);
}

// Makes main() with an application object. The .moc file is included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(ExportImportTest)
#include "ExportImportTest.moc"

// The window without the media module: Import, the timeline, the snaps to shot changes and the
// search for scene cuts say what is missing, and everything else goes on as before.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

// Each test gets a loader whose only search folder does not exist, so the module cannot be found
// even where it is installed.
class WithoutModuleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so files and loader are new every time.
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // "lib" is never created inside the temporary folder.
        m_media = std::make_unique<MediaModuleLoader>(
            std::vector<std::string>{m_folder->filePath("lib").toStdString()});
        // Compared in full, folder included, so the wording must match the loader's message
        // exactly.
        m_missing = "Error: This needs the sound and video module vantrel-media.so, which is not "
                    "installed: it is not in " +
                    m_folder->filePath("lib") + ".";
    }

    void importSaysWhatIsMissingBeforeAFileIsChosen();
    void videoPlaysAndWhatNeedsTheAnalysisSaysWhatIsMissing();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<MediaModuleLoader> m_media;
    QString m_missing;
};

void WithoutModuleTest::importSaysWhatIsMissingBeforeAFileIsChosen() {
    TestWindow w(*m_media);
    WindowControls& f = w.controls;
    f.startTimeEdit->setText("00:00:01:000");
    f.finishTimeEdit->setText("00:00:02:000");
    f.firstLineEdit->setText("kept");
    f.addEntryButton->click();
    QAction* importAction = find<QAction>(*w.window, "importAction");
    importAction->trigger();
    // The second try must report again: a failed load is neither silent nor fatal later. The log
    // holds no "open", so no file was asked for.
    importAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"error: " + m_missing, "error: " + m_missing}));
    QCOMPARE(w.document.count(), 1);

    // The list's own files are saved and opened as ever.
    const QString saved = m_folder->filePath("saved.srt");
    w.dialogs.saveAnswers = {saved};
    f.saveSubtitleAction->trigger();
    // Read as raw bytes, so that the CRLF line ends and the closing blank line count too.
    QCOMPARE(readBytes(saved), QByteArray("1\r\n00:00:01:000 --> 00:00:02:000\r\nkept\r\n\r\n"));
    w.dialogs.openAnswers = {saved};
    f.openSubtitleAction->trigger();
    // The second line is empty, which leaves the trailing separator.
    QCOMPARE(tableRows(f).first(), "00:00:01:000 | 00:00:02:000 | kept | ");
}

void WithoutModuleTest::videoPlaysAndWhatNeedsTheAnalysisSaysWhatIsMissing() {
    TestWindow w(*m_media);
    TimelineControls timeline(*w.window);
    w.window->showTimeline();
    w.dialogs.openAnswers = {m_folder->filePath("video.mkv")};
    w.controls.openVideoAction->trigger();
    // The fake player only records the path, so the video need not exist.
    QCOMPARE(w.player->urls.back(), m_folder->filePath("video.mkv"));
    QTRY_COMPARE(timeline.statusLabel->text(), m_missing);

    // Drops what opening the video logged, leaving just the two errors of the buttons.
    w.dialogs.log.clear();
    w.controls.startTimeEdit->setText("00:00:01:000");
    timeline.startToNextShotButton->click();
    timeline.sceneCutsButton->click();
    QCOMPARE(w.dialogs.log, QStringList({"error: " + m_missing, "error: " + m_missing}));
    // A snap that cannot be worked out leaves the time as it was.
    QCOMPARE(w.controls.startTimeEdit->text(), "00:00:01:000");

    // The captions follow the position as ever.
    w.document.appendEntry(makeEntry(1, 2, "shown"));
    // 1.5 lies within the entry from 1 to 2 seconds.
    w.player->position = 1.5;
    QTRY_COMPARE(w.controls.lowerCaption->text(), "shown");

    // Without a video there is nothing to say.
    w.dialogs.openAnswers = {QString()};
    w.controls.openVideoAction->trigger();
    QCOMPARE(timeline.statusLabel->text(), QString());
}

QTEST_MAIN(WithoutModuleTest)
#include "WithoutModuleTest.moc"

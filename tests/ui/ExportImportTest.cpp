// File > Export… and File > Import…, over a fake player, scripted boxes and real files in a
// temporary folder.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString filters = "export: SubRip (*.srt);;WebVTT (*.vtt);;Advanced SubStation (*.ass)";

} // namespace

class ExportImportTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void itemsFollowTheDescribedOnesBehindASeparator();
    void exportTakesTheFormatFromFilterAndName_data();
    void exportTakesTheFormatFromFilterAndName();
    void exportAsksBeforeReplacing();
    void importReplacesTheListAndTells();
    void failedImportLeavesEverything();

private:
    QString path(const QString& name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void ExportImportTest::itemsFollowTheDescribedOnesBehindASeparator() {
    TestWindow w;
    const QList<QAction*> actions = w.controls.fileMenu->actions();
    QCOMPARE(actions.size(), 8);
    QCOMPARE(actions.at(3), w.controls.exitAction);
    QVERIFY(actions.at(4)->isSeparator());
    QCOMPARE(actions.at(5), find<QAction>(*w.window, "exportAction"));
    QCOMPARE(actions.at(6), find<QAction>(*w.window, "importAction"));
    QCOMPARE(actions.at(5)->text(), QString::fromUtf8("Export…"));
    QCOMPARE(actions.at(6)->text(), QString::fromUtf8("Import…"));
    QCOMPARE(actions.at(7), find<QAction>(*w.window, "recoverAction"));
}

void ExportImportTest::exportTakesTheFormatFromFilterAndName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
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
    QCOMPARE(w.dialogs.log, QStringList({filters}));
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

    w.dialogs.exportAnswers.push_back({name, 1});
    w.dialogs.confirmAnswers.push_back(false);
    exportAction->trigger();
    QCOMPARE(readBytes(name), QByteArray("old"));

    w.dialogs.exportAnswers.push_back({name, 1});
    w.dialogs.confirmAnswers.push_back(true);
    exportAction->trigger();
    QCOMPARE(readBytes(name), QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nnew\r\n\r\n"));

    exportAction->trigger(); // cancelled
    QCOMPARE(w.dialogs.log,
             QStringList({filters, "confirm: Would you like to overwrite it?", filters,
                          "confirm: Would you like to overwrite it?", filters}));
}

void ExportImportTest::importReplacesTheListAndTells() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "old");
    const QString vtt = path("in.vtt");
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
    for (QLineEdit* edit : {f.firstLineEdit, f.secondLineEdit, f.startTimeEdit, f.finishTimeEdit})
        QVERIFY(edit->text().isEmpty());

    // The imported list counts as opened: Hozzáfüz appends to it.
    const QString later = path("later.srt");
    writeBytes(later, "3\r\n00:00:07:000 --> 00:00:08:000\r\nappended\r\n\r\n");
    w.dialogs.openAnswers.push_back(later);
    f.appendSubtitleAction->trigger();
    QCOMPARE(tableRows(f).at(2), "00:00:07:000 | 00:00:08:000 | appended | ");
}

void ExportImportTest::failedImportLeavesEverything() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "kept");
    const QStringList before = tableRows(f);
    const QString prose = path("prose.txt");
    writeBytes(prose, "no subtitles here\n");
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

QTEST_MAIN(ExportImportTest)
#include "ExportImportTest.moc"

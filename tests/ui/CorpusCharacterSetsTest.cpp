// The real files of other people in other character sets, through the window: the corpus suite
// (make test-corpus), which fails without them.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "core/SubtitleReader.h"
#include "core/TextCharset.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString corpus = QStringLiteral(VANTREL_CORPUS_DIR);

// Every text cell of the table.
QStringList textCells(const WindowControls& f) {
    QStringList cells;
    for (int r = 1; r < f.entryTable->rowCount(); ++r)
        cells << f.entryTable->cell(2, r) << f.entryTable->cell(3, r);
    return cells;
}

} // namespace

class CorpusCharacterSetsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        qunsetenv("VANTREL_CHARSET");
    }

    void corpusFiles_data();
    void corpusFiles();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// One line of each real file that is no UTF-8, as a person reads it. Each was checked by hand
// once: the file's bytes of that line, decoded with iconv from the set named here, read as the
// sentence shown (Spanish, English, Persian, French, Croatian, Russian, Hungarian, French, and
// English after the UTF-16 file's own Chinese example).
void CorpusCharacterSetsTest::corpusFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("line");
    QTest::newRow("Spanish") << "4989_ES.srt"
                             << "WINDOWS-1252"
                             << "<i>No preguntes de dónde";
    QTest::newRow("English with a pound sign")
        << "Children.of.Men.2006.DVD5.720p.HDDVD.x264-REVEiLLE.srt"
        << "WINDOWS-1252"
        << " I can get you £5,000.";
    QTest::newRow("Persian") << "Grown Ups.2010.R5.LiNE.Xvid {1337x}-Noir.srt"
                             << "WINDOWS-1256"
                             << "تقديم ميكند";
    QTest::newRow("French") << "SWEDISHDICKS_101_CORRECTS_08022018_SECONVERT.srt"
                            << "WINDOWS-1252"
                            << "<i>on trouve une âme sœur.</i>";
    QTest::newRow("Croatian") << "auto_detect_windows-1250.srt"
                              << "WINDOWS-1250"
                              << "Neće da izađe odatle.";
    QTest::newRow("Russian") << "jPod.S01E01.HDTV.XviD-2HD.srt"
                             << "WINDOWS-1251"
                             << "Доброе утро, Бри!";
    // Read alike in ISO-8859-2 and windows-1250, the Windows set takes what users type.
    QTest::newRow("Hungarian") << "non-utf8-win-eol.srt"
                               << "WINDOWS-1250"
                               << "<i>Az előző részek tartalmából...</i>";
    QTest::newRow("French in capitals") << "windows-1252.srt"
                                        << "WINDOWS-1252"
                                        << "CE FILM RELATE DES ÉVÉNEMENTS";
    QTest::newRow("UTF-16") << "utf16-test.srt"
                            << "UTF-8"
                            << "中文鍵盤/中文键盘";
}

void CorpusCharacterSetsTest::corpusFiles() {
    QFETCH(QString, file);
    QFETCH(QString, charset);
    QFETCH(QString, line);
    QVERIFY2(QDir(corpus).exists(), qPrintable("no subtitle corpus at " + corpus));
    TestWindow w;
    WindowControls& f = w.controls;
    const QString name = corpus + "/" + file;
    if (file.startsWith("utf16")) {
        // An excerpt numbered from 1097: appended behind a list that ends before its first time.
        f.openSubtitleAction->trigger();
        f.startTimeEdit->setText("00:00:01:000");
        f.finishTimeEdit->setText("00:00:02:000");
        f.addEntryButton->click();
        w.dialogs.openAnswers.push_back(name);
        f.appendSubtitleAction->trigger();
        QCOMPARE(w.document.count(), 3);
    } else {
        w.dialogs.openAnswers.push_back(name);
        f.openSubtitleAction->trigger();
    }
    QCOMPARE(QString::fromStdString(w.document.charset().name()), charset);
    QVERIFY2(textCells(f).contains(line), qPrintable(textCells(f).mid(0, 6).join(" / ")));

    // Saved, the texts are the file's own bytes; only the time lines take the program's form.
    const std::vector<SubtitleEntry> read(w.document.entries().begin(), w.document.entries().end());
    w.dialogs.saveAnswers.push_back(path("saved.srt"));
    f.saveSubtitleAction->trigger();
    EntryList saved;
    TextCharset savedCharset = TextCharset::utf8();
    readSubtitleFile(path("saved.srt").toStdString(), saved, savedCharset, ReadMode::Fresh);
    QCOMPARE(saved.count(), static_cast<int>(read.size()));
    for (std::size_t i = 0; i < read.size(); ++i) {
        QCOMPARE(saved.at(static_cast<int>(i)).firstLine.view(), read[i].firstLine.view());
        QCOMPARE(saved.at(static_cast<int>(i)).secondLine.view(), read[i].secondLine.view());
    }
    const std::optional<std::string> bytes =
        TextCharset::named(charset.toStdString())->fromUtf8(line.toStdString());
    QVERIFY(bytes);
    QVERIFY(readBytes(path("saved.srt")).contains(QByteArray::fromStdString(*bytes)));
    QCOMPARE(savedCharset.name(), charset.toStdString());

    // The fields and the caption strip show it too.
    const int row = static_cast<int>(textCells(f).indexOf(line)) / 2 + 1;
    f.entryTable->selectRows(row, row);
    f.loadRowButton->click();
    QVERIFY(f.firstLineEdit->text() == line || f.secondLineEdit->text() == line);
}

QTEST_MAIN(CorpusCharacterSetsTest)
#include "CorpusCharacterSetsTest.moc"

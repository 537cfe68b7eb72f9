// Recovery copies of the list: when they are written and removed, File -> Recover entries..., a
// folder that takes no copies, and what others put in the folder.
#include "core/Errors.h"
#include "core/RecoveryFolder.h"
#include "core/SubtitleWriter.h"
#include "tests/support/ChildProcess.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"
#include "ui/RecoveryKeeper.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// What Save Subfile writes for the list as it stands.
QByteArray saved(const SubtitleDocument& document, const QString& name) {
    writeSubtitleFile(document.entries(), QFile::encodeName(name).toStdString());
    return readBytes(name);
}

// What Save Subfile writes for the list that a recovery copy gives back.
QByteArray savedFromCopy(const QString& copy, const QString& name) {
    SubtitleDocument recovered;
    try {
        recovered.readRecoveryCopy(QFile::encodeName(copy).toStdString(), "");
    } catch (const UserError& error) {
        return QByteArray::fromStdString(std::string(error.text()));
    }
    return saved(recovered, name);
}

QStringList copyFiles(const QString& folder) {
    return QDir(folder).entryList({"*.srt"}, QDir::Files, QDir::Name);
}

QAction* action(TestWindow& w, const char* name) {
    return find<QAction>(*w.window, name);
}

// Copies are written this long after a change, so that the tests need not wait the program's
// second and a half.
constexpr int kDelayMs = 20;

void keepCopiesIn(TestWindow& w, const QString& folder) {
    w.window->keepRecoveryCopiesIn(QFile::encodeName(folder).toStdString(), kDelayMs);
}

// Writes what is not written yet and waits for it, as Exit does.
void writeCopiesNow(TestWindow& w) {
    find<RecoveryKeeper>(*w.window, "recoveryKeeper")->flush();
}

// Whether a file written now gets a later time than `file`: file times move in ticks of a few
// milliseconds, and copies are told apart by their times.
bool fileClockPassed(const QString& folder, const QString& file) {
    const QString probe = folder + "/clock-probe";
    QFile(probe).open(QIODevice::WriteOnly | QIODevice::Truncate);
    struct stat written {};
    struct stat now {};
    const bool passed = ::stat(QFile::encodeName(file).constData(), &written) == 0 &&
                        ::stat(QFile::encodeName(probe).constData(), &now) == 0 &&
                        (now.st_mtim.tv_sec > written.st_mtim.tv_sec ||
                         (now.st_mtim.tv_sec == written.st_mtim.tv_sec &&
                          now.st_mtim.tv_nsec > written.st_mtim.tv_nsec));
    QFile::remove(probe);
    return passed;
}

// A recovery folder at `folder` holding one copy of an earlier run, "earlier", of one entry.
void writeEarlierCopy(const QString& folder) {
    RecoveryFolder copies(QFile::encodeName(folder).toStdString());
    QVERIFY(copies.prepare());
    EntryList earlier;
    earlier.append(makeEntry(1, 2, "earlier"));
    QVERIFY(copies.write("earlier", earlier, earlier.version(), TextCharset::utf8(), ""));
}

void chownToNobody(const QString& path) {
    QVERIFY2(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0, qPrintable(path));
}

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void aCopyFollowsEachListUntilItIsInAFile();
    void recoverOpensACopyAsOpenSubfileWould();
    void exitWritesWhatIsNotWrittenYet();
    void aRunThatDidNotEndByExitIsOfferedInALine();
    void recoverGivesBackExactlyWhatTheListHeld();
    void aFolderThatTakesNoCopiesChangesNothing_data();
    void aFolderThatTakesNoCopiesChangesNothing();
    void recoverTakesNothingFromAFolderThatIsNotItsOwn_data();
    void recoverTakesNothingFromAFolderThatIsNotItsOwn();
    void recoverReadsNothingButTheCopyItListed_data();
    void recoverReadsNothingButTheCopyItListed();
    void aCopyWhoseNotesNameIsTakenGoesOnUnderAFreshName();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void RecoveryTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath("state/vantrel/recovery");
}

void RecoveryTest::aCopyFollowsEachListUntilItIsInAFile() {
    TestWindow w;
    WindowControls& f = w.controls;
    keepCopiesIn(w, m_folder);
    addByHand(f, "00:00:01:000", "00:00:02:000", "one");
    addByHand(f, "00:00:03:000", "00:00:04:000", "two");
    // A short while after the change, without waiting for more.
    QTRY_COMPARE_WITH_TIMEOUT(copyFiles(m_folder).size(), 1, 10000);
    const QString copy = m_folder + '/' + copyFiles(m_folder).at(0);
    QTRY_COMPARE_WITH_TIMEOUT(savedFromCopy(copy, m_dir->filePath("copy.srt")),
                              saved(w.document, m_dir->filePath("two.srt")), 10000);
    QCOMPARE(QFileInfo(m_folder).permissions() & 0x0777,
             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    QCOMPARE(QFileInfo(copy).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);

    // Saved, the list needs no copy until it changes again.
    const QString file = m_dir->filePath("saved.srt");
    w.dialogs.saveAnswers.push_back(file);
    f.saveSubtitleAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(copyFiles(m_folder).size(), 0, 10000);
    addByHand(f, "00:00:05:000", "00:00:06:000", "three");
    QTRY_COMPARE_WITH_TIMEOUT(copyFiles(m_folder).size(), 1, 10000);

    // Open subfile keeps the copy of the list it replaces; the opened list needs none.
    w.dialogs.openAnswers.push_back(file);
    f.openSubtitleAction->trigger();
    writeCopiesNow(w);
    QCOMPARE(copyFiles(m_folder).size(), 1);
    const std::vector<RecoveryCopy> copies =
        RecoveryFolder(QFile::encodeName(m_folder).toStdString()).copies();
    QCOMPARE(copies.at(0).entries, 3);
    QCOMPARE(copies.at(0).firstLine, "one");
    QCOMPARE(copies.at(0).source, QFile::encodeName(file).toStdString());

    // Taken back, the opening gives back a list that is in no file: it gets a copy of its own.
    action(w, "undoAction")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(copyFiles(m_folder).size(), 2, 10000);
    QVERIFY(!w.dialogs.log.join('\n').contains("error"));
}

void RecoveryTest::recoverOpensACopyAsOpenSubfileWould() {
    TestWindow w;
    WindowControls& f = w.controls;
    keepCopiesIn(w, m_folder);
    action(w, "recoverAction")->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"message: No recovery copies are kept."}));
    w.dialogs.log.clear();

    // A copy left by an earlier run, in a set of its own.
    RecoveryFolder folder(QFile::encodeName(m_folder).toStdString());
    QVERIFY(folder.prepare());
    EntryList earlier;
    SubtitleEntry entry = makeEntry(1, 2, "\xe1rv\xedz");
    earlier.append(entry);
    QVERIFY(folder.write("earlier", earlier, earlier.version(), *TextCharset::named("WINDOWS-1250"),
                         "/films/old.srt"));
    QTRY_VERIFY(fileClockPassed(m_dir->path(), m_folder + "/earlier.srt"));

    addByHand(f, "00:00:07:000", "00:00:08:000", "now");
    const QByteArray now = saved(w.document, m_dir->filePath("now.srt"));
    f.secondLineEdit->setText("typed");
    w.dialogs.recoveryAnswers.push_back(1);
    action(w, "recoverAction")->trigger();
    QCOMPARE(w.dialogs.log.size(), 3);
    QCOMPARE(w.dialogs.log.at(0), "recover: Written | Entries | First text | From");
    // The list as it stood was written first, and is the newest copy.
    QVERIFY(w.dialogs.log.at(1).endsWith(" | 1 | now | typed here"));
    QVERIFY(w.dialogs.log.at(2).endsWith(" | 1 | árvíz | /films/old.srt"));

    QCOMPARE(w.document.charset().name(), "WINDOWS-1250");
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(f.entryTable->cell(2, 1), "árvíz");
    QCOMPARE(f.secondLineEdit->text(), "");
    QCOMPARE(action(w, "undoAction")->text(), "Undo Recover entries");

    // Changes go on into the copy it came from.
    addByHand(f, "00:00:03:000", "00:00:04:000", "more");
    w.window->close();
    QCOMPARE(folder.copies().size(), 2u);
    QCOMPARE(savedFromCopy(QString::fromStdString(folder.copyFile("earlier")),
                           m_dir->filePath("copy.srt")),
             saved(w.document, m_dir->filePath("more.srt")));
    action(w, "undoAction")->trigger();
    action(w, "undoAction")->trigger();
    QCOMPARE(saved(w.document, m_dir->filePath("back.srt")), now);
}

void RecoveryTest::exitWritesWhatIsNotWrittenYet() {
    TestWindow w;
    keepCopiesIn(w, m_folder);
    addByHand(w.controls, "00:00:01:000", "00:00:02:000", "one");
    w.controls.exitAction->trigger();
    QCOMPARE(copyFiles(m_folder).size(), 1);
    QCOMPARE(savedFromCopy(m_folder + '/' + copyFiles(m_folder).at(0), m_dir->filePath("copy.srt")),
             saved(w.document, m_dir->filePath("one.srt")));
}

// A run that leaves without Exit, as a killed one does, leaves its mark unlocked: the next start
// offers its copies in a line over the window, which goes at the first click elsewhere. A run that
// ended by Exit, or one that still runs, offers nothing; a link or a hard link among the marks is
// left alone.
void RecoveryTest::aRunThatDidNotEndByExitIsOfferedInALine() {
    const auto offer = [](TestWindow& w) { return find<QLabel>(*w.window, "recoveryOffer"); };
    const QString elsewhere = m_dir->filePath("elsewhere");
    writeBytes(elsewhere, "not a mark");
    const auto leaveWithoutExit = [&] {
        TestWindow killed;
        keepCopiesIn(killed, m_folder);
        addByHand(killed.controls, "00:00:01:000", "00:00:02:000", "lost");
        writeCopiesNow(killed);
        QFile::link(elsewhere, m_folder + "/run-link.mark");
        ::link(QFile::encodeName(elsewhere).constData(),
               QFile::encodeName(m_folder + "/run-hard-link.mark").constData());
        // Another instance started meanwhile is offered nothing of a run that goes on.
        TestWindow beside;
        keepCopiesIn(beside, m_folder);
        QVERIFY(offer(beside)->isHidden());
        beside.controls.exitAction->trigger();
    };
    leaveWithoutExit();

    TestWindow next;
    keepCopiesIn(next, m_folder);
    next.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(next.window.get()));
    QVERIFY(offer(next)->isVisible());
    QCOMPARE(offer(next)->text(),
             "Entries of an earlier run can be recovered: File → Recover entries…");
    QCOMPARE(offer(next)->geometry().topLeft(), QPoint(0, 0));
    QVERIFY(offer(next)->height() >= offer(next)->fontMetrics().height());
    QVERIFY(offer(next)->width() >=
            offer(next)->fontMetrics().horizontalAdvance(offer(next)->text()));
    QVERIFY(next.dialogs.log.isEmpty());
    QTest::mouseClick(next.controls.entryTable->viewport(), Qt::LeftButton);
    QVERIFY(offer(next)->isHidden());
    next.controls.exitAction->trigger();

    TestWindow afterExit;
    keepCopiesIn(afterExit, m_folder);
    QVERIFY(offer(afterExit)->isHidden());
    afterExit.controls.exitAction->trigger();

    // A click on the line itself opens what it offers.
    leaveWithoutExit();
    TestWindow again;
    keepCopiesIn(again, m_folder);
    again.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(again.window.get()));
    QTest::mouseClick(offer(again), Qt::LeftButton);
    QVERIFY(offer(again)->isHidden());
    QCOMPARE(again.dialogs.log.value(0), "recover: Written | Entries | First text | From");
    QCOMPARE(readBytes(elsewhere), QByteArray("not a mark"));
    QVERIFY(QFileInfo(m_folder + "/run-link.mark").isSymLink());
    QVERIFY(QFileInfo(m_folder + "/run-hard-link.mark").isFile());
}

// Lines that look like a block's number, a short time field, and a windows-1250 list whose text
// is all ASCII: each read back as the list had it, not as a subtitle file would be guessed.
void RecoveryTest::recoverGivesBackExactlyWhatTheListHeld() {
    TestWindow w;
    WindowControls& f = w.controls;
    w.window->keepRecoveryCopiesIn(QFile::encodeName(m_folder).toStdString());
    const QString file = m_dir->filePath("hungarian.srt");
    // Text enough for its set to be found.
    const std::string croatian =
        *TextCharset::named("WINDOWS-1250")->fromUtf8("Neće da izađe odatle.\r\nČekaj, šta radiš?");
    writeBytes(file, QByteArray::fromStdString("1\r\n00:00:01:000 --> 00:00:02:000\r\n" + croatian +
                                               "\r\n\r\n"));
    w.dialogs.openAnswers.push_back(file);
    f.openSubtitleAction->trigger();
    QCOMPARE(w.document.charset().name(), "WINDOWS-1250");
    w.dialogs.confirmAnswers.push_back(true);
    f.removeRowButton->click();
    const struct {
        const char* start;
        const char* finish;
        const char* first;
        const char* second;
    } typed[] = {
        {"00:00:03:000", "00:00:04:000", "one", "2"},
        {"00:00:05:000", "00:00:06:000", "", "3"},
        {"00:00:07:5", "00:00:08:000", "short", ""},
        {"00:00:09:000", "00:00:10:000", "after", "them"},
    };
    for (const auto& t : typed) {
        f.startTimeEdit->setText(t.start);
        f.finishTimeEdit->setText(t.finish);
        f.firstLineEdit->setText(t.first);
        f.secondLineEdit->setText(t.second);
        f.addEntryButton->click();
    }
    QCOMPARE(w.document.count(), 4);
    std::vector<SubtitleEntry> before(w.document.entries().begin(), w.document.entries().end());

    w.dialogs.recoveryAnswers.push_back(0);
    action(w, "recoverAction")->trigger();
    QCOMPARE(w.dialogs.log.filter("error"), QStringList());
    QCOMPARE(w.document.charset().name(), "WINDOWS-1250");
    const std::vector<SubtitleEntry> after(w.document.entries().begin(),
                                           w.document.entries().end());
    QVERIFY(after == before);
    // Text typed from now on goes into the list's own set.
    f.startTimeEdit->setText("00:00:11:000");
    f.finishTimeEdit->setText("00:00:12:000");
    f.firstLineEdit->setText("\u0151r");
    f.addEntryButton->click();
    QCOMPARE(w.document.entryAt(4).firstLine.view(), "\xF5r");
}

using Setup = std::function<QString(const QString& base)>;

void RecoveryTest::aFolderThatTakesNoCopiesChangesNothing_data() {
    QTest::addColumn<Setup>("setup");
    QTest::newRow("a file in its place") << Setup([](const QString& base) {
        writeBytes(base + "/file", "not a folder");
        return base + "/file";
    });
    QTest::newRow("a file where a parent folder belongs") << Setup([](const QString& base) {
        writeBytes(base + "/state", "not a folder");
        return base + "/state/vantrel/recovery";
    });
    QTest::newRow("a link to another folder") << Setup([](const QString& base) {
        QDir(base).mkpath("elsewhere");
        QFile::link(base + "/elsewhere", base + "/link");
        return base + "/link";
    });
    // Root writes anyway, so as root this case runs in recovery_unprivileged, as a user without
    // root's rights, which fails when it cannot become one.
    if (::geteuid() != 0) {
        QTest::newRow("a folder that cannot be written") << Setup([](const QString& base) {
            QDir(base).mkpath("locked");
            QFile::setPermissions(base + "/locked", QFile::ReadOwner | QFile::ExeOwner);
            return base + "/locked";
        });
    }
    QTest::newRow("a full disk") << Setup([](const QString& base) {
        // Files may grow to no byte, which a write meets as a full disk does.
        const rlimit none{0, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
        return base + "/full";
    });
}

void RecoveryTest::aFolderThatTakesNoCopiesChangesNothing() {
    QFETCH(Setup, setup);
    const QString folder = setup(m_dir->path());
    TestWindow w;
    WindowControls& f = w.controls;
    keepCopiesIn(w, folder);
    addByHand(f, "00:00:01:000", "00:00:02:000", "one");
    writeCopiesNow(w);
    addByHand(f, "00:00:03:000", "00:00:04:000", "two");
    w.dialogs.openAnswers.push_back("");
    f.openSubtitleAction->trigger();
    action(w, "undoAction")->trigger();
    action(w, "recoverAction")->trigger();
    w.controls.exitAction->trigger();
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);

    QCOMPARE(w.document.count(), 2);
    QCOMPARE(w.dialogs.log, QStringList({"open", "message: No recovery copies are kept."}));
    QVERIFY(copyFiles(folder).isEmpty());
    QVERIFY(copyFiles(m_dir->filePath("elsewhere")).isEmpty());
}

void RecoveryTest::recoverTakesNothingFromAFolderThatIsNotItsOwn_data() {
    QTest::addColumn<Setup>("setup");
    QTest::newRow("a link to a folder of copies") << Setup([](const QString& base) {
        writeEarlierCopy(base + "/elsewhere");
        QFile::link(base + "/elsewhere", base + "/link");
        return base + "/link";
    });
    // Only root can give a folder away; plain users meet the link above.
    if (::geteuid() == 0) {
        QTest::newRow("another user's folder of copies") << Setup([](const QString& base) {
            writeEarlierCopy(base + "/theirs");
            chownToNobody(base + "/theirs");
            return base + "/theirs";
        });
    }
}

void RecoveryTest::recoverTakesNothingFromAFolderThatIsNotItsOwn() {
    QFETCH(Setup, setup);
    const QString folder = setup(m_dir->path());
    TestWindow w;
    keepCopiesIn(w, folder);
    addByHand(w.controls, "00:00:01:000", "00:00:02:000", "typed");
    action(w, "recoverAction")->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"message: No recovery copies are kept."}));
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(w.document.entryAt(0).firstLine, "typed");
    QCOMPARE(copyFiles(folder), QStringList({"earlier.srt"}));
}

using Planting = std::function<void(const QString& file, const QString& at)>;

void RecoveryTest::recoverReadsNothingButTheCopyItListed_data() {
    QTest::addColumn<Planting>("plant");
    QTest::newRow("a link to a subtitle file")
        << Planting([](const QString& file, const QString& at) { QVERIFY(QFile::link(file, at)); });
    QTest::newRow("a hard link to one") << Planting([](const QString& file, const QString& at) {
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(at).constData()), 0);
    });
}

// The copy chosen is read from what is opened by the checks that listed it: one replaced while
// the box was open is not taken for it, and the list stays as it was.
void RecoveryTest::recoverReadsNothingButTheCopyItListed() {
    QFETCH(Planting, plant);
    TestWindow w;
    keepCopiesIn(w, m_folder);
    writeEarlierCopy(m_folder);
    QTRY_VERIFY(fileClockPassed(m_dir->path(), m_folder + "/earlier.srt"));
    addByHand(w.controls, "00:00:07:000", "00:00:08:000", "typed");
    const QString file = m_dir->filePath("elsewhere.srt");
    const QByteArray content = "1\r\n00:00:05:000 --> 00:00:06:000\r\nplanted\r\n\r\n";
    writeBytes(file, content);
    w.dialogs.whileChoosing = [&] {
        QFile::remove(m_folder + "/earlier.srt");
        plant(file, m_folder + "/earlier.srt");
    };
    w.dialogs.recoveryAnswers.push_back(1);
    action(w, "recoverAction")->trigger();
    QVERIFY(w.dialogs.log.value(2).endsWith(" | 1 | earlier | typed here"));
    QCOMPARE(w.dialogs.log.filter("error"), QStringList({"error: File access denied"}));
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(w.document.entryAt(0).firstLine, "typed");
    QCOMPARE(readBytes(file), content);
}

// Notes planted as a link under the name of the list's copy take nothing of what is written: the
// copy goes on under a fresh name from then on, and goes from there once the list is saved.
void RecoveryTest::aCopyWhoseNotesNameIsTakenGoesOnUnderAFreshName() {
    TestWindow w;
    WindowControls& f = w.controls;
    keepCopiesIn(w, m_folder);
    addByHand(f, "00:00:01:000", "00:00:02:000", "one");
    writeCopiesNow(w);
    QCOMPARE(copyFiles(m_folder).size(), 1);
    const QString first = copyFiles(m_folder).at(0);
    const QString notes = m_folder + '/' + QFileInfo(first).completeBaseName() + ".info";
    const QString outside = m_dir->filePath("outside");
    writeBytes(outside, "precious");
    QVERIFY(QFile::remove(notes));
    QVERIFY(QFile::link(outside, notes));

    addByHand(f, "00:00:03:000", "00:00:04:000", "two");
    writeCopiesNow(w);
    addByHand(f, "00:00:05:000", "00:00:06:000", "three");
    writeCopiesNow(w);
    QCOMPARE(readBytes(outside), QByteArray("precious"));
    QVERIFY(QFileInfo(notes).isSymLink());
    const std::vector<RecoveryCopy> copies =
        RecoveryFolder(QFile::encodeName(m_folder).toStdString()).copies();
    QCOMPARE(copies.size(), 1u);
    QVERIFY(QString::fromStdString(copies.at(0).name) + ".srt" != first);
    QCOMPARE(copies.at(0).entries, 3);
    QCOMPARE(copies.at(0).firstLine, "one");

    w.dialogs.saveAnswers.push_back(m_dir->filePath("saved.srt"));
    f.saveSubtitleAction->trigger();
    writeCopiesNow(w);
    QCOMPARE(copyFiles(m_folder), QStringList());
    QVERIFY(QFileInfo(notes).isSymLink());
    QVERIFY(!w.dialogs.log.join('\n').contains("error"));
}

QTEST_MAIN(RecoveryTest)
#include "RecoveryTest.moc"

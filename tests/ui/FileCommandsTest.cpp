// Open video, Save Subfile, Open subfile, Hozzáfüz and Exit, over a fake player, scripted boxes
// and real files in a temporary folder.
#include "tests/support/ChildProcess.h"
#include "tests/support/PlainUser.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How FakeDialogs logs the overwrite question. A Yes or No is taken from confirmAnswers; with none
// queued, the answer is No.
const QString askOverwrite = "confirm: Would you like to overwrite it?";

// Gives the time as the program's own files and table show it, with a colon before the
// milliseconds. For 3725 seconds: 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so
// "01:02:05:000".
QString timeText(int seconds, int milliseconds = 0) {
    return QString::asprintf("%02d:%02d:%02d:%03d", seconds / 3600, seconds / 60 % 60, seconds % 60,
                             milliseconds);
}

// Blocks numbered from `first`; the k-th lasts from second start + 2k to start + 2k + 1 and every
// other one has a second line.
QByteArray blocks(int first, int count, int start = 0) {
    QByteArray text;
    for (int k = 0; k < count; ++k) {
        text += QByteArray::number(first + k) + "\r\n";
        text += (timeText(start + 2 * k) + " --> " + timeText(start + 2 * k + 1)).toLatin1();
        text += "\r\nline " + QByteArray::number(first + k) + "\r\n";
        // k counts from 0 whatever `first` is, so the second, fourth and so on get the extra line.
        // rowsOf() uses the same test and must be changed along with it.
        if (k % 2)
            text += "more " + QByteArray::number(first + k) + "\r\n";
        text += "\r\n";
    }
    return text;
}

// The table rows that blocks() with the same arguments shows.
QStringList rowsOf(int first, int count, int start = 0) {
    // A row without a second line still ends in " | ", since the empty cell is joined like the
    // others.
    QStringList rows;
    for (int k = 0; k < count; ++k)
        rows << timeText(start + 2 * k) + " | " + timeText(start + 2 * k + 1) + " | line " +
                    QString::number(first + k) + " | " +
                    (k % 2 ? "more " + QString::number(first + k) : QString());
    return rows;
}

// Row 0 of the table, which tableRows(f, 0) includes.
const QString header = "Start Time | Finish Time | Text | Text2";
// Four empty cells. Tests also count these among the expected rows to work out how many entries
// the list must hold.
const QString emptyRow = " |  |  | ";

// Fills up expected tables: after a file is opened, the table has at least four rows under the
// header, so two entries are followed by two empty rows.
QStringList emptyRows(int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << emptyRow;
    return rows;
}

// Puts text in the four edits without adding an entry, so a test can tell whether a command clears
// them or leaves them alone.
void setEdits(WindowControls& f) {
    setFields(f, "00:00:01:000", "00:00:02:000", "text", "text2");
}

// What lies under a name, to compare before and after a command.
QString describe(const QString& name) {
    struct stat st {};
    // The system calls need the name as the bytes the file system uses, which matters for accented
    // names.
    const QByteArray path = QFile::encodeName(name);
    // lstat looks at the name itself and does not follow a link, so a dangling link is told apart
    // from nothing at all.
    if (::lstat(path.constData(), &st) != 0)
        return "nothing";
    if (S_ISLNK(st.st_mode)) {
        const QString target = QFile::symLinkTarget(name);
        // Describes the target in turn. A dangling link therefore reads "link to target.srt, which
        // holds nothing".
        return "link to " + QFileInfo(target).fileName() + ", which holds " + describe(target);
    }
    // Has to come before the reading at the end: opening a FIFO that nobody writes to would block.
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    // Names alone, not contents. Hidden and System are needed to list dot files, FIFOs and
    // dangling links too.
    if (S_ISDIR(st.st_mode))
        return "folder of [" +
               QDir(name)
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                   .join(", ") +
               "]";
    // Latin-1 turns each byte into one character, so files with different bytes never read the
    // same, whatever their encoding.
    return "file: " + QString::fromLatin1(readBytes(name));
}

// Left-over temporary files show up as hidden names.
QStringList hiddenNames(const QString& folder) {
    QStringList names;
    // Hidden is needed because QDir otherwise leaves out names that start with a dot.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith('.'))
            names << name;
    return names;
}

// A list holding each kind of block the writer makes; savedList is what it must give.
void fillSaveList(WindowControls& f) {
    // One line of text, none, two lines, and a second line without a first. The entry at ten hours
    // is added second but must be saved last.
    addByHand(f, "00:00:00:500", "00:00:02:250", "Hello");
    addByHand(f, "10:00:00:000", "10:00:00:001", "");
    addByHand(f, "00:01:03:000", "00:01:04:500", "Good", "morning");
    addByHand(f, "00:02:00:000", "00:02:01:000", "",
              QString::fromUtf8("csak a második: árvíztűrő"));
}

// Numbered in time order, whatever order the entries were added in.
const QByteArray savedList = "1\r\n00:00:00:500 --> 00:00:02:250\r\nHello\r\n\r\n"
                             "2\r\n00:01:03:000 --> 00:01:04:500\r\nGood\r\nmorning\r\n\r\n"
                             "3\r\n00:02:00:000 --> 00:02:01:000\r\n\r\n"
                             "csak a m\xc3\xa1sodik: \xc3\xa1rv\xc3\xadzt\xc5\xb1r\xc5\x91\r\n\r\n"
                             "4\r\n10:00:00:000 --> 10:00:00:001\r\n\r\n\r\n";

// What a list with the single entry "new" from 1 s to 2 s is saved as.
// saveFailingPartWayKeepsOldFile also uses it as the old content that must survive.
const QByteArray oneBlock = "1\r\n00:00:01:000 --> 00:00:02:000\r\nnew\r\n\r\n";

} // namespace

// Each test works on its own TestWindow: it queues file names and answers, triggers a command's
// action and then compares the log, the list, the table and the edits. The log is compared whole,
// so an unexpected box fails the test. Slots ending in _data supply the rows for the test of the
// same name, and init() and cleanup() run around each row.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openVideo_data();
    void openVideo();
    void openVideoRefusedByPlayer();
    void openVideoWatchesWhateverTheTimelineMeets();

    void saveToNewName();
    void saveCancelled();
    void saveOverSomething_data();
    void saveOverSomething();
    void saveRefused_data();
    void saveRefused();
    void saveRefusedWithoutAccess_data();
    void saveRefusedWithoutAccess();
    void saveFailingPartWayKeepsOldFile();

    void openSubfile_data();
    void openSubfile();
    void openSubfileStartsAfreshBeforeAsking();
    void openSubfileCancelled();
    void noOldRowAfterCancelledOpen();
    void openSubfileFails_data();
    void openSubfileFails();
    void readRefusedWithoutAccess();

    void append_data();
    void append();
    void appendCancelled();
    void appendFails_data();
    void appendFails();
    void appendBeforeAnyOpen();
    void appendAfterCancelledOpen();

    void exitWithoutAsking();
    void exitWithFailingStop();

private:
    // Opens a file of `count` blocks from second 0 through the command.
    void openBlocks(TestWindow& w, int count);

    // Made afresh by init(). Destroying it deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void FileCommandsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void FileCommandsTest::cleanup() {
    // Give back the access that permission cases took, so the folder can go.
    for (const QString& name : QDir(m_dir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::setPermissions(m_dir->filePath(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Deleting what lies in a folder needs write access to that folder, not to the files, which is
    // why the loop above deals with folders alone.
    m_dir.reset();
}

// Leaves one "open" in the log and the list marked as opened. The name holds the count, so the
// file does not clash with those the tests write. With 3 blocks the last entry finishes at
// 00:00:05:000, which the append tests rely on.
void FileCommandsTest::openBlocks(TestWindow& w, int count) {
    const QString name = m_dir->filePath(QString("first%1.srt").arg(count));
    writeBytes(name, blocks(1, count));
    w.dialogs.openAnswers.push_back(name);
    w.controls.openSubtitleAction->trigger();
}

// An empty `chosen` is what the dialog gives when cancelled.
void FileCommandsTest::openVideo_data() {
    QTest::addColumn<bool>("watchingBefore");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a video") << false << "clip.mkv";
    QTest::newRow("a name with accents and blanks")
        << false << QString::fromUtf8("az ő klipje.mkv");
    QTest::newRow("another video while watching") << true << "second.mkv";
    QTest::newRow("cancelled") << false << "";
    QTest::newRow("cancelled while watching") << true << "";
}

void FileCommandsTest::openVideo() {
    QFETCH(bool, watchingBefore);
    QFETCH(QString, chosen);
    TestWindow w;
    WindowControls& f = w.controls;
    QStringList urls;
    // The first video gives a cancelled or second choice something to replace; its name comes
    // first among those the player must have received.
    if (watchingBefore) {
        w.dialogs.openAnswers.push_back("first.mkv");
        f.openVideoAction->trigger();
        QVERIFY(w.controls.captionWatcher->isWatching());
        urls << "first.mkv";
    }
    // An entry and filled edits, to show that opening a video touches neither.
    addByHand(f, "00:00:01:000", "00:00:02:000", "kept");
    setEdits(f);
    const QStringList shown = tableRows(f, 0);

    w.dialogs.openAnswers.push_back(chosen);
    f.openVideoAction->trigger();
    urls << chosen;
    // The player is handed the name as chosen, also an empty one, which unloads the video.
    QCOMPARE(QStringList(w.player->urls.begin(), w.player->urls.end()), urls);
    // Cancelling stops the watching as well, since the empty name has unloaded the video.
    QCOMPARE(w.controls.captionWatcher->isWatching(), !chosen.isEmpty());
    if (!chosen.isEmpty())
        QVERIFY(f.captionWatcher->currentPass());
    // One box for each name handed to the player, the empty one included.
    QCOMPARE(w.dialogs.log, QStringList(urls.size(), "open"));
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(tableRows(f, 0), shown);
    QCOMPARE(fieldTexts(f), QStringList({"00:00:01:000", "00:00:02:000", "text", "text2"}));
    // The flag concerns subtitle files; a video does not set it.
    QVERIFY(!w.document.isOpened());
}

void FileCommandsTest::openVideoRefusedByPlayer() {
    TestWindow w;
    // setURL throws a PlayerError before it records the name, and the command must turn the
    // exception into an error box with the player's own text.
    w.player->failing.insert(FakePlayer::Op::SetUrl);
    w.player->failText = "Cannot play this";
    w.dialogs.openAnswers.push_back("clip.mkv");
    w.controls.openVideoAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open", "error: Cannot play this"}));
    // The watcher may not start before the player has taken the video.
    QVERIFY(!w.controls.captionWatcher->isWatching());
    QVERIFY(!w.controls.captionWatcher->currentPass());
}

// The video plays with its captions even when setting up what the timeline shows of it fails, as
// it does when no thread can be made for the analysis; the failure is still told.
void FileCommandsTest::openVideoWatchesWhateverTheTimelineMeets() {
    TestWindow w;
    auto* video = find<VideoFacts>(*w.window, "videoFacts");
    // The throwing slot runs directly inside the signal, on the same thread, so the exception
    // comes out in the code that announced the new video.
    QObject::connect(video, &VideoFacts::videoChanged, video,
                     [] { throw std::runtime_error("Resource temporarily unavailable"); });
    w.dialogs.openAnswers.push_back("clip.mkv");
    w.controls.openVideoAction->trigger();
    // The failure is told once, yet the checks below find the video with the player and the
    // captions being watched.
    QCOMPARE(w.dialogs.log, QStringList({"open", "error: Resource temporarily unavailable"}));
    QCOMPARE(QStringList(w.player->urls.begin(), w.player->urls.end()), QStringList({"clip.mkv"}));
    QVERIFY(w.controls.captionWatcher->isWatching());
    QVERIFY(w.controls.captionWatcher->currentPass());
}

void FileCommandsTest::saveToNewName() {
    TestWindow w;
    WindowControls& f = w.controls;
    fillSaveList(f);
    // Adding entries by hand shows no box, so what is logged later comes from the save.
    QCOMPARE(w.dialogs.log, QStringList());
    const QStringList shown = tableRows(f, 0);
    // No extension is added, and the name reaches the file system as the user's characters.
    const QString name = m_dir->filePath(QString::fromUtf8("mentés ő"));
    w.dialogs.saveAnswers.push_back(name);
    f.saveSubtitleAction->trigger();

    QCOMPARE(w.dialogs.log, QStringList({"save"}));
    QCOMPARE(readBytes(name), savedList);
    // Hidden names are listed too, so a temporary file left by the save would show up here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QString::fromUtf8("mentés ő")}));
    QCOMPARE(w.document.count(), 4);
    QCOMPARE(tableRows(f, 0), shown);
    // Saving does not count as opening: appending would still ask for a subtitle to be opened
    // first.
    QVERIFY(!w.document.isOpened());
}

void FileCommandsTest::saveCancelled() {
    TestWindow w;
    WindowControls& f = w.controls;
    fillSaveList(f);
    const QStringList shown = tableRows(f, 0);
    // No answer is queued, so the name comes back empty, as from a cancelled box.
    f.saveSubtitleAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"save"}));
    QCOMPARE(w.document.count(), 4);
    QCOMPARE(tableRows(f, 0), shown);
}

// With No, whatever lies under the name must stay as it was. With Yes, a file is replaced and a
// link written through, while a folder or FIFO is refused with an error after the question.
void FileCommandsTest::saveOverSomething_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("shown"); // beyond the dialog and the question
    QTest::addColumn<QString>("after"); // what lies under the name afterwards; empty: as before
    // Built the way describe() reports a file, so the two texts can be compared directly.
    const QString written = "file: " + QString::fromLatin1(oneBlock);
    QTest::newRow("file, No") << "file" << false << ""
                              << "";
    QTest::newRow("file, Yes") << "file" << true << "" << written;
    // Asked about although it cannot be read: Yes could still replace it.
    QTest::newRow("unreadable file, No") << "unreadable file" << false << ""
                                         << "";
    QTest::newRow("dangling link, No") << "dangling link" << false << ""
                                       << "";
    // The link stays and the file it names is made.
    QTest::newRow("dangling link, Yes") << "dangling link" << true << ""
                                        << "link to target.srt, which holds " + written;
    QTest::newRow("folder, No") << "folder" << false << ""
                                << "";
    QTest::newRow("folder, Yes") << "folder" << true << "error: File access denied"
                                 << "";
    // Never replaced by a file, and never waited on.
    QTest::newRow("fifo, Yes") << "fifo" << true << "error: File access denied"
                               << "";
}

void FileCommandsTest::saveOverSomething() {
    QFETCH(QString, kind);
    QFETCH(bool, yes);
    QFETCH(QString, shown);
    QFETCH(QString, after);
    const QString name = m_dir->filePath("sub.srt");
    // Covers both "file" and "unreadable file"; the second then loses its permissions.
    if (kind.endsWith("file"))
        writeBytes(name, "old content");
    if (kind == "unreadable file")
        QVERIFY(QFile::setPermissions(name, {}));
    // The target is never made here, so the link dangles until a save creates it.
    if (kind == "dangling link")
        QVERIFY(QFile::link(m_dir->filePath("target.srt"), name));
    if (kind == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir("sub.srt"));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0666), 0);
    // Taken once the thing is fully set up, as the rows with an empty `after` are compared with
    // it.
    const QString before = describe(name);

    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "new");
    w.dialogs.saveAnswers.push_back(name);
    w.dialogs.confirmAnswers.push_back(yes);
    f.saveSubtitleAction->trigger();

    // The question is expected for each kind, including the dangling link, for which a plain test
    // of existence would say that nothing is there.
    QStringList log = {"save", askOverwrite};
    if (!shown.isEmpty())
        log << shown;
    QCOMPARE(w.dialogs.log, log);
    QCOMPARE(describe(name), after.isEmpty() ? before : after);
    // Neither a finished nor a refused save may leave a temporary file behind.
    QCOMPARE(hiddenNames(m_dir->path()), QStringList());
}

void FileCommandsTest::saveRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("missing folder") << "missing/sub.srt"
                                    << "error: Invalid filename";
    QTest::newRow("a file in place of a folder") << "plain/sub.srt"
                                                 << "error: Invalid filename";
}

void FileCommandsTest::saveRefused() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // In the first row this file is a mere bystander; in the second it stands where a folder is
    // needed.
    writeBytes(m_dir->filePath("plain"), "a file");
    TestWindow w;
    addByHand(w.controls, "00:00:01:000", "00:00:02:000", "new");
    w.dialogs.saveAnswers.push_back(m_dir->filePath(name));
    w.controls.saveSubtitleAction->trigger();
    // No overwrite question comes first, because nothing exists under either name.
    QCOMPARE(w.dialogs.log, QStringList({"save", shown}));
    // The save must not create the missing folder either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"plain"}));
    QCOMPARE(w.document.count(), 1);
}

// Access to the file and access to its folder are separate matters. Making a new file needs the
// folder; an existing file can be rewritten if it is itself writable, even when the folder allows
// no new names.
void FileCommandsTest::saveRefusedWithoutAccess_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("closedFolder");
    QTest::addColumn<bool>("saved");
    QTest::newRow("new file in a folder without write access") << false << true << false;
    QTest::newRow("write-protected file, Yes") << true << false << false;
    // The file may be written, so it is: in place, behind a copy in the cache folder.
    QTest::newRow("file in a folder without write access, Yes") << true << true << true;
}

void FileCommandsTest::saveRefusedWithoutAccess() {
    QFETCH(bool, exists);
    QFETCH(bool, closedFolder);
    QFETCH(bool, saved);
    // Moves the cache folder into the test's own, where its contents can be checked and are
    // deleted with the rest.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath("cache")));
    const QString folder = m_dir->filePath("folder");
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    const QString name = folder + "/sub.srt";
    if (exists) {
        // Written before any access is taken away, since the closed folder would refuse it later.
        writeBytes(name, "old content");
        if (!closedFolder)
            QVERIFY(QFile::setPermissions(name, QFile::ReadOwner));
    }
    // Read and execute still allow listing the folder and reaching its files, but no file can be
    // made, renamed or removed in it.
    if (closedFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const QString before = describe(folder) + " / " + describe(name);

    // Permission bits do not hold back root, so the save may not run with such rights. The object
    // is a named local, made after the setup, and lasts until the function ends.
    const AsPlainUser user(QFile::encodeName(m_dir->path()).toStdString());
    TestWindow w;
    addByHand(w.controls, "00:00:01:000", "00:00:02:000", "new");
    w.dialogs.saveAnswers.push_back(name);
    w.dialogs.confirmAnswers.push_back(true);
    w.controls.saveSubtitleAction->trigger();

    QStringList log = {"save"};
    if (exists)
        log << askOverwrite;
    if (!saved)
        log << "error: File access denied";
    QCOMPARE(w.dialogs.log, log);
    // The folder's listing is compared along with the file, so a temporary file left beside it
    // would show.
    QCOMPARE(describe(folder) + " / " + describe(name),
             saved ? "folder of [sub.srt] / file: " + QString::fromLatin1(oneBlock) : before);
    // The copy kept during the writing must be gone. A cache folder that was never made also
    // counts as empty, as in the rows where the save is refused.
    QCOMPARE(QDir(m_dir->filePath("cache/vantrel")).isEmpty(), true);
    // The environment belongs to the whole process, and the folder named in it is deleted after
    // this row.
    qunsetenv("XDG_CACHE_HOME");
}

// The save runs in a child whose file size limit lies far below the list's file, so the writer
// fails part way; the old file must come through as it was.
void FileCommandsTest::saveFailingPartWayKeepsOldFile() {
    const QString name = m_dir->filePath("keep.srt");
    writeBytes(name, oneBlock);
    TestWindow w;
    // 5000 entries with 35 characters of text each come to 175,000 bytes before numbers and times,
    // over ten times the limit of 16,384. They go straight into the list, past the edits and the
    // table.
    for (int i = 0; i < 5000; ++i)
        w.document.appendEntry(makeEntry(i, i + 0.5, "a line of text that takes some room"));
    w.dialogs.saveAnswers.push_back(name);
    w.dialogs.confirmAnswers.push_back(true);

    // The limit and the signal setting stay with the child. What it does to its own copy of the
    // window is not seen here, so the log is sent back as text.
    const ChildOutcome child = inChild([&] {
        // As a shell starts the program: crossing the limit would end it, unless it sees to that.
        std::signal(SIGXFSZ, SIG_DFL);
        // The present limits are read first so that the hard limit is handed back unchanged and
        // just the soft one is lowered.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16 * 1024;
        // The returned text differs from the expected log, so a failure to set the limit shows up
        // in the comparison below.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("setrlimit failed");
        w.controls.saveSubtitleAction->trigger();
        return w.dialogs.log.join('\n').toStdString();
    });
    // A child ended by SIGXFSZ fails here: the program has to ignore or handle the signal and meet
    // the failed write as an error.
    QVERIFY(child.exitedNormally());
    const QByteArray report = QByteArray::fromStdString(child.report);

    // The box gives the error number, taken from EFBIG instead of being written out.
    QCOMPARE(QString::fromUtf8(report).split('\n'),
             QStringList({"save", askOverwrite, QString("error: I/O error %1").arg(EFBIG)}));
    // The old bytes must be complete, so the new list cannot have been written over them directly;
    // the listing then shows that the part-written file is gone.
    QCOMPARE(readBytes(name), oneBlock);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"keep.srt"}));
}

void FileCommandsTest::openSubfile_data() {
    QTest::addColumn<int>("before"); // blocks of a file opened first
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // data rows afterwards
    const QString sub = "sub.srt";
    // Six entries are more than the table's least four rows, so it has to grow; there is no empty
    // row after them.
    QTest::newRow("six blocks") << 0 << sub << blocks(1, 6) << rowsOf(1, 6);
    QTest::newRow("five blocks, the first to add a row")
        << 0 << sub << blocks(1, 5) << rowsOf(1, 5);
    // The table must shrink again after the longer list, with none of the ten old rows left.
    QTest::newRow("four blocks after ten") << 10 << sub << blocks(1, 4) << rowsOf(1, 4);
    QTest::newRow("two blocks after ten")
        << 10 << sub << blocks(1, 2) << rowsOf(1, 2) + emptyRows(2);
    // Opening an empty file is no error and gives an empty list, whereas appending one fails on
    // its missing first number.
    QTest::newRow("empty file after six") << 6 << sub << QByteArray() << emptyRows(4);
    // The three bytes are the UTF-8 byte-order mark, placed before the first block's number. The
    // times start at 30 s, so the rows differ from those of the other cases.
    QByteArray lfAndMark = "\xef\xbb\xbf" + blocks(1, 2, 30);
    lfAndMark.replace("\r\n", "\n");
    QTest::newRow("LF line ends and a byte-order mark")
        << 0 << sub << lfAndMark << rowsOf(1, 2, 30) + emptyRows(2);
    QByteArray cr = blocks(1, 3);
    cr.replace("\r\n", "\r");
    QTest::newRow("CR line ends") << 0 << sub << cr << rowsOf(1, 3) + emptyRows(1);
    QTest::newRow("name with accents and blanks") << 0 << QString::fromUtf8("régi felirat ő.srt")
                                                  << blocks(1, 1) << rowsOf(1, 1) + emptyRows(3);
}

void FileCommandsTest::openSubfile() {
    QFETCH(int, before);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    TestWindow w;
    WindowControls& f = w.controls;
    QStringList log;
    // A file opened first shows that the second open replaces the list and does not add to it.
    if (before > 0) {
        openBlocks(w, before);
        QCOMPARE(w.document.count(), before);
        log << "open";
    }
    // Filled so that the empty edits expected after the open prove they were cleared.
    setEdits(f);
    writeBytes(m_dir->filePath(name), bytes);
    w.dialogs.openAnswers.push_back(m_dir->filePath(name));
    f.openSubtitleAction->trigger();

    QCOMPARE(w.dialogs.log, log << "open");
    QCOMPARE(tableRows(f, 0), QStringList(header) + rows);
    // Rows with content stand for entries: two blocks shown with two empty rows make 4 - 2 = 2.
    QCOMPARE(w.document.count(), int(rows.size() - rows.count(emptyRow)));
    QCOMPARE(fieldTexts(f), QStringList({"", "", "", ""}));
    QVERIFY(w.document.isOpened());
}

// The list, the edits and the table are fresh, and the flag set, by the time the dialog shows.
void FileCommandsTest::openSubfileStartsAfreshBeforeAsking() {
    TestWindow w;
    WindowControls& f = w.controls;
    for (int i = 0; i < 6; ++i)
        addByHand(f, timeText(2 * i), timeText(2 * i + 1), "by hand");
    setEdits(f);
    QVERIFY(!w.document.isOpened());

    bool opened = false;
    // -1 cannot be a real count, so the test also fails if the callback never runs.
    int entries = -1;
    QStringList shownEdits;
    QStringList shownTable;
    // Runs inside openFileName before the answer is returned, so it sees the window as the user
    // does with the dialog open.
    w.dialogs.whileChoosing = [&] {
        opened = w.document.isOpened();
        entries = w.document.count();
        shownEdits = fieldTexts(f);
        shownTable = tableRows(f, 0);
    };
    w.dialogs.openAnswers.push_back("");
    f.openSubtitleAction->trigger();

    // The flag is set although no file has been chosen yet, and the box is then cancelled.
    QVERIFY(opened);
    QCOMPARE(entries, 0);
    QCOMPARE(shownEdits, QStringList({"", "", "", ""}));
    QCOMPARE(shownTable, QStringList(header) + emptyRows(4));
}

void FileCommandsTest::openSubfileCancelled() {
    TestWindow w;
    WindowControls& f = w.controls;
    openBlocks(w, 6);
    setEdits(f);
    // openBlocks has used up its answer, so this second box is cancelled. The old list is gone all
    // the same, because the command empties it before asking.
    f.openSubtitleAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open", "open"}));
    QCOMPARE(w.document.count(), 0);
    QCOMPARE(tableRows(f, 0), QStringList(header) + emptyRows(4));
    QCOMPARE(fieldTexts(f), QStringList({"", "", "", ""}));
    QVERIFY(w.document.isOpened());
}

// The rows the cancelled open dropped come back empty as entries are added by hand, and a row
// without an entry still gives the index error.
void FileCommandsTest::noOldRowAfterCancelledOpen() {
    TestWindow w;
    WindowControls& f = w.controls;
    openBlocks(w, 10);
    f.openSubtitleAction->trigger();
    // The times start at 100 s, far from those in the opened file, so an old row that came back
    // could not pass for a new one.
    for (int i = 0; i < 4; ++i)
        addByHand(f, timeText(100 + 2 * i), timeText(101 + 2 * i), "by hand");
    QStringList added;
    for (int i = 0; i < 4; ++i)
        added << timeText(100 + 2 * i) + " | " + timeText(101 + 2 * i) + " | by hand | ";
    // Four entries leave a fifth, empty row. That row held an entry of the opened file before, and
    // must not show it again.
    QCOMPARE(tableRows(f, 0), QStringList(header) + added + emptyRows(1));

    w.dialogs.log.clear();
    w.dialogs.confirmAnswers = {true};
    // Row 0 is the header, so row 5 stands for entry index 4, while four entries have the indexes
    // 0 to 3. That is the 4 in the error text.
    f.entryTable->selectRows(5, 5);
    f.loadRowButton->click();
    f.removeRowButton->click();
    // Loading fails at once; removing asks first and finds out after the Yes that there is no
    // entry.
    QCOMPARE(w.dialogs.log, QStringList({"error: List index out of bounds (4)",
                                         "confirm: Are you sure to delete this?",
                                         "error: List index out of bounds (4)"}));
    QCOMPARE(w.document.count(), 4);
    QCOMPARE(tableRows(f, 0), QStringList(header) + added + emptyRows(1));

    // The fifth entry takes the empty row, and a new empty one follows it.
    addByHand(f, timeText(200), timeText(201), "fifth");
    added << timeText(200) + " | " + timeText(201) + " | fifth | ";
    QCOMPARE(tableRows(f, 0), QStringList(header) + added + emptyRows(1));
}

// The list is emptied before reading and keeps the blocks read before the fault: a bad third block
// leaves 2. The row with a NUL passes the length 34 because its bytes would otherwise end at the
// NUL.
void FileCommandsTest::openSubfileFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // written under the name unless empty
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("entries"); // kept in the list
    QTest::newRow("missing file") << "none.srt" << QByteArray() << "error: File not found" << 0;
    QTest::newRow("missing folder")
        << "none/sub.srt" << QByteArray() << "error: Invalid filename" << 0;
    QTest::newRow("bad time in the third block")
        << "bad.srt" << blocks(1, 2) + "3\r\n00:00:xx:000 --> 00:00:09:000\r\nthree\r\n\r\n"
        << "error: 'xx' is not a valid integer value" << 2;
    // The whole message, with the NUL made visible.
    QTest::newRow("NUL in a time field")
        << "nul.srt" << blocks(1, 1) + QByteArray("2\r\n0\0:00:05:000 --> 00:00:06:000\r\n", 34)
        << QString::fromUtf8("error: '0\u2400' is not a valid integer value") << 1;
    // Opening must fail at once instead of waiting for a writer.
    QTest::newRow("a FIFO nobody writes to")
        << "fifo.srt" << QByteArray() << "error: File access denied" << 0;
}

void FileCommandsTest::openSubfileFails() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(int, entries);
    TestWindow w;
    WindowControls& f = w.controls;
    // Six entries and filled edits are there beforehand, so the checks show that a failed open
    // does not bring them back.
    openBlocks(w, 6);
    setEdits(f);
    if (!bytes.isEmpty())
        writeBytes(m_dir->filePath(name), bytes);
    // This row has no bytes, so nothing lies under the name yet and mkfifo can make it.
    if (name.startsWith("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(name)).constData(), 0666), 0);
    w.dialogs.openAnswers.push_back(m_dir->filePath(name));
    f.openSubtitleAction->trigger();

    QCOMPARE(w.dialogs.log, QStringList({"open", "open", shown}));
    QCOMPARE(w.document.count(), entries);
    // The entries read before the failure are not shown until another command refills.
    QCOMPARE(tableRows(f, 0), QStringList(header) + emptyRows(4));
    QCOMPARE(fieldTexts(f), QStringList({"", "", "", ""}));
    // A failed open still counts as opened, just like a cancelled one.
    QVERIFY(w.document.isOpened());
}

void FileCommandsTest::readRefusedWithoutAccess() {
    const QString name = m_dir->filePath("closed.srt");
    writeBytes(name, blocks(4, 2, 20));
    QVERIFY(QFile::setPermissions(name, {}));
    const AsPlainUser user(QFile::encodeName(m_dir->path()).toStdString());
    TestWindow w;
    WindowControls& f = w.controls;
    openBlocks(w, 3);
    const QStringList shown = tableRows(f, 0);

    // Appending from a file that cannot be read leaves the list and the table as they were.
    w.dialogs.openAnswers.push_back(name);
    f.appendSubtitleAction->trigger();
    QCOMPARE(w.document.count(), 3);
    QCOMPARE(tableRows(f, 0), shown);

    // Opening the same file loses the list, as it is emptied before the file is tried.
    w.dialogs.openAnswers.push_back(name);
    f.openSubtitleAction->trigger();
    QCOMPARE(w.document.count(), 0);
    QCOMPARE(tableRows(f, 0), QStringList(header) + emptyRows(4));
    QCOMPARE(w.dialogs.log, QStringList({"open", "open", "error: File access denied", "open",
                                         "error: File access denied"}));
}

// A block is accepted if it starts after the finish of the entry that was last before the reading,
// here 5 s. The first one that does not ends the reading with a message, and the blocks accepted
// before it stay.
void FileCommandsTest::append_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("stopped"); // on the time order
    QTest::addColumn<QStringList>("rows");
    // Each meets a list of three entries, the last finishing at 00:00:05:000.
    const QStringList three = rowsOf(1, 3);
    QTest::newRow("three more, numbered on")
        << blocks(4, 3, 10) << false << three + rowsOf(4, 3, 10);
    // The number of a block need not follow on from the list's last.
    QTest::newRow("numbered from nine") << blocks(9, 2, 6) << false << three + rowsOf(9, 2, 6);
    // A number with nothing after it adds no entry and is no error.
    QTest::newRow("only a number line") << QByteArray("4\r\n") << false << three + emptyRows(1);
    // Starting exactly at 5 s is already too early. Block 4 is kept, block 5 stops the reading and
    // block 6 is never reached, though its time would do.
    QTest::newRow("stops at a block starting at the last finish")
        << blocks(4, 1, 10) + blocks(5, 1, 5) + blocks(6, 1, 20) << true
        << three + rowsOf(4, 1, 10);
    QTest::newRow("the first block too early") << blocks(4, 2, 3) << true << three + emptyRows(1);
    // Only the list's last entry before the reading counts.
    QTest::newRow("later blocks need not follow each other")
        << blocks(4, 1, 20) + blocks(5, 1, 6) << false
        << three + rowsOf(4, 1, 20) + rowsOf(5, 1, 6);
}

void FileCommandsTest::append() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, stopped);
    QFETCH(QStringList, rows);
    TestWindow w;
    WindowControls& f = w.controls;
    openBlocks(w, 3);
    setEdits(f);
    // Gone only when the command refills the table.
    f.entryTable->setRowCount(9);
    // A mark in a row beyond the three entries: if the command did not refill the table, it would
    // still be there.
    f.entryTable->setCell(3, 1, "stale");
    const QString name = m_dir->filePath("more.srt");
    writeBytes(name, bytes);
    w.dialogs.openAnswers.push_back(name);
    f.appendSubtitleAction->trigger();

    QStringList log = {"open", "open"};
    // Stopping is told as a plain message, not as an error, and the table is refilled all the
    // same.
    if (stopped)
        log << "message: Error: The new time smaller than the old time!";
    QCOMPARE(w.dialogs.log, log);
    QCOMPARE(tableRows(f, 0), QStringList(header) + rows);
    QCOMPARE(w.document.count(), int(rows.size() - rows.count(emptyRow)));
    // Appending keeps what is in the edits, unlike opening, which clears them.
    QCOMPARE(fieldTexts(f), QStringList({"00:00:01:000", "00:00:02:000", "text", "text2"}));
    QVERIFY(w.document.isOpened());
}

void FileCommandsTest::appendCancelled() {
    TestWindow w;
    WindowControls& f = w.controls;
    openBlocks(w, 3);
    setEdits(f);
    const QStringList shown = tableRows(f, 0);
    // With no answer queued the box is cancelled. Unlike a cancelled open, this one leaves the
    // list, the table and the edits alone.
    f.appendSubtitleAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open", "open"}));
    QCOMPARE(w.document.count(), 3);
    QCOMPARE(tableRows(f, 0), shown);
    QCOMPARE(fieldTexts(f), QStringList({"00:00:01:000", "00:00:02:000", "text", "text2"}));
}

// A null array means that no file is written, while QByteArray("") is empty but not null and makes
// an empty file. Blocks read before a fault stay in the list, so the bad second block leaves 3 + 1
// = 4 entries.
void FileCommandsTest::appendFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // written under the name unless null
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("entries");
    QTest::newRow("missing file") << "none.srt" << QByteArray() << "error: File not found" << 3;
    QTest::newRow("first line not a number")
        << "more.srt"
        << "x\r\n" + blocks(4, 1, 10) << "error: 'x' is not a valid integer value" << 3;
    // The first line is always read as a number, so an empty file fails on the empty text.
    QTest::newRow("empty file") << "more.srt" << QByteArray("")
                                << "error: '' is not a valid integer value" << 3;
    QTest::newRow("bad time in the second block")
        << "more.srt" << blocks(4, 1, 10) + "5\r\n00:00:12:000 --> 00:00:1z:000\r\nfive\r\n"
        << "error: '1z' is not a valid integer value" << 4;
    // The box quotes the start of the line, and shows at once.
    QTest::newRow("a first line of 16 MiB")
        << "more.srt" << QByteArray(16 << 20, '9') + "\r\n" + blocks(4, 1, 10)
        << "error: '" + QString(100, '9') + "...' is not a valid integer value" << 3;
}

void FileCommandsTest::appendFails() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(int, entries);
    TestWindow w;
    WindowControls& f = w.controls;
    openBlocks(w, 3);
    f.entryTable->setRowCount(9);
    f.entryTable->setCell(3, 1, "stale");
    // Holds the stale mark on purpose: the comparison at the end shows that a failed append does
    // not refill the table, even where it has added an entry.
    const QStringList before = tableRows(f, 0);
    if (!bytes.isNull())
        writeBytes(m_dir->filePath(name), bytes);
    w.dialogs.openAnswers.push_back(m_dir->filePath(name));
    f.appendSubtitleAction->trigger();

    QCOMPARE(w.dialogs.log, QStringList({"open", "open", shown}));
    QCOMPARE(w.document.count(), entries);
    QCOMPARE(tableRows(f, 0), before);
}

void FileCommandsTest::appendBeforeAnyOpen() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "by hand");
    const QStringList shown = tableRows(f, 0);
    // Queued but never taken, and no such file exists: the command must refuse before it shows the
    // file box, so the log has no "open".
    w.dialogs.openAnswers.push_back(m_dir->filePath("unused.srt"));
    f.appendSubtitleAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"message: Please open a subtitle"}));
    // Entries added by hand do not make the list an opened one.
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(tableRows(f, 0), shown);
}

void FileCommandsTest::appendAfterCancelledOpen() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "by hand");
    // Cancelled, which empties the list but sets the opened flag, so the append below gets past
    // its first check.
    f.openSubtitleAction->trigger();
    const QString name = m_dir->filePath("more.srt");
    writeBytes(name, blocks(1, 2, 10));
    w.dialogs.openAnswers.push_back(name);
    f.appendSubtitleAction->trigger();
    // The append looks up the last entry to compare times; with no entries its index is 0 - 1 =
    // -1, and the error box shows that.
    QCOMPARE(w.dialogs.log, QStringList({"open", "open", "error: List index out of bounds (-1)"}));
    QCOMPARE(w.document.count(), 0);
    QCOMPARE(tableRows(f, 0), QStringList(header) + emptyRows(4));
}

void FileCommandsTest::exitWithoutAsking() {
    TestWindow w;
    WindowControls& f = w.controls;
    f.window.show();
    // The window has to be visible first, or finding it hidden at the end would prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    w.dialogs.openAnswers.push_back("clip.mkv");
    f.openVideoAction->trigger();
    QVERIFY(w.controls.captionWatcher->isWatching());
    addByHand(f, "00:00:01:000", "00:00:02:000", "never saved");
    f.exitAction->trigger();
    QVERIFY(!w.controls.captionWatcher->isWatching());
    // The player is stopped once, not again while the window closes.
    QCOMPARE(w.player->stops, 1);
    QVERIFY(!f.window.isVisible());
    // The unsaved entry brings up no question; the one box is that of opening the video.
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

void FileCommandsTest::exitWithFailingStop() {
    TestWindow w;
    WindowControls& f = w.controls;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    w.dialogs.openAnswers.push_back("clip.mkv");
    f.openVideoAction->trigger();
    // Set after the video is open, so that stop() during the exit is what fails. It throws before
    // it counts the stop.
    w.player->failing.insert(FakePlayer::Op::Stop);
    f.exitAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open", "error: The player refused"}));
    // The watching has ended although the player refused to stop, while the window stays open with
    // the error told.
    QVERIFY(!w.controls.captionWatcher->isWatching());
    QVERIFY(f.window.isVisible());
}

// Makes main() with an application object, which the windows need. The .moc file has to be
// included below, as the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"

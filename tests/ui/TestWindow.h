#pragma once

#include "core/UserFolders.h"
#include "playback/CaptionWatcher.h"
#include "tests/ui/BuiltModule.h"
#include "tests/ui/FakeDialogs.h"
#include "tests/ui/FakePlayer.h"
#include "ui/EntryTable.h"
#include "ui/MainWindow.h"
#include "ui/ShiftDialog.h"
#include "ui/TimelineView.h"
#include "ui/TimelineWindow.h"
#include "ui/TimingCheckWindow.h"
#include "ui/VideoFacts.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QTreeView>
#include <QtGlobal>

#include <memory>

// The object of type T called `name` among the children of `root`, found by its name as a
// user's tools find it. A test that asks for one that is not there stops at once, naming it.
template <class T = QWidget>
T* find(const QObject& root, const char* name) {
    // The search goes through all descendants, not just direct children, and matches both type and
    // name. A miss ends the whole test program through qFatal, so callers can use the result
    // without a null check.
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s called %s", qPrintable(root.objectName()),
               T::staticMetaObject.className(), name);
    return found;
}

// The main window's controls.
struct WindowControls {
    explicit WindowControls(MainWindow& w) : window(w) {}

    // Has to stay the first member: the initialisers below run in declaration order and each of
    // them searches this window.
    MainWindow& window;
    QWidget* player = find(window, "player");
    QPushButton* startTimeButton = find<QPushButton>(window, "startTimeButton");
    QPushButton* finishTimeButton = find<QPushButton>(window, "finishTimeButton");
    QPushButton* addEntryButton = find<QPushButton>(window, "addEntryButton");
    QPushButton* gotoPositionButton = find<QPushButton>(window, "gotoPositionButton");
    QPushButton* removeRowButton = find<QPushButton>(window, "removeRowButton");
    QPushButton* loadRowButton = find<QPushButton>(window, "loadRowButton");
    QPushButton* back1MinButton = find<QPushButton>(window, "back1MinButton");
    QPushButton* back10SecButton = find<QPushButton>(window, "back10SecButton");
    QPushButton* back1SecButton = find<QPushButton>(window, "back1SecButton");
    QPushButton* forward1SecButton = find<QPushButton>(window, "forward1SecButton");
    QPushButton* forward10SecButton = find<QPushButton>(window, "forward10SecButton");
    QPushButton* forward1MinButton = find<QPushButton>(window, "forward1MinButton");
    QLineEdit* firstLineEdit = find<QLineEdit>(window, "firstLineEdit");
    QLineEdit* secondLineEdit = find<QLineEdit>(window, "secondLineEdit");
    QLineEdit* startTimeEdit = find<QLineEdit>(window, "startTimeEdit");
    QLineEdit* finishTimeEdit = find<QLineEdit>(window, "finishTimeEdit");
    EntryTable* entryTable = find<EntryTable>(window, "entryTable");
    QLabel* upperCaption = find<QLabel>(window, "upperCaption");
    QLabel* lowerCaption = find<QLabel>(window, "lowerCaption");
    QMenuBar* menuBar = window.menuBar();
    QMenu* fileMenu = find<QMenu>(window, "fileMenu");
    QMenu* editMenu = find<QMenu>(window, "editMenu");
    QAction* openVideoAction = find<QAction>(window, "openVideoAction");
    QAction* saveSubtitleAction = find<QAction>(window, "saveSubtitleAction");
    QAction* openSubtitleAction = find<QAction>(window, "openSubtitleAction");
    QAction* exitAction = find<QAction>(window, "exitAction");
    QAction* appendSubtitleAction = find<QAction>(window, "appendSubtitleAction");
    QAction* shiftAction = find<QAction>(window, "shiftAction");
    QAction* helpAction = find<QAction>(window, "helpAction");
    CaptionWatcher* captionWatcher = find<CaptionWatcher>(window, "captionWatcher");
    ShiftDialog* shiftDialog = find<ShiftDialog>(window, "shiftDialog");
};

// The rows of the table from `first` (0 is the header), each its four cells joined by
// `separator`.
inline QStringList tableRows(const WindowControls& f, int first = 1,
                             const QString& separator = " | ") {
    QStringList rows;
    // rowCount() includes the header, so a table with two entries has a count of 3 and gives rows
    // 1 and 2; a table with just the header gives an empty list. cell() takes the column before
    // the row.
    for (int r = first; r < f.entryTable->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << f.entryTable->cell(c, r);
        rows << cells.join(separator);
    }
    return rows;
}

// Types into the four fields: the start and finish time texts and the two lines.
inline void setFields(WindowControls& f, const QString& start, const QString& finish,
                      const QString& text = {}, const QString& text2 = {}) {
    f.startTimeEdit->setText(start);
    f.finishTimeEdit->setText(finish);
    f.firstLineEdit->setText(text);
    f.secondLineEdit->setText(text2);
}

// Types an entry into the fields and presses "Add text to the grid", as the user does.
inline void addByHand(WindowControls& f, const QString& start, const QString& finish,
                      const QString& text = {}, const QString& text2 = {}) {
    setFields(f, start, finish, text, text2);
    f.addEntryButton->click();
}

// Start, finish, text and second text, as the fields hold them.
inline QStringList fieldTexts(const WindowControls& f) {
    return {f.startTimeEdit->text(), f.finishTimeEdit->text(), f.firstLineEdit->text(),
            f.secondLineEdit->text()};
}

// The shift dialog's controls.
struct DialogControls {
    explicit DialogControls(ShiftDialog& d) : dialog(d) {}

    // Declared before the controls because their initialisers search it.
    ShiftDialog& dialog;
    QLineEdit* hoursEdit = find<QLineEdit>(dialog, "hoursEdit");
    QLineEdit* minutesEdit = find<QLineEdit>(dialog, "minutesEdit");
    QLineEdit* secondsEdit = find<QLineEdit>(dialog, "secondsEdit");
    QLineEdit* millisecondsEdit = find<QLineEdit>(dialog, "millisecondsEdit");
    QPushButton* okButton = find<QPushButton>(dialog, "okButton");
    QPushButton* cancelButton = find<QPushButton>(dialog, "cancelButton");
    QRadioButton* laterRadio = find<QRadioButton>(dialog, "laterRadio");
    QRadioButton* earlierRadio = find<QRadioButton>(dialog, "earlierRadio");
};

// The timeline window's controls.
struct TimelineControls {
    explicit TimelineControls(MainWindow& w)
        : window(*find<TimelineWindow>(w, "timelineWindow")),
          video(*find<VideoFacts>(w, "videoFacts")) {}

    TimelineWindow& window;
    // What the timeline draws and the snapping commands use.
    VideoFacts& video;
    TimelineView* view = find<TimelineView>(window, "timelineView");
    QCheckBox* followCheck = find<QCheckBox>(window, "followCheck");
    QCheckBox* sonogramCheck = find<QCheckBox>(window, "sonogramCheck");
    QPushButton* sceneCutsButton = find<QPushButton>(window, "sceneCutsButton");
    QPushButton* startToPreviousShotButton = find<QPushButton>(window, "startToPreviousShotButton");
    QPushButton* startToNextShotButton = find<QPushButton>(window, "startToNextShotButton");
    QPushButton* finishBeforeNextShotButton =
        find<QPushButton>(window, "finishBeforeNextShotButton");
    QLabel* statusLabel = find<QLabel>(window, "statusLabel");
};

// The timing check window's controls; the window is made when it is first opened.
struct TimingCheckControls {
    // Open the timing check first: before that there is nothing to find, and the lookup ends the
    // test program.
    explicit TimingCheckControls(MainWindow& w)
        : window(*find<TimingCheckWindow>(w, "timingCheckWindow")) {}

    TimingCheckWindow& window;
    QTreeView* findings = find<QTreeView>(window, "timingFindings");
    QLabel* summary = find<QLabel>(window, "timingSummary");
    QDoubleSpinBox* maxCharactersPerSecondBox =
        find<QDoubleSpinBox>(window, "maxCharactersPerSecondBox");
    QDoubleSpinBox* minDurationBox = find<QDoubleSpinBox>(window, "minDurationBox");
    QDoubleSpinBox* maxDurationBox = find<QDoubleSpinBox>(window, "maxDurationBox");
    QSpinBox* minGapBox = find<QSpinBox>(window, "minGapBox");
    QSpinBox* maxLineLengthBox = find<QSpinBox>(window, "maxLineLengthBox");
};

// A main window over a fake player and scripted dialogs, its document made as the program makes
// it, with the environment as it stands, and the media module of the build unless told another.
struct TestWindow {
    TestWindow() : TestWindow(builtMediaModule()) {}
    explicit TestWindow(MediaModuleLoader& media) : window(makeWindow(media)), controls(*window) {}

    // The document and the dialogs come before the window, so they are built before it and
    // destroyed after it.
    SubtitleDocument document{CharsetFallback::fromEnvironment()};
    FakeDialogs dialogs;
    // A view of the player that the window owns, for tests to script and inspect. It must be
    // declared before the window: makeWindow() sets it, and a later nullptr initialiser would wipe
    // that out.
    FakePlayer* player = nullptr;
    std::unique_ptr<MainWindow> window;
    WindowControls controls;

private:
    std::unique_ptr<MainWindow> makeWindow(MediaModuleLoader& media) {
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        auto made = std::make_unique<MainWindow>(document, std::move(fake), dialogs, media);
        made->keepAnalysisResultsIn(cacheFolderFromEnvironment());
        return made;
    }
};

// An entry that belongs to no document yet, with its times given in seconds: makeEntry(1.5, 2)
// starts at 00:00:01:500 and finishes at 00:00:02:000. Both lines of text are empty unless given.
inline SubtitleEntry makeEntry(double start, double finish, const char* text = "",
                               const char* text2 = "") {
    SubtitleEntry e;
    e.setTimes(digitsFromSeconds(start), digitsFromSeconds(finish));
    e.firstLine = text;
    e.secondLine = text2;
    return e;
}

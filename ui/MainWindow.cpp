/*
 * Builds the subtitle editor's main window from two tables, one of controls and one of menu items,
 * and carries out their commands. A button click, its key or a menu item ends in runCommand, which
 * runs the command under a guard and, for a command with a step name, records its change of the
 * list for Undo. Commands pass the texts of the four edits to the document, tell the user of a
 * refusal, and then have the entry table show the list again. Grid row 0 is the header, so the
 * entry at index i stands in row i + 1, and code that crosses between table and document adds or
 * subtracts one. The player, caption watcher, timeline and recovery keeper are built around the
 * same document and are tied together in the constructor, whose order matters.
 */
#include "ui/MainWindow.h"

#include "analysis/AnalysisCache.h"
#include "core/Export.h"
#include "core/Messages.h"
#include "core/SafeSave.h"
#include "formats/SubtitleImport.h"
#include "playback/AccessibleDisplay.h"
#include "playback/CaptionWatcher.h"
#include "ui/DisplayText.h"
#include "ui/EditHistory.h"
#include "ui/EnterKey.h"
#include "ui/EntryTable.h"
#include "ui/Fonts.h"
#include "ui/RecoveryKeeper.h"
#include "ui/ShiftDialog.h"
#include "ui/TimelineView.h"
#include "ui/TimingCheckWindow.h"
#include "ui/UndoKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The size of the area below the menu bar; the constructor adds the bar's own height. The width
// ends where the Finish Time button ends: 536 + 75 = 611.
constexpr int kClientWidth = 611;
constexpr int kClientHeight = 541;

// Picks the branch of buildControls that makes the control, and with it which of the optional
// members of a Control row must be set.
enum class Kind { Picture, Button, Edit, Table, CaptionStrip };

// Keys that type nothing work from inside a text field too; Delete deletes a character there.
enum class KeyScope { Window, TableOnly };

// Typed text goes to the document as UTF-8, which turns the lines into the list's character set;
// only digits of a time field make it into the list.
std::string utf8(const QString& typed) {
    return typed.toUtf8().toStdString();
}

QString shownTime(const TimeDigits& digits) {
    return QString::fromStdString(timeText(digits));
}

// Numbers the user reads and types follow the locale's decimal separator; the C library's
// numeric locale stays "C" for libmpv.
QLocale userLocale() {
    // Group separators are left out when writing and refused when reading. In an English locale
    // 1234.5 is written as "1234.5", and a typed "1,234.5" does not count as a number.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

// One row per control of the window, in the order they are made: later ones lie over earlier
// ones, so the caption strips come after the player.
struct MainWindow::Control {
    // Becomes the widget's object name, by which findChild can reach it.
    const char* name;
    Kind kind;
    QRect place;
    // The control's place in the tab order, counted from 0; none when negative.
    int tab = -1;
    const char* caption = "";
    // For screen readers, where the window shows no label that says what the control is.
    const char* accessibleName = nullptr;
    // A key clicks its button, so it runs the very command, through the same guard.
    std::array<QKeyCombination, 2> keys = {};
    // With TableOnly the key belongs to the table, so the table's row in kControls must come
    // before the row that uses it.
    KeyScope keyScope = KeyScope::Window;
    // Called without a test for null, so every Button row needs one. Lambdas without captures turn
    // into plain function pointers, which is why the window comes in as an argument.
    void (*command)(MainWindow&) = nullptr;
    // The name of the step the command's change of the list makes, for Undo and Redo.
    const char* step = nullptr;
    // A line more for the button's tooltip.
    const char* toolTipNote = nullptr;
    // The window's member that receives the new edit. buildControls writes through it unchecked,
    // so every Edit row must name one; the same holds for the strip of a CaptionStrip row.
    QLineEdit* MainWindow::*edit = nullptr;
    QLabel* MainWindow::*strip = nullptr;
};

// clang-format off
const MainWindow::Control MainWindow::kControls[] = {
    {.name = "player", .kind = Kind::Picture, .place = {96, -8, 417, 313}, .tab = 0},
    {.name = "startTimeButton", .kind = Kind::Button, .place = {8, 312, 75, 25}, .tab = 8,
     .caption = "Start Time", .keys = {Qt::Key_F5},
     .command = [](MainWindow& w) { w.takeStartTime(); }},
    {.name = "firstLineEdit", .kind = Kind::Edit, .place = {96, 344, 209, 21}, .tab = 1,
     .accessibleName = "Text", .edit = &MainWindow::m_firstLineEdit},
    {.name = "startTimeEdit", .kind = Kind::Edit, .place = {16, 344, 73, 21}, .tab = 3,
     .accessibleName = "Start time", .edit = &MainWindow::m_startTimeEdit},
    {.name = "finishTimeEdit", .kind = Kind::Edit, .place = {528, 344, 73, 21}, .tab = 4,
     .accessibleName = "Finish time", .edit = &MainWindow::m_finishTimeEdit},
    {.name = "finishTimeButton", .kind = Kind::Button, .place = {536, 312, 75, 25}, .tab = 10,
     .caption = "Finish Time", .keys = {Qt::Key_F6},
     .command = [](MainWindow& w) { w.takeFinishTime(); }},
    {.name = "entryTable", .kind = Kind::Table, .place = {32, 400, 561, 129}, .tab = 11,
     .accessibleName = "Entries"},
    {.name = "addEntryButton", .kind = Kind::Button, .place = {112, 368, 135, 25}, .tab = 5,
     .caption = "Add text to the grid",
     .keys = {Qt::ControlModifier | Qt::Key_Return, Qt::ControlModifier | Qt::Key_Enter},
     .command = [](MainWindow& w) { w.addEntry(); }, .step = "Add",
     .toolTipNote = messages::kReplaceRowHint.data()},
    {.name = "gotoPositionButton", .kind = Kind::Button, .place = {264, 312, 75, 25}, .tab = 9,
     .caption = "Goto Position", .keys = {Qt::ControlModifier | Qt::Key_G},
     .command = [](MainWindow& w) { w.gotoPosition(); }},
    {.name = "removeRowButton", .kind = Kind::Button, .place = {368, 368, 135, 25}, .tab = 7,
     .caption = "Remove the selected  row", .keys = {Qt::Key_Delete},
     .keyScope = KeyScope::TableOnly, .command = [](MainWindow& w) { w.removeSelectedRow(); },
     .step = "Remove"},
    {.name = "loadRowButton", .kind = Kind::Button, .place = {248, 368, 119, 25}, .tab = 6,
     .caption = "Load selected row", .keys = {Qt::ControlModifier | Qt::Key_L},
     .command = [](MainWindow& w) { w.loadSelectedRow(); }},
    {.name = "secondLineEdit", .kind = Kind::Edit, .place = {312, 344, 209, 21}, .tab = 2,
     .accessibleName = "Text2", .edit = &MainWindow::m_secondLineEdit},
    {.name = "back1MinButton", .kind = Kind::Button, .place = {88, 312, 49, 25}, .tab = 12,
     .caption = "- 1 min", .keys = {Qt::AltModifier | Qt::Key_Down},
     .command = [](MainWindow& w) { w.stepPosition(-60); }},
    {.name = "back10SecButton", .kind = Kind::Button, .place = {144, 312, 57, 25}, .tab = 13,
     .caption = "-10 sec", .keys = {Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Left},
     .command = [](MainWindow& w) { w.stepPosition(-10); }},
    {.name = "back1SecButton", .kind = Kind::Button, .place = {208, 312, 51, 25}, .tab = 14,
     .caption = "-1 sec", .keys = {Qt::AltModifier | Qt::Key_Left},
     .command = [](MainWindow& w) { w.stepPosition(-1); }},
    {.name = "forward1SecButton", .kind = Kind::Button, .place = {344, 312, 57, 25}, .tab = 15,
     .caption = "+1 sec", .keys = {Qt::AltModifier | Qt::Key_Right},
     .command = [](MainWindow& w) { w.stepPosition(1); }},
    {.name = "forward10SecButton", .kind = Kind::Button, .place = {408, 312, 57, 25}, .tab = 16,
     .caption = "+10 sec", .keys = {Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Right},
     .command = [](MainWindow& w) { w.stepPosition(10); }},
    {.name = "forward1MinButton", .kind = Kind::Button, .place = {472, 312, 57, 25}, .tab = 17,
     .caption = "+1 min", .keys = {Qt::AltModifier | Qt::Key_Up},
     .command = [](MainWindow& w) { w.stepPosition(60); }},
    {.name = "upperCaption", .kind = Kind::CaptionStrip, .place = {136, 192, 345, 17},
     .accessibleName = "Caption, upper line", .strip = &MainWindow::m_upperCaption},
    {.name = "lowerCaption", .kind = Kind::CaptionStrip, .place = {136, 216, 345, 17},
     .accessibleName = "Caption, lower line", .strip = &MainWindow::m_lowerCaption},
};
// clang-format on

// The menu bar: no item has a check mark or a picture, no described item has a key, and every
// item is always enabled; the commands test their own preconditions. An item without a menu
// stands on the bar itself.
struct MainWindow::MenuItem {
    // Rows of one menu must stand next to each other, because buildMenus starts a new menu
    // whenever the title differs from that of the row before. Null puts the item on the bar
    // itself.
    const char* menu;
    const char* name;
    const char* caption;
    // Null is allowed only where the menu is null too, since such an item is never connected to
    // anything.
    void (*command)(MainWindow&);
    std::array<QKeyCombination, 2> keys = {};
    bool separatorBefore = false;
    // Null runs the command without recording it. Undo and Redo have none, so they do not become
    // steps themselves.
    const char* step = nullptr;
};

// clang-format off
const MainWindow::MenuItem MainWindow::kMenuItems[] = {
    {"File", "openVideoAction", "Open video", [](MainWindow& w) { w.openVideo(); }},
    {"File", "saveSubtitleAction", "Save Subfile", [](MainWindow& w) { w.saveSubtitle(); }},
    {"File", "openSubtitleAction", "Open subfile", [](MainWindow& w) { w.openSubtitle(); }, {},
     false, "Open subfile"},
    {"File", "exitAction", "Exit", [](MainWindow& w) { w.exitProgram(); }},
    {"File", "exportAction", "Export…", [](MainWindow& w) { w.exportSubtitle(); }, {}, true},
    {"File", "importAction", "Import…", [](MainWindow& w) { w.importSubtitle(); }, {}, false,
     "Import"},
    {"File", "recoverAction", messages::kRecoverEntries.data(),
     [](MainWindow& w) { w.recoverEntries(); }, {}, false, messages::kRecoverStep.data()},
    {"Edit", "appendSubtitleAction", "Hozzáfüz", [](MainWindow& w) { w.appendSubtitle(); }, {},
     false, "Hozzáfüz"},
    {"Edit", "shiftAction", "Eltol", [](MainWindow& w) { w.shiftAllEntries(); }, {}, false,
     "Eltol"},
    {"Edit", "undoAction", messages::kUndo.data(), [](MainWindow& w) { w.undo(); }, kUndoKeys,
     true},
    {"Edit", "redoAction", messages::kRedo.data(), [](MainWindow& w) { w.redo(); }, kRedoKeys},
    {"Edit", "replaceRowAction", messages::kReplaceSelectedRow.data(),
     [](MainWindow& w) { w.replaceSelectedRow(); }, {Qt::ControlModifier | Qt::Key_R}, true,
     "Replace"},
    {"Edit", "finishAndStartNextAction", messages::kFinishAndStartNext.data(),
     [](MainWindow& w) { w.finishAndStartNext(); },
     {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Return,
      Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Enter},
     true, "Add"},
    {nullptr, "helpAction", "Help", nullptr},
    {messages::kViewMenu.data(), "timelineAction", messages::kTimeline.data(),
     [](MainWindow& w) { w.showTimeline(); }, {Qt::ControlModifier | Qt::Key_T}},
    {messages::kViewMenu.data(), "timingCheckAction", messages::kTimingCheck.data(),
     [](MainWindow& w) { w.showTimingCheck(); }},
    {messages::kViewMenu.data(), "slowerAction", messages::kSlower.data(),
     [](MainWindow& w) { w.changeSpeed(-1); },
     {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Down}, true},
    {messages::kViewMenu.data(), "fasterAction", messages::kFaster.data(),
     [](MainWindow& w) { w.changeSpeed(+1); },
     {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Up}},
    {messages::kViewMenu.data(), "normalSpeedAction", messages::kNormalSpeed.data(),
     [](MainWindow& w) { w.changeSpeed(0); }, {Qt::ControlModifier | Qt::Key_0}},
    {messages::kViewMenu.data(), "playEntryAction", messages::kPlayEntry.data(),
     [](MainWindow& w) { w.playEntry(); },
     {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_P}, true},
    {messages::kViewMenu.data(), "playBeforeStartAction", messages::kPlayBeforeStart.data(),
     [](MainWindow& w) { w.playBeforeStart(); },
     {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_B}},
    {messages::kViewMenu.data(), "playAfterFinishAction", messages::kPlayAfterFinish.data(),
     [](MainWindow& w) { w.playAfterFinish(); },
     {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_N}},
};
// clang-format on

MainWindow::MainWindow(SubtitleDocument& document, std::unique_ptr<MediaPlayer> player,
                       Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_dialogs(dialogs), m_player(std::move(player)),
      m_client(new QWidget(this)), m_picture(m_player->widget()) {
    setWindowTitle(QStringLiteral("Vantrel"));
    setCentralWidget(m_client);
    // Set before the controls are made: they inherit this font, and fitCaption and fitSample
    // measure it to decide how far to narrow it.
    m_client->setFont(sansFont(11));
    m_client->setAutoFillBackground(true);
    m_client->setBackgroundRole(QPalette::Button);

    // Comes first because the history takes a reference to the table made here. The menus in turn
    // must exist before the two actions are looked up by name, and showHistory needs both the
    // actions and the history.
    buildControls();
    m_history = new EditHistory(m_document, *m_entryTable, this);
    m_history->setObjectName(QStringLiteral("editHistory"));
    m_recovery = new RecoveryKeeper(m_document, {}, this);
    buildMenus();
    m_undoAction = findChild<QAction*>(QStringLiteral("undoAction"));
    m_redoAction = findChild<QAction*>(QStringLiteral("redoAction"));
    connect(m_history, &EditHistory::changed, this, &MainWindow::showHistory);
    showHistory();
    addPlayerKeys();

    // The header and four data rows. The view learns of new rows only in flush(), so without that
    // call there would be no row 1 to select yet.
    m_entryTable->setRowCount(EntryTable::kFixedDataRows + 1);
    m_entryTable->flush();
    m_entryTable->selectRows(1, 1);

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    move(193, 109);

    m_captionWatcher = new CaptionWatcher(*m_player, m_document, this);
    m_captionWatcher->setObjectName(QStringLiteral("captionWatcher"));
    connect(m_captionWatcher, &CaptionWatcher::captionChanged, this, &MainWindow::showCaption);

    // Hidden until "Eltol" shows it.
    m_shiftDialog = new ShiftDialog(this);
    m_shiftDialog->setObjectName(QStringLiteral("shiftDialog"));

    m_timeline = new TimelineWindow(m_document, *m_player, cacheFolder(), this);
    m_timeline->setObjectName(QStringLiteral("timelineWindow"));
    // Needs the timeline and the table, as it connects each to the other.
    connectTimeline();

    // Last, since it touches the strips, the table, the player and the caption watcher, all of
    // which must exist by now.
    runGuarded([this] { initialiseState(); });
}

// Replaces the keeper made in the constructor. The old one goes first, so two keepers never follow
// the document at once. The new one knows only the document and the folder: what the old one was
// told by matchesFile or continuesCopy is not handed on.
void MainWindow::keepRecoveryCopiesIn(const std::string& folder) {
    delete m_recovery;
    m_recovery = new RecoveryKeeper(m_document, folder, this);
}

// Brings the recovery copies up to date before the window closes. Exit comes through here as well,
// because exitProgram ends in close().
void MainWindow::closeEvent(QCloseEvent* event) {
    m_recovery->flush();
    QMainWindow::closeEvent(event);
}

MainWindow::~MainWindow() {
    // No pass may outlive the strips and the player it uses.
    delete m_captionWatcher;
    // The timeline also holds a reference to the player. Left to Qt, a child is deleted by the
    // base class destructor, which runs after the members are gone, the player among them;
    // deleting it here takes it off the list of children in time.
    delete m_timeline;
}

// The one way in for buttons and menu items. The guard lies outside the recording, so an error
// thrown by the command passes through record() before it reaches the guard.
void MainWindow::runCommand(void (*command)(MainWindow&), const char* step) {
    runGuarded([&] {
        if (step)
            m_history->record(QString::fromUtf8(step), [&] { command(*this); });
        else
            command(*this);
    });
}

// Makes the controls in table order, which is also their stacking order, and then chains the tab
// order, which is a different one. Geometry, names, keys and tooltips are set in one place for all
// kinds, after the switch.
void MainWindow::buildControls() {
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const Control& control : kControls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
        case Kind::Picture:
            widget = m_picture;
            // The player has made this widget itself, so it is taken into the client area instead
            // of created; its place is then relative to the same parent as the others.
            widget->setParent(m_client);
            break;
        case Kind::Button: {
            auto* button = new QPushButton(QString::fromUtf8(control.caption), m_client);
            button->setAutoDefault(false);
            pressWithEnter(button);
            // The lambda keeps a reference to the table row. That works because kControls is
            // static and outlives every button; a copy local to the loop would be gone by the
            // first click.
            connect(button, &QPushButton::clicked, this,
                    [this, &control] { runCommand(control.command, control.step); });
            widget = button;
            break;
        }
        case Kind::Edit:
            // Sets both the local pointer and the member the row names, such as m_startTimeEdit.
            widget = this->*control.edit = new QLineEdit(m_client);
            passUndoKeysWhenIdle(this->*control.edit);
            break;
        case Kind::Table:
            widget = m_entryTable = new EntryTable(m_client);
            m_entryTable->setDocument(&m_document);
            break;
        case Kind::CaptionStrip: {
            auto* strip = new QLabel(m_client);
            strip->setFont(sansFont(13));
            strip->setAlignment(Qt::AlignCenter);
            strip->setAutoFillBackground(true);
            // Set outright: a widget without roles of its own takes its parent's.
            strip->setBackgroundRole(QPalette::Window);
            strip->setForegroundRole(QPalette::WindowText);
            QPalette palette = strip->palette();
            palette.setColor(QPalette::Window, Qt::black);
            palette.setColor(QPalette::WindowText, Qt::white);
            strip->setPalette(palette);
            // By default a label guesses whether its text is markup, and a caption holding "<i>"
            // would lose the tag. Plain text shows the line as it stands in the entry.
            strip->setTextFormat(Qt::PlainText);
            // A fixed name, while the text that changes stays readable as the description.
            nameDisplay(strip, QString::fromUtf8(control.accessibleName));
            widget = this->*control.strip = strip;
            break;
        }
        }
        widget->setObjectName(QString::fromLatin1(control.name));
        widget->setGeometry(control.place);
        // The strips are left out because nameDisplay has already been given their name.
        if (control.accessibleName && control.kind != Kind::CaptionStrip)
            widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
        if (control.tab >= 0)
            tabOrder.emplace_back(control.tab, widget);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // Must follow setGeometry, as the room for the caption is worked out from the button's
            // width.
            fitCaption(button);
            for (const QKeyCombination key : control.keys) {
                // An array slot left empty in the table holds Key_unknown, the default of
                // QKeyCombination.
                if (key.key() == Qt::Key_unknown)
                    continue;
                const bool tableOnly = control.keyScope == KeyScope::TableOnly;
                auto* shortcut = new QShortcut(
                    QKeySequence(key), tableOnly ? static_cast<QWidget*>(m_entryTable) : this);
                // The key then works only while the table itself has the focus. With the usual
                // window-wide context Delete would remove a row while the user is correcting text
                // in an edit.
                if (tableOnly)
                    shortcut->setContext(Qt::WidgetShortcut);
                // Goes through click() and not straight to the command, so the key takes the same
                // path as the mouse: clicked, then runCommand.
                connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
            }
            // Only the first key is named, so a lone key belongs in slot 0. "Add text to the grid"
            // has Ctrl+Return and Ctrl+Enter and shows the first in brackets, written the way the
            // platform writes it.
            if (control.keys[0].key() != Qt::Key_unknown)
                button->setToolTip(QStringLiteral("%1 (%2)").arg(
                    button->text(),
                    QKeySequence(control.keys[0]).toString(QKeySequence::NativeText)));
            if (control.toolTipNote)
                button->setToolTip(button->toolTip() + QLatin1Char('\n') +
                                   QString::fromUtf8(control.toolTipNote));
        }
    }
    // Done after the loop, when both edits exist and have their final width.
    for (QLineEdit* edit : {m_startTimeEdit, m_finishTimeEdit})
        fitSample(edit, QStringLiteral("00:00:00:000"));

    // setTabOrder(a, b) puts b right after a, so the pairs must be linked in rising order: player
    // to firstLineEdit, firstLineEdit to secondLineEdit, and so on. Each number should occur once,
    // since equal ones would be ordered by pointer.
    std::sort(tabOrder.begin(), tabOrder.end());
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
}

// Walks the item table once, opening a menu when the title changes. Menus therefore appear on the
// bar in the order of their first rows, with Help between Edit and the view menu.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* menu = nullptr;
    for (const MenuItem& item : kMenuItems) {
        if (!item.menu) {
            // With nothing behind it.
            bar->addAction(QString::fromUtf8(item.caption))
                ->setObjectName(QString::fromLatin1(item.name));
            // Makes the next row open a menu of its own, even under the title used before this
            // item.
            menu = nullptr;
            continue;
        }
        // Titles are read as Latin-1 while captions are read as UTF-8, so a title must keep to
        // plain ASCII. It also gives the object name: "File" becomes "fileMenu".
        const QString title = QString::fromLatin1(item.menu);
        if (!menu || menu->title() != title) {
            menu = bar->addMenu(title);
            menu->setObjectName(title.toLower() + QStringLiteral("Menu"));
        }
        if (item.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        QList<QKeySequence> keys;
        for (const QKeyCombination key : item.keys) {
            if (key.key() != Qt::Key_unknown)
                keys << QKeySequence(key);
        }
        // Both keys trigger the action; Qt shows the first of them beside the caption.
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this,
                [this, &item] { runCommand(item.command, item.step); });
    }
}

// These keys run under the guard but past the history, because they move the video and leave the
// list alone.
void MainWindow::addPlayerKeys() {
    // The player's own operations, which have no button in this window.
    const struct {
        QKeyCombination key;
        void (MediaPlayer::*operation)();
    } keys[] = {
        {Qt::ControlModifier | Qt::Key_Space, &MediaPlayer::playPause},
        {Qt::AltModifier | Qt::Key_Comma, &MediaPlayer::frameBackStep},
        {Qt::AltModifier | Qt::Key_Period, &MediaPlayer::frameStep},
    };
    for (const auto& [key, operation] : keys) {
        // The operation is captured by value, since the array it comes from is gone when the key
        // is pressed. The raw pointer is needed because a unique_ptr has no ->* operator.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                [this, operation] { runGuarded([&] { (m_player.get()->*operation)(); }); });
    }
}

// Here timeline and table meet. The view speaks in entry indexes and the table in grid rows, so an
// index gains one on the way to the table and a row loses one on the way back.
void MainWindow::connectTimeline() {
    TimelineView* view = m_timeline->view();
    connect(view, &TimelineView::positionRequested, this,
            [this](double seconds) { runGuarded([&] { m_player->setCurrentPosition(seconds); }); });
    // Fills the two time fields only; no entry is made until the user adds one.
    connect(view, &TimelineView::spanChosen, this,
            [this](double start, double finish) { runGuarded([&] { takeSpan(start, finish); }); });
    connect(view, &TimelineView::retimeRequested, this,
            [this](int index, double start, double finish) {
                // Built like runCommand, with the guard outside and the recording inside, so a
                // retiming by mouse can be undone like a command from a button.
                runGuarded([&] {
                    m_history->record(text(messages::kRetimeStep),
                                      [&] { retimeEntry(index, start, finish); });
                });
            });
    // The selection comes back to the view by way of rowsSelected below, so the view need not mark
    // the clicked entry by itself.
    connect(view, &TimelineView::entryClicked, this,
            [this](int index) { m_entryTable->selectRows(index + 1, index + 1); });
    // The view is the context object, so the connection ends with it when the destructor deletes
    // the timeline before the table. Rows 2 to 4 arrive as indexes 1 to 3.
    connect(m_entryTable, &EntryTable::rowsSelected, view,
            [view](int top, int bottom) { view->showSelection(top - 1, bottom - 1); });
    connect(m_timeline, &TimelineWindow::snapRequested, this,
            [this](TimelineWindow::Snap snap) { runGuarded([&] { snapToShotChange(snap); }); });
    const struct {
        Qt::Key key;
        TimelineWindow::Snap snap;
    } snapKeys[] = {{Qt::Key_F7, TimelineWindow::Snap::StartToPrevious},
                    {Qt::Key_F8, TimelineWindow::Snap::StartToNext},
                    {Qt::Key_F9, TimelineWindow::Snap::FinishBeforeNext}};
    // The same three snaps the timeline window can request, for use while the main window has the
    // focus.
    for (const auto& [key, snap] : snapKeys) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                [this, snap] { runGuarded([&] { snapToShotChange(snap); }); });
    }
}

void MainWindow::initialiseState() {
    m_upperCaption->hide();
    m_lowerCaption->hide();
    // Row 0 takes texts of its own instead of an entry, and the view shows them as its column
    // headings.
    m_entryTable->setCell(0, 0, "Start Time");
    m_entryTable->setCell(1, 0, "Finish Time");
    m_entryTable->setCell(2, 0, "Text");
    m_entryTable->setCell(3, 0, "Text2");
    m_player->setVolume(100);
    m_captionWatcher->stop();
}

// Puts the caption the watcher found on the strips. Lines "A" and "B" put A on the upper strip and
// B on the lower; "A" alone goes on the lower one and hides the upper. With nothing found and both
// lines empty, both strips are hidden.
void MainWindow::showCaption(const QByteArray& firstLine, const QByteArray& secondLine,
                             bool found) {
    // The lines are bytes in the document's character set and are decoded only here. The view over
    // the bytes carries their length, so a NUL inside a line does not end it.
    const auto shown = [this](const QByteArray& line) {
        return displayText(m_document.charset(), std::string_view(line.constData(), line.size()));
    };
    // A one-line entry sits on the lower strip; the upper strip keeps its old text when hidden.
    if (found && !secondLine.isEmpty())
        m_upperCaption->show();
    m_lowerCaption->setVisible(found);
    if (!secondLine.isEmpty()) {
        m_upperCaption->setText(shown(firstLine));
        m_lowerCaption->setText(shown(secondLine));
    } else {
        m_upperCaption->hide();
        m_lowerCaption->setText(shown(firstLine));
    }
}

// Returns nothing, which lets a void command refuse and leave in one statement, as in "return
// tell(...)".
void MainWindow::tell(std::string_view message) {
    m_dialogs.showMessage(text(message));
}

bool MainWindow::ask(std::string_view question) {
    return m_dialogs.confirm(text(question));
}

// Must not throw: an exception leaving a noexcept function ends the program. Building the text and
// opening the box both lie inside the try for that reason.
void MainWindow::showError(std::string_view message) noexcept {
    try {
        // A NUL quoted from a file shows as a mark instead of cutting the message short.
        QString shown = text(message);
        shown.replace(QChar(u'\0'), QChar(0x2400));
        m_dialogs.showError(shown);
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

void MainWindow::takePosition(QLineEdit* field) {
    // Read before the field is touched, so if the player throws, the old time stays in the field.
    const double position = m_player->currentPosition();
    field->setText(shownTime(digitsFromSeconds(position)));
}

void MainWindow::takeStartTime() {
    takePosition(m_startTimeEdit);
}

void MainWindow::takeFinishTime() {
    takePosition(m_finishTimeEdit);
}

void MainWindow::stepPosition(double seconds) {
    const double position = m_player->currentPosition();
    m_player->setCurrentPosition(position + seconds);
}

void MainWindow::gotoPosition() {
    // Offered as the preset answer with up to 15 significant digits: 83.25 reads "83.25" in an
    // English locale and "83,25" in a Hungarian one, and the answer is read by the same rules.
    const double position = m_player->currentPosition();
    const QLocale locale = userLocale();
    const std::optional<QString> answer =
        m_dialogs.input(text(messages::kPositionCaption), text(messages::kPositionPrompt),
                        locale.toString(position, 'g', 15));
    // Cancel leaves the video where it is now, not where it was when the box opened.
    if (!answer || answer->isEmpty())
        return;
    bool ok = false;
    const double target = locale.toDouble(answer->trimmed(), &ok);
    // A text can parse and still give infinity or NaN, which are refused here along with texts
    // that are no number. An answer of blanks ends here too: it is not empty, but trims to
    // nothing.
    if (ok && std::isfinite(target)) {
        try {
            m_player->setCurrentPosition(target);
            return;
        } catch (const PlayerError&) {
            // told below, like a text that is not a number
        }
    }
    tell(messages::kPositionRefused);
}

// Returns whether the entry went into the list, so that finishAndStartNext knows whether to go on.
// After a refusal the message is all that happens; the fields keep their texts for correction.
bool MainWindow::addEntry() {
    switch (m_document.addEntry(utf8(m_startTimeEdit->text()), utf8(m_finishTimeEdit->text()),
                                utf8(m_firstLineEdit->text()), utf8(m_secondLineEdit->text()))) {
    case AddOutcome::Added:
        break;
    case AddOutcome::StartNotBeforeFinish:
        tell(messages::kStartNotBeforeFinish);
        return false;
    case AddOutcome::NotInCharset:
        tell(messages::kNotInCharset);
        return false;
    case AddOutcome::Overlap:
        tell(messages::kOverlap);
        return false;
    }
    // Tests the count after adding. Starting from the header and four empty rows, the first three
    // entries leave the grid at 5 rows and the fourth makes it 6.
    if (EntryTable::pastFixedRows(m_document.count()))
        m_entryTable->setRowCount(m_entryTable->rowCount() + 1);
    m_entryTable->showEntries();
    return true;
}

void MainWindow::removeSelectedRow() {
    const EntryTable::Selection selected = m_entryTable->selection();
    // A range cannot be removed in one go. The check comes before the question, so the user is not
    // asked to confirm something that will be refused.
    if (selected.top != selected.bottom)
        return tell(messages::kChooseOneRow);
    if (!ask(messages::kConfirmRemoval))
        return;
    const RemoveOutcome removed = m_document.removeEntry(selected.top - 1);
    // Rows past the last entry are left as they are by showEntries, so the row the list no longer
    // reaches must be emptied separately. With three entries, removing one leaves two, and row 2 +
    // 1 = 3 is cleared.
    m_entryTable->showEntries();
    // The row under the last entry, or the selected one when there was nothing to remove.
    m_entryTable->clearRow(removed == RemoveOutcome::ListWasEmpty ? selected.top
                                                                  : m_document.count() + 1);
    // Going from five entries to four takes a row away; going from four to three leaves the row
    // count alone.
    if (EntryTable::pastFixedRows(m_document.count()))
        m_entryTable->setRowCount(m_entryTable->rowCount() - 1);
}

void MainWindow::replaceSelectedRow() {
    const EntryTable::Selection selected = m_entryTable->selection();
    if (selected.top != selected.bottom)
        return tell(messages::kChooseOneRow);
    const int index = selected.top - 1;
    // Added stands for a successful replacement here; the other outcomes are told in the same
    // words as in addEntry.
    switch (m_document.replaceEntry(index, utf8(m_startTimeEdit->text()),
                                    utf8(m_finishTimeEdit->text()), utf8(m_firstLineEdit->text()),
                                    utf8(m_secondLineEdit->text()))) {
    case AddOutcome::Added:
        break;
    case AddOutcome::StartNotBeforeFinish:
        return tell(messages::kStartNotBeforeFinish);
    case AddOutcome::NotInCharset:
        return tell(messages::kNotInCharset);
    case AddOutcome::Overlap:
        return tell(messages::kOverlap);
    }
    // One entry takes the place of another, so the row count is left alone.
    m_entryTable->showEntries();
}

void MainWindow::recoverEntries() {
    // Written first, so that the copies show the list as it is.
    m_recovery->flush();
    const std::vector<RecoveryCopy> copies = m_recovery->copies();
    if (copies.empty())
        return tell(messages::kNoRecoveryCopies);
    const QLocale locale = userLocale();
    QList<QStringList> rows;
    // One row per copy, in the same order, because the chosen number is used directly as an index
    // into copies. The four cells must match the four headings given to chooseRecoveryCopy below.
    for (const RecoveryCopy& copy : copies) {
        rows << QStringList{
            locale.toString(QDateTime::fromSecsSinceEpoch(copy.writtenAt), QLocale::ShortFormat),
            locale.toString(copy.entries), text(copy.firstLine),
            copy.source.empty() ? text(messages::kRecoverTypedHere)
                                : QFile::decodeName(QByteArray::fromStdString(copy.source))};
    }
    const std::optional<int> chosen = m_dialogs.chooseRecoveryCopy(
        {text(messages::kRecoverWhen), text(messages::kRecoverEntryCount),
         text(messages::kRecoverFirstText), text(messages::kRecoverSource)},
        rows);
    // Covers a cancelled box and a number outside the list alike. Nothing has been changed up to
    // this point, so the list and the fields stay as they were.
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(copies.size()))
        return;
    const RecoveryCopy& copy = copies[static_cast<std::size_t>(*chosen)];
    for (QLineEdit* edit : {m_firstLineEdit, m_startTimeEdit, m_finishTimeEdit, m_secondLineEdit})
        edit->clear();
    // The list is emptied before the rows, and the rows go back to the header and four, the state
    // from which showEntriesGrowing has to start.
    m_document.startNewList();
    m_entryTable->resetRows();
    // Read in the set the list had, where the text alone leaves a choice.
    CharsetFallback fallback = m_document.charsetFallback();
    // A name that is not recognised leaves the document's usual fallback in force.
    if (const std::optional<TextCharset> charset = TextCharset::named(copy.charset))
        fallback.chosen = charset;
    m_document.readFile(m_recovery->copyFile(copy.name), fallback);
    // Told after the read, so a read that throws does not tie the keeper to this copy. The source
    // goes along, so the keeper knows which file the entries came from.
    m_recovery->continuesCopy(copy.name, copy.source);
    m_entryTable->showEntriesGrowing();
    if (m_document.lastReadSkippedLines())
        tell(messages::kLinesSkipped);
}

void MainWindow::undo() {
    m_history->undo();
}

void MainWindow::redo() {
    m_history->redo();
}

// Runs at each change of the history. The step name follows the command, as in the command's
// caption plus "Add"; with no step the command stands alone. Disabling an action also silences its
// keys.
void MainWindow::showHistory() {
    const auto caption = [](std::string_view command, const QString& step) {
        return step.isEmpty() ? text(command) : QStringLiteral("%1 %2").arg(text(command), step);
    };
    m_undoAction->setText(caption(messages::kUndo, m_history->undoName()));
    m_undoAction->setEnabled(m_history->canUndo());
    m_redoAction->setText(caption(messages::kRedo, m_history->redoName()));
    m_redoAction->setEnabled(m_history->canRedo());
}

void MainWindow::loadSelectedRow() {
    // When several rows are selected, the last one is loaded.
    const SubtitleEntry& entry = m_document.entryAt(m_entryTable->selection().bottom - 1);
    m_startTimeEdit->setText(shownTime(entry.startDigits));
    m_finishTimeEdit->setText(shownTime(entry.finishDigits));
    m_firstLineEdit->setText(displayText(m_document.charset(), entry.firstLine));
    m_secondLineEdit->setText(displayText(m_document.charset(), entry.secondLine));
    // Moved last, so the fields are already filled if the player refuses the position.
    m_player->setCurrentPosition(entry.startSeconds);
}

void MainWindow::openVideo() {
    const QString name = m_dialogs.openFileName();
    // An empty name is passed on to the player and the timeline like any other; only the caption
    // watcher is treated differently, being stopped instead of started.
    m_player->setURL(name);
    m_timeline->setVideo(name);
    if (name.isEmpty())
        m_captionWatcher->stop();
    else
        m_captionWatcher->start();
}

void MainWindow::saveSubtitle() {
    const QString name = m_dialogs.saveFileName();
    if (name.isEmpty())
        return;
    const std::string fileName = QFile::encodeName(name).toStdString();
    if (nameIsTaken(fileName) && !ask(messages::kConfirmOverwrite))
        return;
    // The keeper is told only afterwards: if saving throws, it does not take the list for one that
    // matches the file.
    m_document.save(fileName);
    m_recovery->matchesFile(fileName);
}

void MainWindow::openSubtitle() {
    for (QLineEdit* edit : {m_firstLineEdit, m_startTimeEdit, m_finishTimeEdit, m_secondLineEdit})
        edit->clear();
    // Emptied before the box opens, so cancelling leaves a new, empty list. Import works the other
    // way round and touches nothing until the file has been read.
    m_document.startNewList();
    m_entryTable->resetRows();
    const QString name = m_dialogs.openFileName();
    if (!name.isEmpty()) {
        const std::string fileName = QFile::encodeName(name).toStdString();
        m_document.readFile(fileName);
        m_recovery->matchesFile(fileName);
    }
    // Runs after a cancel too, when there are no entries to show.
    m_entryTable->showEntriesGrowing();
    if (!name.isEmpty() && m_document.lastReadSkippedLines())
        tell(messages::kLinesSkipped);
}

void MainWindow::exitProgram() {
    // Caption watching ends before the player it reads is stopped.
    m_captionWatcher->stop();
    m_player->stop();
    close();
}

void MainWindow::appendSubtitle() {
    if (!m_document.isOpened())
        return tell(messages::kOpenBeforeAppending);
    const QString name = m_dialogs.openFileName();
    if (name.isEmpty())
        return;
    // A stop at the time order is told, but the command carries on, so the table is brought in
    // line with the list in either case.
    if (m_document.appendFile(QFile::encodeName(name).toStdString()) ==
        AppendOutcome::StoppedAtTimeOrder)
        tell(messages::kTimeOrder);
    // Growing adds a row for each entry from the fifth on, so it has to start from 5 rows again.
    // With eight entries, four rows are added, which gives 9: the header and one row each.
    // Starting from an already grown table would leave surplus rows.
    m_entryTable->setRowCount(EntryTable::kFixedDataRows + 1);
    m_entryTable->showEntriesGrowing();
    if (m_document.lastReadSkippedLines())
        tell(messages::kLinesSkipped);
}

void MainWindow::exportSubtitle() {
    static const struct {
        const char* filter;
        ExportFormat format;
    } formats[] = {
        {"SubRip (*.srt)", ExportFormat::SubRip},
        {"WebVTT (*.vtt)", ExportFormat::WebVtt},
        {"Advanced SubStation (*.ass)", ExportFormat::AdvancedSubStation},
    };
    QStringList filters;
    for (const auto& format : formats)
        filters << QString::fromLatin1(format.filter);
    // Goes in as the preset filter and comes back as the one the user picked; it indexes formats,
    // which works because the filters are built from that table in order.
    int filter = 0;
    const QString name = m_dialogs.exportFileName(filters, filter);
    if (name.isEmpty())
        return;
    // The upper limit of the clamp is the last index of formats, so the two must change together
    // when a format is added.
    const ExportTarget target = exportTarget(QFile::encodeName(name).toStdString(),
                                             formats[std::clamp(filter, 0, 2)].format);
    // Asks about the name exportTarget returned, which is the one written to, and not about the
    // name from the box.
    if (nameIsTaken(target.fileName) && !ask(messages::kConfirmOverwrite))
        return;
    m_document.exportTo(target.fileName, target.format);
}

void MainWindow::importSubtitle() {
    const QString name = m_dialogs.openFileName();
    if (name.isEmpty())
        return;
    // Read first: a file that cannot be imported leaves the list and the fields as they were.
    const std::string fileName = QFile::encodeName(name).toStdString();
    ImportedSubtitles imported = importSubtitles(fileName, m_document.charsetFallback());
    for (QLineEdit* edit : {m_firstLineEdit, m_startTimeEdit, m_finishTimeEdit, m_secondLineEdit})
        edit->clear();
    // Only the entries are moved out; the report stays whole for the notice at the end.
    m_document.takeImported(std::move(imported.entries));
    m_recovery->matchesFile(fileName);
    m_entryTable->resetRows();
    m_entryTable->showEntriesGrowing();
    tell(imported.report.notice());
}

void MainWindow::shiftAllEntries() {
    if (!m_document.isOpened())
        return tell(messages::kOpenBeforeShifting);
    // Only Ok shifts: Cancel and the close box leave every entry where it was.
    const std::optional<ShiftAmount> amount = m_shiftDialog->ask();
    if (!amount)
        return;
    // shiftEntries takes no amount, so it has to be set first.
    m_document.setShiftAmount(*amount);
    m_document.shiftEntries();
    m_entryTable->setRowCount(EntryTable::kFixedDataRows + 1);
    m_entryTable->showEntriesGrowing();
}

void MainWindow::showTimeline() {
    m_timeline->showAndRaise();
}

void MainWindow::takeSpan(double start, double finish) {
    m_startTimeEdit->setText(shownTime(digitsFromSeconds(start)));
    m_finishTimeEdit->setText(shownTime(digitsFromSeconds(finish)));
}

// Moves one time field to a shot change near it. Changes must come in rising order for the binary
// searches. Where there is none on the wanted side, target stays empty and the field keeps its
// text.
void MainWindow::snapToShotChange(TimelineWindow::Snap snap) {
    using Snap = TimelineWindow::Snap;
    QLineEdit* field = snap == Snap::FinishBeforeNext ? m_finishTimeEdit : m_startTimeEdit;
    // A field that is no time is refused as "Add text to the grid" refuses it.
    const double now = secondsFromDigits(digitsFromText(utf8(field->text())));
    const std::vector<double> changes = m_timeline->shotChanges();
    // Half a millisecond, the rounding of a time text: a field on a shot change is on it.
    constexpr double slack = 0.0005;
    std::optional<double> target;
    if (snap == Snap::StartToPrevious) {
        // Finds the first change at or after the field's time and steps back one. With changes at
        // 10 and 20, a field at 20 goes to 10, while one at 20.3 goes to 20. Without the slack, a
        // time rounded to just above 20 would snap to 20 and never get past it.
        const auto after = std::lower_bound(changes.begin(), changes.end(), now - slack);
        if (after != changes.begin())
            target = *std::prev(after);
    } else if (snap == Snap::StartToNext) {
        // The slack points the other way here: from 10, or a hair below it, the next change is 20
        // and not 10 again.
        const auto next = std::upper_bound(changes.begin(), changes.end(), now + slack);
        if (next != changes.end())
            target = *next;
    } else {
        // A finish on a shot change or inside the gap before it goes back before it.
        const auto next = std::lower_bound(changes.begin(), changes.end(), now - slack);
        // At 25 frames a second a finish at 20 goes to 19.92. Repeating it finds the same change
        // and stays at 19.92. The lower bound of 0 serves a change within the first two frames.
        if (next != changes.end())
            target = std::max(0.0, *next - twoFrames());
    }
    if (target)
        field->setText(shownTime(digitsFromSeconds(*target)));
}

// Takes seconds from the timeline and turns them into time digits first, so the document compares
// the times as they will be written. A refusal is only told.
void MainWindow::retimeEntry(int index, double start, double finish) {
    switch (m_document.retimeEntry(index, digitsFromSeconds(start), digitsFromSeconds(finish))) {
    case RetimeOutcome::Retimed:
        break;
    case RetimeOutcome::StartNotBeforeFinish:
        return tell(messages::kStartNotBeforeFinish);
    case RetimeOutcome::Overlap:
        return tell(messages::kOverlap);
    }
}

double MainWindow::fieldSeconds(const QLineEdit* field) const {
    // A field that is no time raises the very error "Add text to the grid" raises for it.
    return secondsFromDigits(digitsFromTypedText(utf8(field->text())));
}

double MainWindow::twoFrames() const {
    // Until the timeline knows a frame rate, 25 is assumed, which makes the gap 0.08 seconds.
    const double rate = m_timeline->frameRate() > 0 ? m_timeline->frameRate() : 25;
    return 2 / rate;
}

// Above zero takes the next faster step, below zero the next slower one, and zero returns to
// normal speed. A speed between steps goes to its neighbour: from 1.1, up gives 1.25 and down
// gives 1.0.
void MainWindow::changeSpeed(int direction) {
    static constexpr std::array kSpeeds = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    const double now = m_player->speed();
    double next = 1;
    if (direction > 0) {
        // The small margin keeps a speed that comes back from the player slightly off its step
        // from matching that same step again.
        const auto faster = std::find_if(kSpeeds.begin(), kSpeeds.end(),
                                         [now](double step) { return step > now + 1e-9; });
        next = faster != kSpeeds.end() ? *faster : kSpeeds.back();
    } else if (direction < 0) {
        // Searched from the fast end, so the first step below the current speed is the nearest
        // one.
        const auto slower = std::find_if(kSpeeds.rbegin(), kSpeeds.rend(),
                                         [now](double step) { return step < now - 1e-9; });
        next = slower != kSpeeds.rend() ? *slower : kSpeeds.front();
    }
    if (next != now)
        m_player->setSpeed(next);
}

void MainWindow::playEntry() {
    const double start = fieldSeconds(m_startTimeEdit);
    const double finish = fieldSeconds(m_finishTimeEdit);
    // Written as a negation so that equal times are refused as well.
    if (!(start < finish))
        return tell(messages::kStartNotBeforeFinish);
    m_player->playRange(start, finish);
}

void MainWindow::playBeforeStart() {
    const double start = fieldSeconds(m_startTimeEdit);
    // The second before the start, cut off at the beginning of the video: a start at 0.4 plays
    // from 0 to 0.4.
    m_player->playRange(std::max(0.0, start - 1), start);
}

void MainWindow::playAfterFinish() {
    const double finish = fieldSeconds(m_finishTimeEdit);
    m_player->playRange(finish, finish + 1);
}

void MainWindow::finishAndStartNext() {
    takeFinishTime();
    // After a refusal the texts stay for correction, but the finish field already holds the new
    // time.
    if (!addEntry())
        return;
    // Reads the finish back from the field and not from the player, which may have moved on
    // meanwhile. A finish at 12 seconds and 25 frames a second gives 12.08 as the next start.
    const double next = fieldSeconds(m_finishTimeEdit) + twoFrames();
    m_startTimeEdit->setText(shownTime(digitsFromSeconds(next)));
    m_firstLineEdit->clear();
    m_secondLineEdit->clear();
}

void MainWindow::showTimingCheck() {
    // Made at first use and kept from then on, so the connections below are made once.
    if (!m_timingCheck) {
        m_timingCheck = new TimingCheckWindow(m_document, this);
        m_timingCheck->setObjectName(QStringLiteral("timingCheckWindow"));
        // Handed over once by hand, because the signal reports only changes that come after the
        // connection.
        m_timingCheck->setFrameRate(m_timeline->frameRate());
        connect(m_timeline, &TimelineWindow::frameRateChanged, m_timingCheck,
                &TimingCheckWindow::setFrameRate);
        connect(m_timingCheck, &TimingCheckWindow::entryChosen, this,
                [this](int index) { runGuarded([&] { goToEntry(index); }); });
    }
    m_timingCheck->showAndRaise();
}

void MainWindow::goToEntry(int index) {
    const SubtitleEntry& entry = m_document.entryAt(index);
    m_entryTable->selectRows(index + 1, index + 1);
    // The view's model does not count the header as a row, so here the entry's index is the row,
    // while selectRows just above takes the grid row, one higher.
    m_entryTable->scrollTo(m_entryTable->model()->index(index, 0));
    m_player->setCurrentPosition(entry.startSeconds);
}

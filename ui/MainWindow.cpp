/*
 * Builds the main window from a table of controls and wires its parts together through m_context,
 * the set of pointers that the commands, the menu and the timeline work on. The constructor fills
 * m_context step by step, so each part has to be made after the ones it is handed. While the video
 * plays, CaptionWatcher reports captions to showCaption(), which sets the two strips over the
 * picture. The timeline's requests reach the player, the fields, the document and the table
 * through the connections of connectTimeline(). The destructor takes the parts down by hand, users
 * before what they use.
 */
#include "ui/MainWindow.h"

#include "playback/AccessibleDisplay.h"
#include "playback/CaptionWatcher.h"
#include "ui/DisplayText.h"
#include "ui/EditHistory.h"
#include "ui/EnterKey.h"
#include "ui/EntryTable.h"
#include "ui/FindDialog.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/NoticeLine.h"
#include "ui/ShiftDialog.h"
#include "ui/Spelling.h"
#include "ui/SpellingUnderline.h"
#include "ui/SpellingWindow.h"
#include "ui/TimelineView.h"
#include "ui/TimelineWindow.h"
#include "ui/TimingCheckWindow.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandRunner.h"
#include "ui/commands/CommandWiring.h"
#include "ui/commands/RowCommands.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

// The size the control table is laid out for: the finishTime button ends at 536 + 75 = 611, and
// the table ends at 400 + 129 = 529, leaving 12 pixels below it.
constexpr int kClientWidth = 611;
constexpr int kClientHeight = 541;

// Selects the branch of buildControls() that makes or fetches the widget.
enum class Kind { Picture, Button, Edit, Table, CaptionStrip };

} // namespace

// One row per control of the window, in the order they are made: later ones lie over earlier
// ones, so the caption strips come after the player. A button shows the command of its name.
struct MainWindow::Control {
    // Becomes the widget's object name for the kinds other than Button; for a button it is the
    // name the command is looked up by.
    const char* name;
    Kind kind;
    // In pixels of m_client, as x, y, width and height. The player's {96, -8, 417, 313} starts 8
    // pixels above the edge, which cuts it there, and ends at y 305, clear of the buttons at 312.
    QRect place;
    // The control's place in the tab order, counted from 0; none when negative.
    int tab = -1;
    // For screen readers, where the window shows no label that says what the control is.
    const char* accessibleName = nullptr;
    // The getter that gives the edit. An Edit row has to set it, as buildControls() calls it
    // without a test.
    QLineEdit* (EntryFields::*field)() const = nullptr;
    // The member that receives the label made for the row. A CaptionStrip row has to set it, as
    // showCaption() reaches the strips through these members.
    QLabel* MainWindow::*strip = nullptr;
};

// clang-format off
const MainWindow::Control MainWindow::kControls[] = {
    {.name = "player", .kind = Kind::Picture, .place = {96, -8, 417, 313}, .tab = 0},
    {.name = "startTime", .kind = Kind::Button, .place = {8, 312, 75, 25}, .tab = 8},
    {.name = "firstLineEdit", .kind = Kind::Edit, .place = {96, 344, 209, 21}, .tab = 1,
     .accessibleName = "Text", .field = &EntryFields::firstLine},
    {.name = "startTimeEdit", .kind = Kind::Edit, .place = {16, 344, 73, 21}, .tab = 3,
     .accessibleName = "Start time", .field = &EntryFields::start},
    {.name = "finishTimeEdit", .kind = Kind::Edit, .place = {528, 344, 73, 21}, .tab = 4,
     .accessibleName = "Finish time", .field = &EntryFields::finish},
    {.name = "finishTime", .kind = Kind::Button, .place = {536, 312, 75, 25}, .tab = 10},
    {.name = "entryTable", .kind = Kind::Table, .place = {32, 400, 561, 129}, .tab = 11,
     .accessibleName = "Entries"},
    {.name = "addEntry", .kind = Kind::Button, .place = {112, 368, 135, 25}, .tab = 5},
    {.name = "gotoPosition", .kind = Kind::Button, .place = {264, 312, 75, 25}, .tab = 9},
    {.name = "removeRow", .kind = Kind::Button, .place = {368, 368, 135, 25}, .tab = 7},
    {.name = "loadRow", .kind = Kind::Button, .place = {248, 368, 119, 25}, .tab = 6},
    {.name = "secondLineEdit", .kind = Kind::Edit, .place = {312, 344, 209, 21}, .tab = 2,
     .accessibleName = "Text2", .field = &EntryFields::secondLine},
    {.name = "back1Min", .kind = Kind::Button, .place = {88, 312, 49, 25}, .tab = 12},
    {.name = "back10Sec", .kind = Kind::Button, .place = {144, 312, 57, 25}, .tab = 13},
    {.name = "back1Sec", .kind = Kind::Button, .place = {208, 312, 51, 25}, .tab = 14},
    {.name = "forward1Sec", .kind = Kind::Button, .place = {344, 312, 57, 25}, .tab = 15},
    {.name = "forward10Sec", .kind = Kind::Button, .place = {408, 312, 57, 25}, .tab = 16},
    {.name = "forward1Min", .kind = Kind::Button, .place = {472, 312, 57, 25}, .tab = 17},
    {.name = "upperCaption", .kind = Kind::CaptionStrip, .place = {136, 192, 345, 17},
     .accessibleName = "Caption, upper line", .strip = &MainWindow::m_upperCaption},
    {.name = "lowerCaption", .kind = Kind::CaptionStrip, .place = {136, 216, 345, 17},
     .accessibleName = "Caption, lower line", .strip = &MainWindow::m_lowerCaption},
};
// clang-format on

// Commands with keys but neither button nor menu item here.
constexpr const char* kKeysOnly[] = {
    "playPause",           "frameBackStep",      "frameStep",
    "startToPreviousShot", "startToNextShot",    "finishBeforeNextShot",
    "startToSpeechBefore", "startToSpeechAfter", "finishToSpeechEnd"};

// The initialiser of m_context dereferences m_player, so `player` must not be null and m_player
// has to stay declared ahead of m_context, because members are initialised in order of
// declaration.
MainWindow::MainWindow(SubtitleDocument& document, std::unique_ptr<MediaPlayer> player,
                       Dialogs& dialogs, MediaModuleLoader& media, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_dialogs(dialogs),
      m_player(std::move(player)), m_context{.document = document,
                                             .player = *m_player,
                                             .dialogs = dialogs,
                                             .media = media,
                                             .mainWindow = this},
      m_client(new QWidget(this)) {
    setWindowTitle(QStringLiteral("Vantrel"));
    setCentralWidget(m_client);
    m_client->setFont(sansFont(11));
    m_client->setAutoFillBackground(true);
    m_client->setBackgroundRole(QPalette::Button);

    // The fields come before buildControls(), which fetches the edits from them rather than making
    // its own.
    m_fields.emplace(m_client);
    // Points into m_fields, so emplacing that again would leave this pointer dangling.
    m_context.fields = &*m_fields;
    m_context.spelling = new Spelling(this);
    m_context.spelling->setObjectName(QStringLiteral("spelling"));
    for (QLineEdit* line : {m_fields->firstLine(), m_fields->secondLine()})
        new SpellingUnderline(*line, *m_context.spelling, m_dialogs);
    // Sets m_context.table and the two strips, which the rest of the constructor relies on.
    buildControls();
    // Made after the controls, so it lies over the player.
    m_recoveryOffer = new NoticeLine(m_client);
    m_recoveryOffer->setObjectName(QStringLiteral("recoveryOffer"));
    connect(m_recoveryOffer, &NoticeLine::clicked, this,
            [this] { runCommand(m_context, command("recover")); });
    m_context.history = new EditHistory(m_document, *m_context.table, this);
    m_context.history->setObjectName(QStringLiteral("editHistory"));
    // Needs m_recoveryOffer, since it may show the offer at once.
    keepRecoveryCopiesIn({});
    buildMenuBar(m_context, menuBar());
    connect(m_context.history, &EditHistory::changed, this,
            [this] { refreshMenuItems(m_context, menuBar()); });
    // These commands have no widget here to carry their keys, so the window itself does.
    for (const char* name : kKeysOnly)
        addKeys(m_context, command(name), this);

    // One row more than the data rows, for the headings in row 0. The first data row is therefore
    // row 1, which is the one selected below.
    m_context.table->setRowCount(EntryTable::kFixedDataRows + 1);
    m_context.table->flush();
    m_context.table->selectRows(1, 1);

    // The menu bar takes its height from the window, so it is added to leave the client area its
    // 541 pixels.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    move(193, 109);

    m_context.watcher = new CaptionWatcher(*m_player, m_document, this);
    m_context.watcher->setObjectName(QStringLiteral("captionWatcher"));
    connect(m_context.watcher, &CaptionWatcher::captionChanged, this, &MainWindow::showCaption);

    // Hidden until "Eltol" shows it.
    m_context.shiftDialog = new ShiftDialog(this);
    m_context.shiftDialog->setObjectName(QStringLiteral("shiftDialog"));

    m_context.video = new VideoFacts(media, this);
    m_context.video->setObjectName(QStringLiteral("videoFacts"));
    // Takes the player, the video facts and m_context, so it is made after them; connectTimeline()
    // in turn needs its view.
    m_context.timeline =
        new TimelineWindow(m_document, *m_player, *m_context.video, m_context, this);
    m_context.timeline->setObjectName(QStringLiteral("timelineWindow"));
    connectTimeline();

    // Comes last because it touches the strips, the table and the watcher.
    runGuarded([this] { initialiseState(); });
}

// Replaces the keeper made by the constructor, so it can be called again with another folder. In
// the constructor's own call the pointer is still null, and deleting null does nothing.
void MainWindow::keepRecoveryCopiesIn(const std::string& folder, int delayMs) {
    delete m_context.recovery;
    m_context.recovery = new RecoveryKeeper(m_document, folder, delayMs, this);
    m_context.recovery->setObjectName(QStringLiteral("recoveryKeeper"));
    if (m_context.recovery->earlierRunLeftCopies()) {
        m_recoveryOffer->showText(text(labels::kRecoveryOffer));
        placeRecoveryOffer();
    }
}

// The height comes from the size hint, so the text has to be set before this is called.
void MainWindow::placeRecoveryOffer() {
    m_recoveryOffer->setGeometry(0, 0, kClientWidth, m_recoveryOffer->sizeHint().height());
}

void MainWindow::keepAnalysisResultsIn(const std::string& folder) {
    m_context.video->keepResultsIn(folder);
}

void MainWindow::keepPersonalWordsIn(const std::string& fileName) {
    m_context.spelling->keepPersonalWordsIn(fileName);
}

// Goes through the command, so it takes the same path as running that command from elsewhere in
// the window.
void MainWindow::showTimeline() {
    runCommand(m_context, command("timeline"));
}

// The keeper is flushed before it is told that the run has ended, and both happen before the base
// class handles the event.
void MainWindow::closeEvent(QCloseEvent* event) {
    m_context.recovery->flush();
    m_context.recovery->endRun();
    QMainWindow::closeEvent(event);
}

MainWindow::~MainWindow() {
    // No pass may outlive the strips and the player it uses, and nothing that runs commands may
    // outlive what they run against.
    delete m_context.watcher;
    // The constructor does not make the timing check, find and spelling windows, so these pointers
    // may still be null here.
    delete m_context.timingCheck;
    delete m_context.find;
    delete m_context.spellingWindow;
    delete m_context.timeline;
    // After the timeline, which was handed a reference to it.
    delete m_context.video;
}

namespace {

// Puts the controls inside `widget` (the player's own buttons and slider, made before the window
// took the player in, and so at the end of its tab order) right after it, as they stand, and
// gives the last of them: the next control in the window's order follows them.
QWidget* lastInOwnTabOrder(QWidget* widget) {
    // Collected first and linked afterwards, because setTabOrder changes the very chain this loop
    // walks.
    std::vector<QWidget*> inside;
    // The focus chain is a ring, so the walk ends when it comes back to `widget`.
    for (QWidget* next = widget->nextInFocusChain(); next != widget;
         next = next->nextInFocusChain()) {
        // A child that takes focus only by click lacks the TabFocus bit and is left out.
        if (widget->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            inside.push_back(next);
    }
    // Without such children the widget itself is returned. With two, A and B, the order becomes
    // widget, A, B, and B is returned.
    QWidget* last = widget;
    for (QWidget* child : inside) {
        QWidget::setTabOrder(last, child);
        last = child;
    }
    return last;
}

} // namespace

// Makes or fetches one widget for each row of kControls, then sets what the kinds share: geometry,
// names and tab place. The tab chain is linked only after the loop, because the rows stand in
// stacking order, not tab order: startTime is the second row but has tab 8.
void MainWindow::buildControls() {
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const Control& control : kControls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
        case Kind::Picture:
            // The player brings its own widget, which is moved into the client area rather than
            // made here.
            widget = m_player->widget();
            widget->setParent(m_client);
            break;
        case Kind::Button: {
            // Hands over whatever m_context.table holds at this moment, so a row whose button
            // needs the table, such as removeRow, has to stay below the entryTable row.
            QPushButton* button = makeButton(m_context, command(control.name), m_client,
                                             {.window = this, .table = m_context.table});
            pressWithEnter(button);
            widget = button;
            break;
        }
        case Kind::Edit:
            widget = (*m_fields.*control.field)();
            // Stacked in the order of this table, as if made here.
            widget->raise();
            break;
        case Kind::Table:
            widget = m_context.table = new EntryTable(m_client);
            m_context.table->setDocument(&m_document);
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
            // Colours the two roles chosen above, which gives white text on black whatever the
            // desktop's theme.
            palette.setColor(QPalette::Window, Qt::black);
            palette.setColor(QPalette::WindowText, Qt::white);
            strip->setPalette(palette);
            strip->setTextFormat(Qt::PlainText);
            // A fixed name, while the text that changes stays readable as the description.
            nameDisplay(strip, QString::fromUtf8(control.accessibleName));
            // Stores the label in the member the row names, as well as in `widget` for the shared
            // steps below.
            widget = this->*control.strip = strip;
            break;
        }
        }
        if (control.kind != Kind::Button)
            widget->setObjectName(QString::fromLatin1(control.name));
        widget->setGeometry(control.place);
        // Caption strips already got their name from nameDisplay.
        if (control.accessibleName && control.kind != Kind::CaptionStrip)
            widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
        if (control.tab >= 0)
            tabOrder.emplace_back(control.tab, widget);
        // After setGeometry, because the caption is fitted to the button's size.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            fitCaption(button);
    }
    // The time edits are 73 pixels wide, so their font is fitted to a whole time of twelve
    // characters, whatever they hold at the moment.
    for (QLineEdit* edit : {m_fields->start(), m_fields->finish()})
        fitSample(edit, QStringLiteral("00:00:00:000"));

    // Pairs sort by tab number first. The numbers in kControls are all different, so the order
    // never falls to comparing the pointers.
    std::sort(tabOrder.begin(), tabOrder.end());
    QWidget* previous = nullptr;
    for (const auto& [tab, widget] : tabOrder) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        // The next control follows the last one inside this widget. After the player,
        // firstLineEdit thus comes behind the player's own buttons and slider, not between them.
        previous = lastInOwnTabOrder(widget);
    }
}

// Joins the timeline to the player, the fields, the document and the table. The view counts
// entries from 0 while row 0 of the table holds the headings, so entry n is row n + 1: a click on
// entry 4 selects row 5, and selecting rows 5 to 7 shows entries 4 to 6.
void MainWindow::connectTimeline() {
    TimelineView* view = m_context.timeline->view();
    EntryTable* table = m_context.table;
    connect(view, &TimelineView::positionRequested, this,
            [this](double seconds) { runGuarded([&] { m_player->setCurrentPosition(seconds); }); });
    connect(view, &TimelineView::spanChosen, this,
            [this](double start, double finish) { m_fields->showSpan(start, finish); });
    connect(view, &TimelineView::retimeRequested, this,
            [this](int index, double start, double finish) {
                // Runs as a named step, unlike the other requests here, because it changes an
                // entry's times.
                runStep(m_context, labels::kRetimeStep,
                        [&] { retimeEntry(m_context, index, start, finish); });
            });
    connect(view, &TimelineView::entryClicked, this,
            [table](int index) { table->selectRows(index + 1, index + 1); });
    // With the view as context the connection ends when the view is destroyed, so the captured
    // pointer is not used after that.
    connect(table, &EntryTable::rowsSelected, view,
            [view](int top, int bottom) { view->showSelection(top - 1, bottom - 1); });
}

void MainWindow::initialiseState() {
    m_upperCaption->hide();
    m_lowerCaption->hide();
    // The first argument is the column and the second the row, so these four fill the heading row.
    m_context.table->setCell(0, 0, "Start Time");
    m_context.table->setCell(1, 0, "Finish Time");
    m_context.table->setCell(2, 0, "Text");
    m_context.table->setCell(3, 0, "Text2");
    m_player->setVolume(100);
    m_context.watcher->stop();
}

// A two-line entry puts its first line on the upper strip and its second on the lower one. A
// one-line entry puts its only line on the lower strip and hides the upper.
void MainWindow::showCaption(const QByteArray& firstLine, const QByteArray& secondLine,
                             bool found) {
    // The lines arrive as bytes in the document's charset and are decoded only here, by the
    // charset in force at the time. The length is passed along, so a zero byte does not end the
    // text.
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

/*
 * Builds the main window of a subtitle editor and carries out its commands. Buttons, menu items
 * and shortcuts lead to handlers that run inside guard and pass data between the text fields, the
 * document, the grid and the player. The document holds the entries and the grid shows them: row 0
 * has the headings, and entry i stands in row i + 1. Handlers that change the list therefore also
 * adjust the number of rows and fill the grid again. A caption watcher reports which entry to show
 * on the two strips over the picture.
 */
#include "ui/Unit1.h"

#include "core/Messages.h"
#include "core/SafeSave.h"
#include "playback/AccessibleDisplay.h"
#include "ui/DisplayText.h"
#include "ui/Fonts.h"
#include "ui/Unit3.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include <cmath>
#include <initializer_list>
#include <optional>

namespace {

constexpr int kClientWidth = 611;
constexpr int kClientHeight = 541;

} // namespace

// The order of the steps matters. The tab order, the keys and the accessible names refer to
// widgets that must already exist, and FormCreate comes last because it stops the caption watcher
// created just before.
TForm1::TForm1(SubtitleDocument& document, std::unique_ptr<MediaPlayer> player, Dialogs& dialogs,
               QWidget* parent)
    : QMainWindow(parent), WindowsMediaPlayer1(std::move(player)), m_document(document),
      m_dialogs(dialogs), m_client(new QWidget(this)) {
    setWindowTitle(QStringLiteral("Vantrel"));
    setCentralWidget(m_client);
    // The child widgets inherit this font; the caption strips set a larger one of their own.
    m_client->setFont(sansFont(11));
    m_client->setAutoFillBackground(true);
    m_client->setBackgroundRole(QPalette::Button);

    QWidget* picture = WindowsMediaPlayer1->widget();
    picture->setParent(m_client);
    picture->setGeometry(96, -8, 417, 313);

    Button1 = addButton("Start Time", 8, 312, 75, &TForm1::Button1Click);
    Edit1 = addEdit(96, 344, 209);
    Edit2 = addEdit(16, 344, 73);
    Edit3 = addEdit(528, 344, 73);
    Button2 = addButton("Finish Time", 536, 312, 75, &TForm1::Button2Click);
    StringGrid1 = new StringGrid(m_client);
    StringGrid1->setDocument(&m_document);
    StringGrid1->setGeometry(32, 400, 561, 129);
    Button3 = addButton("Add text to the grid", 112, 368, 135, &TForm1::Button3Click);
    Button4 = addButton("Goto Position", 264, 312, 75, &TForm1::Button4Click);
    Button5 = addButton("Remove the selected  row", 368, 368, 135, &TForm1::Button5Click);
    Button6 = addButton("Load selected row", 248, 368, 119, &TForm1::Button6Click);
    Edit4 = addEdit(312, 344, 209);
    Button7 = addButton("- 1 min", 88, 312, 49, &TForm1::Button7Click);
    Button8 = addButton("-10 sec", 144, 312, 57, &TForm1::Button8Click);
    Button9 = addButton("-1 sec", 208, 312, 51, &TForm1::Button9Click);
    Button10 = addButton("+1 sec", 344, 312, 57, &TForm1::Button10Click);
    Button11 = addButton("+10 sec", 408, 312, 57, &TForm1::Button11Click);
    Button12 = addButton("+1 min", 472, 312, 57, &TForm1::Button12Click);
    // Created after the player, so they lie over its picture.
    Panel1 = addCaptionStrip(192);
    Panel2 = addCaptionStrip(216);

    for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5, Button6, Button7,
                                Button8, Button9, Button10, Button11, Button12})
        fitCaption(button);
    for (QLineEdit* edit : {Edit2, Edit3})
        fitSample(edit, QStringLiteral("00:00:00:000"));

    buildMenu();
    setTabOrder();
    addKeys();
    nameFields();

    // Five rows are the base size: one for the headings and four for entries.
    StringGrid1->setRowCount(5);
    StringGrid1->flush();
    StringGrid1->selectRows(1, 1);

    // The constants measure the area below the menu bar, so the bar's height is added to the 541.
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    move(193, 109);

    m_captionWatcher = new CaptionWatcher(*WindowsMediaPlayer1, m_document, this);
    m_captionWatcher->setObjectName(QStringLiteral("captionWatcher"));
    connect(m_captionWatcher, &CaptionWatcher::captionChanged, this, &TForm1::showCaption);

    // Hidden until "Eltol" shows it; it keeps what the user left in it from one showing to the
    // next.
    m_shiftDialog = new TForm3(this);
    m_shiftDialog->setObjectName(QStringLiteral("shiftDialog"));

    guard([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    // No pass may outlive the strips and the player it uses.
    delete m_captionWatcher;
}

// With two lines, the first goes to the upper strip and the second to the lower one. With a single
// line, the upper strip is hidden and the lower one takes that line, so a short caption stays at
// the bottom of the picture.
void TForm1::showCaption(const QByteArray& firstLine, const QByteArray& secondLine, bool found) {
    const auto shown = [this](const QByteArray& line) {
        return displayText(m_document.charset(), std::string_view(line.constData(), line.size()));
    };
    // A one-line entry sits on the lower strip; the upper strip keeps its old text when hidden.
    if (found && !secondLine.isEmpty())
        Panel1->show();
    Panel2->setVisible(found);
    if (!secondLine.isEmpty()) {
        Panel1->setText(shown(firstLine));
        Panel2->setText(shown(secondLine));
    } else {
        Panel1->hide();
        Panel2->setText(shown(firstLine));
    }
}

// Places a button and ties its click to a member function. The handler receives the button as its
// sender and runs inside guard, as the menu items do.
QPushButton* TForm1::addButton(const char* caption, int left, int top, int width,
                               void (TForm1::*handler)(QObject*)) {
    auto* button = new QPushButton(QString::fromUtf8(caption), m_client);
    button->setGeometry(left, top, width, 25);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this,
            [this, button, handler] { guard([&] { (this->*handler)(button); }); });
    return button;
}

QLineEdit* TForm1::addEdit(int left, int top, int width) {
    auto* edit = new QLineEdit(m_client);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

QLabel* TForm1::addCaptionStrip(int top) {
    auto* strip = new QLabel(m_client);
    strip->setGeometry(136, top, 345, 17);
    strip->setFont(sansFont(13));
    strip->setAlignment(Qt::AlignCenter);
    strip->setAutoFillBackground(true);
    // Set outright: a widget without roles of its own takes its parent's.
    strip->setBackgroundRole(QPalette::Window);
    strip->setForegroundRole(QPalette::WindowText);
    // The roles chosen above pick their colours from this palette, which gives white text on black
    // whatever the desktop's theme.
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(palette);
    // By default QLabel guesses the format, and a caption that contains italic tags would be
    // rendered as rich text instead of shown as it is.
    strip->setTextFormat(Qt::PlainText);
    return strip;
}

// Must run before the constructor sizes the window, because the size includes the height of the
// bar filled here.
void TForm1::buildMenu() {
    MainMenu1 = menuBar();
    const auto item = [this](QMenu* menu, const char* caption, void (TForm1::*handler)(QObject*)) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this,
                [this, action, handler] { guard([&] { (this->*handler)(action); }); });
        return action;
    };
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    Openvidoe1 = item(File1, "Open video", &TForm1::Openvidoe1Click);
    SaveSubfile1 = item(File1, "Save Subfile", &TForm1::SaveSubfile1Click);
    Opensubfile1 = item(File1, "Open subfile", &TForm1::Opensubfile1Click);
    Exit1 = item(File1, "Exit", &TForm1::Exit1Click);
    Edit5 = MainMenu1->addMenu(QStringLiteral("Edit"));
    Hozzfz1 = item(Edit5, "Hozzáfüz", &TForm1::Hozzfz1Click);
    Eltol1 = item(Edit5, "Eltol", &TForm1::Eltol1Click);
    // An item of the bar itself, with nothing behind it.
    Help1 = MainMenu1->addAction(QStringLiteral("Help"));
}

void TForm1::setTabOrder() {
    QWidget* const order[] = {WindowsMediaPlayer1->widget(),
                              Edit1,
                              Edit4,
                              Edit2,
                              Edit3,
                              Button3,
                              Button6,
                              Button5,
                              Button1,
                              Button4,
                              Button2,
                              StringGrid1,
                              Button7,
                              Button8,
                              Button9,
                              Button10,
                              Button11,
                              Button12};
    // Each call puts the second widget right after the first, so the pairs have to run from front
    // to back: 18 widgets make 17 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::addKeys() {
    // A key clicks its button, so it runs the very handler, through the same guard. None of the
    // keys types a character, so they work from inside a text field too.
    const auto keys = [this](QPushButton* button,
                             std::initializer_list<QKeyCombination> combinations,
                             QWidget* owner = nullptr) {
        for (const QKeyCombination combination : combinations) {
            // Without an owner the shortcut belongs to the window and works wherever the focus is
            // inside it. With an owner it is narrowed to the time that widget itself has the
            // focus.
            auto* shortcut = new QShortcut(QKeySequence(combination), owner ? owner : this);
            if (owner)
                shortcut->setContext(Qt::WidgetShortcut);
            connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
        }
        // The tooltip names the first combination alone, so the one users should learn goes first
        // in the list.
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            button->text(),
            QKeySequence(*combinations.begin()).toString(QKeySequence::NativeText)));
    };
    keys(Button1, {Qt::Key_F5});
    keys(Button2, {Qt::Key_F6});
    // Qt tells the main Return key from Enter on the number pad, so both are listed.
    keys(Button3, {Qt::ControlModifier | Qt::Key_Return, Qt::ControlModifier | Qt::Key_Enter});
    keys(Button6, {Qt::ControlModifier | Qt::Key_L});
    // Only in the grid: in a text field Delete deletes a character.
    keys(Button5, {Qt::Key_Delete}, StringGrid1);
    keys(Button4, {Qt::ControlModifier | Qt::Key_G});
    keys(Button9, {Qt::AltModifier | Qt::Key_Left});
    keys(Button10, {Qt::AltModifier | Qt::Key_Right});
    keys(Button8, {Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Left});
    keys(Button11, {Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Right});
    keys(Button7, {Qt::AltModifier | Qt::Key_Down});
    keys(Button12, {Qt::AltModifier | Qt::Key_Up});

    // The player's own operations, which have no button in this window.
    const auto playerKey = [this](QKeyCombination combination, void (MediaPlayer::*operation)()) {
        // A unique_ptr has no operator for calling through a member pointer, hence the raw
        // pointer. The player is looked up when the key is pressed.
        connect(new QShortcut(QKeySequence(combination), this), &QShortcut::activated, this,
                [this, operation] { guard([&] { (WindowsMediaPlayer1.get()->*operation)(); }); });
    };
    playerKey(Qt::ControlModifier | Qt::Key_Space, &MediaPlayer::playPause);
    playerKey(Qt::AltModifier | Qt::Key_Comma, &MediaPlayer::frameBackStep);
    playerKey(Qt::AltModifier | Qt::Key_Period, &MediaPlayer::frameStep);
}

// Names for screen readers where the window shows no label.
void TForm1::nameFields() {
    Edit2->setAccessibleName(QStringLiteral("Start time"));
    Edit3->setAccessibleName(QStringLiteral("Finish time"));
    Edit1->setAccessibleName(QStringLiteral("Text"));
    Edit4->setAccessibleName(QStringLiteral("Text2"));
    StringGrid1->setAccessibleName(QStringLiteral("Entries"));
    nameDisplay(Panel1, QStringLiteral("Caption, upper line"));
    nameDisplay(Panel2, QStringLiteral("Caption, lower line"));
}

// Being noexcept, this would end the program if an exception got out, so whatever the conversion
// or the dialog throws is swallowed.
void TForm1::showError(std::string_view text) noexcept {
    try {
        // A NUL quoted from a file shows as a mark instead of cutting the message short.
        QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        shown.replace(QChar(u'\0'), QChar(0x2400));
        m_dialogs.showError(shown);
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

void TForm1::FormCreate(QObject*) {
    Panel1->hide();
    Panel2->hide();
    // The column comes first and the row second, so these calls fill the heading row from left to
    // right.
    StringGrid1->setCell(0, 0, "Start Time");
    StringGrid1->setCell(1, 0, "Finish Time");
    StringGrid1->setCell(2, 0, "Text");
    StringGrid1->setCell(3, 0, "Text2");
    WindowsMediaPlayer1->setVolume(100);
    m_captionWatcher->stop();
}

// Rewrites the row of each entry but neither adds rows nor empties those past the end. Callers
// must provide enough rows first and clear leftovers themselves, as Button5Click does.
void TForm1::FillGrid() {
    const int n = m_document.count();
    for (int i = 0; i < n; ++i)
        StringGrid1->showEntry(i + 1, i);
}

// Fills the grid and adds a row for each entry after the fourth. It counts on a grid set back to 5
// rows beforehand: with 6 entries, the ones at index 4 and 5 add a row each, which makes 7, the
// headings included. Called on a grid that has already grown, it would leave surplus rows at the
// end.
void TForm1::FillGridGrowing() {
    const int n = m_document.count();
    for (int i = 0; i < n; ++i) {
        if (i > 3)
            StringGrid1->setRowCount(StringGrid1->rowCount() + 1);
        StringGrid1->showEntry(i + 1, i);
    }
}

namespace {

QString shownTime(const TimeDigits& digits) {
    return QString::fromUtf8(timeText(digits));
}

// Typed text goes to the document as UTF-8, which turns the lines into the list's character set;
// only digits of a time field make it into the list.
std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString shown(std::string_view message) {
    return QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
}

// Numbers the user reads and types follow the locale's decimal separator; the C library's
// numeric locale stays "C" for libmpv.
QLocale userLocale() {
    // Group separators are neither written nor accepted. In an English locale 1234.5 is offered
    // without a comma, and a typed 1,234 is refused instead of being read as 1234.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

// Writes the current position into a time field as text. The list is not touched until the user
// adds the entry.
void TForm1::capturePosition(QLineEdit* field) {
    const double position = WindowsMediaPlayer1->currentPosition();
    field->setText(shownTime(digitsFromSeconds(position)));
}

// Moves relative to where the video is at this moment. The sum is handed to the player as it is:
// at 90 seconds a step of -60 asks for 30, and at 4 seconds a step of -10 asks for -6.
void TForm1::stepPosition(double seconds) {
    const double position = WindowsMediaPlayer1->currentPosition();
    WindowsMediaPlayer1->setCurrentPosition(position + seconds);
}

void TForm1::Button1Click(QObject*) {
    capturePosition(Edit2);
}

void TForm1::Button2Click(QObject*) {
    capturePosition(Edit3);
}

// The document judges the typed entry. A refusal is explained and returns before the grid is
// changed. The fields keep their text in either case, so a refused entry can be corrected and
// added again.
void TForm1::Button3Click(QObject*) {
    switch (m_document.addEntry(utf8(Edit2->text()), utf8(Edit3->text()), utf8(Edit1->text()),
                                utf8(Edit4->text()))) {
    case AddOutcome::Added:
        break;
    case AddOutcome::StartNotBeforeFinish:
        return m_dialogs.showMessage(shown(messages::kStartNotBeforeFinish));
    case AddOutcome::NotInCharset:
        return m_dialogs.showMessage(shown(messages::kNotInCharset));
    case AddOutcome::Overlap:
        return m_dialogs.showMessage(shown(messages::kOverlap));
    }
    // FillGrid adds no rows, so the new one has to be there first. The count already includes the
    // new entry: a fifth entry in a grid of 5 rows takes it to 6, one for the headings and five
    // for entries.
    if (m_document.count() > 3)
        StringGrid1->setRowCount(StringGrid1->rowCount() + 1);
    FillGrid();
}

void TForm1::Button4Click(QObject*) {
    const double position = WindowsMediaPlayer1->currentPosition();
    const QLocale locale = userLocale();
    // The same locale writes the offered position and reads the answer, so the text can be
    // confirmed unchanged. The g format with 15 digits keeps the fraction without padding: 83.25
    // appears as 83.25.
    const std::optional<QString> answer =
        m_dialogs.input(shown(messages::kPositionCaption), shown(messages::kPositionPrompt),
                        locale.toString(position, 'g', 15));
    // Cancel leaves the video where it is now, not where it was when the box opened.
    if (!answer || answer->isEmpty())
        return;
    bool ok = false;
    const double target = locale.toDouble(answer->trimmed(), &ok);
    // The parser can accept words such as inf and nan as numbers, so a successful conversion alone
    // does not prove a usable position.
    if (ok && std::isfinite(target)) {
        // Just a PlayerError is turned into the message below; anything else thrown goes on to the
        // guard around the handler.
        try {
            WindowsMediaPlayer1->setCurrentPosition(target);
            return;
        } catch (const PlayerError&) {
            // told below, like a text that is not a number
        }
    }
    m_dialogs.showMessage(shown(messages::kPositionRefused));
}

// Removes a single entry after a confirmation. A selection of several rows is turned down before
// the question is asked.
void TForm1::Button5Click(QObject*) {
    const StringGrid::Selection selected = StringGrid1->selection();
    if (selected.top != selected.bottom) {
        m_dialogs.showMessage(shown(messages::kChooseOneRow));
        return;
    }
    if (!m_dialogs.confirm(shown(messages::kConfirmRemoval)))
        return;
    // Row 1 shows entry 0, hence the subtraction.
    const RemoveOutcome removed = m_document.removeEntry(selected.top - 1);
    FillGrid();
    // After the refill, the row past the last entry still shows what stood there before the others
    // moved up. When one of 5 entries goes, 4 remain and row 5 is emptied. With an empty list
    // nothing moved, so the selected row is emptied instead.
    const int emptied =
        removed == RemoveOutcome::ListWasEmpty ? selected.top : m_document.count() + 1;
    for (int column = 0; column < GridModel::kColumns; ++column)
        StringGrid1->setCell(column, emptied, {});
    // The count is the one after the removal. Going from 5 entries to 4 drops the last row, which
    // has just been emptied; with 3 or fewer left the number of rows stays as it is.
    if (m_document.count() > 3)
        StringGrid1->setRowCount(StringGrid1->rowCount() - 1);
}

// Copies an entry into the fields and moves the video to its start. The entry itself stays in the
// list. When several rows are selected, the lowest one counts.
void TForm1::Button6Click(QObject*) {
    const SubtitleEntry& entry = m_document.entryAt(StringGrid1->selection().bottom - 1);
    Edit2->setText(shownTime(entry.startDigits));
    Edit3->setText(shownTime(entry.finishDigits));
    Edit1->setText(displayText(m_document.charset(), entry.firstLine));
    Edit4->setText(displayText(m_document.charset(), entry.secondLine));
    WindowsMediaPlayer1->setCurrentPosition(entry.startSeconds);
}

void TForm1::Button7Click(QObject*) {
    stepPosition(-60);
}

void TForm1::Button8Click(QObject*) {
    stepPosition(-10);
}

void TForm1::Button9Click(QObject*) {
    stepPosition(-1);
}

void TForm1::Button10Click(QObject*) {
    stepPosition(1);
}

void TForm1::Button11Click(QObject*) {
    stepPosition(10);
}

void TForm1::Button12Click(QObject*) {
    stepPosition(60);
}

// The player gets its new source before the watcher starts, so the watcher follows the new video
// from the beginning. An empty name is passed on too, and the watcher is then stopped.
void TForm1::Openvidoe1Click(QObject*) {
    const QString name = m_dialogs.openFileName();
    WindowsMediaPlayer1->setURL(name);
    if (name.isEmpty())
        m_captionWatcher->stop();
    else
        m_captionWatcher->start();
}

void TForm1::SaveSubfile1Click(QObject*) {
    const QString name = m_dialogs.saveFileName();
    if (name.isEmpty())
        return;
    // The document takes a plain byte string, so the name is converted to the encoding Qt uses for
    // file names.
    const std::string fileName = QFile::encodeName(name).toStdString();
    // The question appears just when the name is taken. Answering no ends the command without
    // returning to the file dialog.
    if (nameIsTaken(fileName) && !m_dialogs.confirm(shown(messages::kConfirmOverwrite)))
        return;
    m_document.save(fileName);
}

// The fields and the grid are emptied and a new list is begun before the file dialog opens, so
// choosing no file does not bring the former contents back.
void TForm1::Opensubfile1Click(QObject*) {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4})
        edit->clear();
    m_document.startNewList();
    // Sets the base size that FillGridGrowing starts from. The four remaining entry rows are
    // cleared by hand, because a shorter list would not overwrite them.
    StringGrid1->setRowCount(5);
    for (int row = 1; row <= 4; ++row)
        for (int column = 0; column < GridModel::kColumns; ++column)
            StringGrid1->setCell(column, row, {});
    const QString name = m_dialogs.openFileName();
    if (!name.isEmpty())
        m_document.readFile(QFile::encodeName(name).toStdString());
    FillGridGrowing();
    // Asked just when this call has read a file, so a cancelled dialog brings up no message about
    // skipped lines.
    if (!name.isEmpty() && m_document.lastReadSkippedLines())
        m_dialogs.showMessage(shown(messages::kLinesSkipped));
}

// The watcher is stopped before the player it observes, and the window closes last.
void TForm1::Exit1Click(QObject*) {
    m_captionWatcher->stop();
    WindowsMediaPlayer1->stop();
    close();
}

// Adds the entries of another file to the open list. A stop over the time order is reported but
// does not end the handler, so the grid is still refilled from whatever the list then holds.
void TForm1::Hozzfz1Click(QObject*) {
    if (!m_document.isOpened()) {
        m_dialogs.showMessage(shown(messages::kOpenBeforeAppending));
        return;
    }
    const QString name = m_dialogs.openFileName();
    if (name.isEmpty())
        return;
    if (m_document.appendFile(QFile::encodeName(name).toStdString()) ==
        AppendOutcome::StoppedAtTimeOrder)
        m_dialogs.showMessage(shown(messages::kTimeOrder));
    // FillGridGrowing adds rows as if starting from 5, so the size is set back first. The lasting
    // rows are not cleared, as appending leaves no fewer entries to write over them.
    StringGrid1->setRowCount(5);
    FillGridGrowing();
    if (m_document.lastReadSkippedLines())
        m_dialogs.showMessage(shown(messages::kLinesSkipped));
}

void TForm1::Eltol1Click(QObject*) {
    if (!m_document.isOpened()) {
        m_dialogs.showMessage(shown(messages::kOpenBeforeShifting));
        return;
    }
    // Only Ok shifts: Cancel and the close box leave every entry where it was.
    const std::optional<ShiftAmount> amount = m_shiftDialog->ask();
    if (!amount)
        return;
    // shiftEntries takes no argument, so the amount has to be stored in the document before the
    // call.
    m_document.setShiftAmount(*amount);
    m_document.shiftEntries();
    // The times shown in the grid are stale after the shift, so it is rebuilt from the base size,
    // as after appending.
    StringGrid1->setRowCount(5);
    FillGridGrowing();
}

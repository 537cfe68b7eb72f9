/*
 * Checks the main window as it is built and as it reacts, with fakes standing in for the player
 * and the dialogs. Most tests build a fresh TestWindow and reach its parts through w.controls, so
 * no test leans on another's state; errors and dialogs are read back from the fake's log. The grid
 * has two sides: setCell(), cell() and rowCount() take column before row and count the header as
 * row 0, while the model takes row before column, has no header row and catches up on flush(). So
 * table row 10 is model row 9, and the model has one row fewer than rowCount().
 */
#include "tests/ui/TestWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <stdexcept>

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data only
// supplies rows to the slot without that ending, which then runs once per row.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void components_data();
    void components();
    void clientAreaAndPlacement();
    void tabOrder();
    void menus();
    void grid();
    void gridCellsBeyondRowCount();
    void initialState();
    void initialStateReportsPlayerFailure();
    void fill_data();
    void fill();
    void fillShorterAfterLonger();
    void formerEntriesLastWhileShown();
    void errorsShowInTheErrorBoxAndTheWindowGoesOn();
};

void WindowTest::components_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    // The name serves twice: as the row's tag, so a failure tells which component is off, and as
    // the name that components() looks up in the window.
    const auto row = [](const char* name, QRect geometry, const char* caption) {
        QTest::newRow(name) << QString(name) << geometry << QString::fromUtf8(caption);
    };
    // The negative y puts the top 8 pixels above the central widget, where they are clipped. Of
    // the height of 313, 305 stay visible, ending 7 pixels above the buttons at 312.
    row("player", {96, -8, 417, 313}, "");
    row("startTimeButton", {8, 312, 75, 25}, "Start Time");
    row("firstLineEdit", {96, 344, 209, 21}, "");
    row("startTimeEdit", {16, 344, 73, 21}, "");
    row("finishTimeEdit", {528, 344, 73, 21}, "");
    row("finishTimeButton", {536, 312, 75, 25}, "Finish Time");
    row("entryTable", {32, 400, 561, 129}, "");
    row("addEntryButton", {112, 368, 135, 25}, "Add text to the grid");
    row("gotoPositionButton", {264, 312, 75, 25}, "Goto Position");
    // The two spaces before "row" belong to the caption. The comparison is exact, so both must
    // stay.
    row("removeRowButton", {368, 368, 135, 25}, "Remove the selected  row");
    row("loadRowButton", {248, 368, 119, 25}, "Load selected row");
    row("secondLineEdit", {312, 344, 209, 21}, "");
    row("back1MinButton", {88, 312, 49, 25}, "- 1 min");
    row("back10SecButton", {144, 312, 57, 25}, "-10 sec");
    row("back1SecButton", {208, 312, 51, 25}, "-1 sec");
    row("forward1SecButton", {344, 312, 57, 25}, "+1 sec");
    row("forward10SecButton", {408, 312, 57, 25}, "+10 sec");
    row("forward1MinButton", {472, 312, 57, 25}, "+1 min");
    // Both strips lie inside the player's rectangle, so they must be stacked above it to be seen.
    row("upperCaption", {136, 192, 345, 17}, "");
    row("lowerCaption", {136, 216, 345, 17}, "");
}

namespace {

// Tries each type that carries a text. Anything else, such as the player or the grid, gives a null
// QString, which compares equal to the empty caption in its row.
QString captionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return {};
}

} // namespace

void WindowTest::components() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    TestWindow w;
    QWidget* widget = find(*w.window, qPrintable(name));
    // geometry() is relative to the parent, so the parent is checked first; the same numbers under
    // another widget would mean another place.
    QCOMPARE(widget->parentWidget(), w.window->centralWidget());
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(captionOf(widget), caption);
}

void WindowTest::clientAreaAndPlacement() {
    TestWindow w;
    MainWindow& form = *w.window;
    WindowControls& f = w.controls;
    form.show();
    // Position and size are settled only once the window system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("Vantrel"));
    QCOMPARE(form.centralWidget()->size(), QSize(611, 541));
    QCOMPARE(form.pos(), QPoint(193, 109));
    QCOMPARE(form.centralWidget()->font().pixelSize(), 11);
    QCOMPARE(f.upperCaption->font().pixelSize(), 13);
    QCOMPARE(f.lowerCaption->alignment(), Qt::AlignCenter);

    // The strips draw black with white text, as the user sees them.
    f.lowerCaption->setText("Hello there");
    // The strips start hidden, and grab() leaves out hidden children.
    f.lowerCaption->show();
    const QImage strip = form.grab().toImage().copy(
        f.lowerCaption->geometry().translated(form.centralWidget()->mapTo(&form, QPoint(0, 0))));
    // The image is cut out in window coordinates, hence the shift by the central widget's offset
    // above. Pixel (2, 2) is near the corner, clear of the centred text, so it shows the
    // background.
    QCOMPARE(QColor(strip.pixel(2, 2)), QColor(Qt::black));
    // Counts bright pixels instead of comparing an image, since glyph shapes and smoothing differ
    // between fonts. Each true comparison adds 1.
    int white = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            white += qGray(strip.pixel(x, y)) > 200;
    QVERIFY(white > 20);

    // Resizing moves and stretches nothing.
    const QRect grid = f.entryTable->geometry();
    form.resize(900, 800);
    // Whatever the resize would lay out again is done by now.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.entryTable->geometry(), grid);
    QCOMPARE(f.finishTimeButton->geometry(), QRect(536, 312, 75, 25));
}

void WindowTest::tabOrder() {
    TestWindow w;
    WindowControls& f = w.controls;
    // The 17 components that take part in tabbing: those of components_data() without the player
    // and the two strips. The order is not the one on screen: the edits come first, and the grid
    // stands between the buttons.
    const QList<QWidget*> expected = {
        f.firstLineEdit,      f.secondLineEdit,   f.startTimeEdit,     f.finishTimeEdit,
        f.addEntryButton,     f.loadRowButton,    f.removeRowButton,   f.startTimeButton,
        f.gotoPositionButton, f.finishTimeButton, f.entryTable,        f.back1MinButton,
        f.back10SecButton,    f.back1SecButton,   f.forward1SecButton, f.forward10SecButton,
        f.forward1MinButton};
    // Walk the focus chain from the first edit, keeping only the window's own components.
    QList<QWidget*> seen;
    QWidget* widget = f.firstLineEdit;
    // The focus chain is a ring that also holds helpers such as viewports and headers, so other
    // widgets are skipped. The body runs before the test because the walk starts on the widget
    // that also ends it; a component missing from the chain ends the walk after one round with a
    // shorter list.
    do {
        if (expected.contains(widget) && !seen.contains(widget))
            seen << widget;
        widget = widget->nextInFocusChain();
    } while (widget != f.firstLineEdit && seen.size() < expected.size());
    QCOMPARE(seen, expected);
    QCOMPARE(f.upperCaption->focusPolicy(), Qt::NoFocus);
}

void WindowTest::menus() {
    TestWindow w;
    WindowControls& f = w.controls;
    QStringList bar;
    for (QAction* action : f.menuBar->actions())
        bar << action->text();
    // The described menus first; what was added comes after them.
    QCOMPARE(bar.mid(0, 3), QStringList({"File", "Edit", "Help"}));
    // A menu appears in the bar as its menuAction(), so comparing actions proves that these very
    // menus stand there, not just ones with the same caption.
    QCOMPARE(f.fileMenu->menuAction(), f.menuBar->actions().at(0));
    QCOMPARE(f.editMenu->menuAction(), f.menuBar->actions().at(1));
    QCOMPARE(f.helpAction, f.menuBar->actions().at(2));
    QVERIFY(!f.helpAction->menu());

    const QList<QAction*> file = {f.openVideoAction, f.saveSubtitleAction, f.openSubtitleAction,
                                  f.exitAction};
    const QList<QAction*> edit = {f.appendSubtitleAction, f.shiftAction};
    // The described items first, as described; what was added comes after them.
    QCOMPARE(f.fileMenu->actions().mid(0, file.size()), file);
    QCOMPARE(f.editMenu->actions().mid(0, edit.size()), edit);
    QStringList captions;
    for (QAction* action : file + edit) {
        captions << action->text();
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions, QStringList({"Open video", "Save Subfile", "Open subfile", "Exit",
                                    QString::fromUtf8("Hozzáfüz"), "Eltol"}));
    f.helpAction->trigger(); // does nothing, and nothing is shown
    QVERIFY(w.dialogs.log.isEmpty());
}

void WindowTest::grid() {
    TestWindow w;
    EntryTable& grid = *w.controls.entryTable;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));

    // Five rows with the header, so the model shows four.
    QCOMPARE(grid.rowCount(), 5);
    QCOMPARE(grid.model()->columnCount(), 4);
    // Each section holds its cell and one grid line: 71, 75, 208, 199 and rows of 24.
    const int widths[] = {72, 76, 209, 200};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(grid.horizontalHeader()->sectionSize(c), widths[c]);
    QCOMPARE(grid.horizontalHeader()->height(), 25);
    QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 25);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!grid.horizontalHeader()->sectionsMovable());
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::ContiguousSelection);

    // A whole time text fits its column, whatever the system font.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const QFont timeFont = grid.model()->index(0, 1).data(Qt::FontRole).value<QFont>();
    // A cell's text loses the margin on both sides. With a margin of 3, for example, 71 - 2 * 3
    // leaves 65 pixels for the time.
    QVERIFY(QFontMetrics(timeFont).horizontalAdvance("00:00:00:000") <= 71 - 2 * margin);

    // Five rows fill the inner area exactly: no scroll bar; a sixth brings one.
    QCOMPARE(grid.contentsRect().size(), QSize(557, 125));
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    grid.setRowCount(6);
    // The bar need not appear within setRowCount(), so this waits with the event loop running.
    QTRY_VERIFY(grid.verticalScrollBar()->isVisible());

    // Row 1 counts as selected until the user selects; a range reads as top and bottom.
    QCOMPARE(grid.selection().top, 1);
    QCOMPARE(grid.selection().bottom, 1);
    grid.selectRows(2, 4);
    QCOMPARE(grid.selection().top, 2);
    QCOMPARE(grid.selection().bottom, 4);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport. Model row 2
    // is table row 3, and a plain click replaces the range 2 to 4.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(2, 1)).center());
    QCOMPARE(grid.selection().top, 3);
    QCOMPARE(grid.selection().bottom, 3);
}

void WindowTest::gridCellsBeyondRowCount() {
    EntryTable grid;
    grid.setRowCount(3);
    grid.setCell(2, 10, "far");
    // Column 9 does not exist: the write is ignored, without an exception and without a change to
    // the row count.
    grid.setCell(9, 1, "no such column");
    QCOMPARE(grid.rowCount(), 3);
    // cell() reads a text beyond the row count at once; only the model has to wait for the rows.
    QCOMPARE(grid.cell(2, 10), QString("far"));
    grid.flush();
    QCOMPARE(grid.model()->rowCount(), 2);
    // A text written beyond the row count shows once the rows reach it.
    grid.setRowCount(11);
    grid.flush();
    QCOMPARE(grid.model()->index(9, 2).data().toString(), QString("far"));
    // This drops table row 10 with its text "far"; the check of model index (9, 2) further down
    // relies on it.
    grid.setRowCount(2);
    grid.flush();
    QCOMPARE(grid.model()->rowCount(), 1);
    // Rows dropped by a lower count come back empty; a text written beyond the count afterwards
    // shows when the rows reach it.
    grid.setCell(0, 1, "kept");
    grid.setCell(1, 12, "later");
    // 13 rows are numbered 0 to 12, just enough to reach the text in row 12, which is model row
    // 11.
    grid.setRowCount(13);
    grid.flush();
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QString("kept"));
    QCOMPARE(grid.model()->index(9, 2).data().toString(), QString());
    QCOMPARE(grid.model()->index(11, 1).data().toString(), QString("later"));
}

void WindowTest::initialState() {
    TestWindow w;
    WindowControls& f = w.controls;
    // The window is not shown here, so isVisible() would be false for any child. isHidden() tells
    // whether the strip itself was hidden.
    QVERIFY(f.upperCaption->isHidden());
    QVERIFY(f.lowerCaption->isHidden());
    QCOMPARE(f.entryTable->cell(0, 0), QString("Start Time"));
    QCOMPARE(f.entryTable->cell(1, 0), QString("Finish Time"));
    QCOMPARE(f.entryTable->cell(2, 0), QString("Text"));
    QCOMPARE(f.entryTable->cell(3, 0), QString("Text2"));
    // The captions in row 0 reach the model as header data, and only after a flush.
    f.entryTable->flush();
    QCOMPARE(f.entryTable->model()->headerData(1, Qt::Horizontal).toString(),
             QString("Finish Time"));
    QCOMPARE(w.document.count(), 0);
    QCOMPARE(w.player->volume, 100);
    QVERIFY(!w.controls.captionWatcher->isWatching());
    QVERIFY(!w.document.isOpened());
    // No pass object exists until watching first begins.
    QVERIFY(!f.captionWatcher->currentPass());
    for (QLineEdit* edit : {f.firstLineEdit, f.startTimeEdit, f.finishTimeEdit, f.secondLineEdit})
        QVERIFY(edit->text().isEmpty());
    QVERIFY(w.dialogs.log.isEmpty());
}

void WindowTest::initialStateReportsPlayerFailure() {
    SubtitleDocument document;
    FakeDialogs dialogs;
    auto player = std::make_unique<FakePlayer>();
    // Set before the window is built, because its constructor already sets the volume. The player
    // is handed over with std::move, so the local pointer is empty afterwards.
    player->failing.insert(FakePlayer::Op::Volume);
    MainWindow form(document, std::move(player), dialogs, builtMediaModule());
    QCOMPARE(dialogs.log, QStringList({"error: The player refused"}));
    // The step after the failure is skipped; the window is there all the same.
    QCOMPARE(find<EntryTable>(form, "entryTable")->cell(3, 0), QString("Text2"));
}

// The expected count is the larger of 5 and entries + 1, the one being the header. Four entries
// just fit, the fifth adds the first row, and 100 need 101.
void WindowTest::fill_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rowsAfterGrowing");
    QTest::newRow("none") << 0 << 5;
    QTest::newRow("four") << 4 << 5;
    QTest::newRow("five") << 5 << 6;
    QTest::newRow("hundred") << 100 << 101;
}

void WindowTest::fill() {
    QFETCH(int, entries);
    QFETCH(int, rowsAfterGrowing);
    TestWindow w;
    WindowControls& f = w.controls;
    // Entry i runs from 2i to 2i + 1.5 seconds, so no two overlap; odd ones have a second line,
    // which shows lines landing in the wrong row.
    for (int i = 0; i < entries; ++i)
        w.document.appendEntry(makeEntry(2.0 * i, 2.0 * i + 1.5, "line", i % 2 ? "second" : ""));

    f.entryTable->setRowCount(5);
    f.entryTable->showEntries();
    QCOMPARE(f.entryTable->rowCount(), 5); // showEntries() leaves the row count alone

    f.entryTable->setRowCount(5);
    f.entryTable->showEntriesGrowing();
    QCOMPARE(f.entryTable->rowCount(), rowsAfterGrowing);
    // Entry i stands in table row i + 1, below the header.
    for (int i = 0; i < entries; ++i) {
        const SubtitleEntry& e = w.document.entryAt(i);
        QCOMPARE(f.entryTable->cell(0, i + 1), QString::fromStdString(timeText(e.startDigits)));
        QCOMPARE(f.entryTable->cell(1, i + 1), QString::fromStdString(timeText(e.finishDigits)));
        QCOMPARE(f.entryTable->cell(2, i + 1), QString("line"));
        QCOMPARE(f.entryTable->cell(3, i + 1), QString(i % 2 ? "second" : ""));
    }
    QCOMPARE(f.entryTable->cell(0, 0), QString("Start Time"));
    // With four entries or more, row entries + 1 lies outside the five rows, so there is no blank
    // row to check.
    if (entries < 4)
        QVERIFY(f.entryTable->cell(0, entries + 1).isEmpty());
    f.entryTable->flush();
    QCOMPARE(f.entryTable->model()->rowCount(), rowsAfterGrowing - 1);
}

void WindowTest::fillShorterAfterLonger() {
    TestWindow w;
    WindowControls& f = w.controls;
    for (int i = 0; i < 10; ++i)
        w.document.appendEntry(makeEntry(i, i + 0.5, "old"));
    f.entryTable->setRowCount(5);
    f.entryTable->showEntriesGrowing();
    w.document.startNewList();
    w.document.appendEntry(makeEntry(100, 101, "new", "two"));
    w.document.appendEntry(makeEntry(102, 103, "new"));
    // The ten old entries had grown the table to 11 rows. Cutting it back to five keeps the old
    // texts in rows 1 to 4.
    f.entryTable->setRowCount(5);
    f.entryTable->showEntriesGrowing();
    QCOMPARE(f.entryTable->rowCount(), 5);
    // 100 seconds are 1 minute and 40 seconds.
    QCOMPARE(f.entryTable->cell(0, 1), QString("00:01:40:000"));
    QCOMPARE(f.entryTable->cell(3, 1), QString("two"));
    QCOMPARE(f.entryTable->cell(2, 2), QString("new"));
    // Rows after the last entry keep what they showed.
    QCOMPARE(f.entryTable->cell(2, 3), QString("old"));
    // Row 4 still shows the old entry 3, which starts at 3 seconds.
    QCOMPARE(f.entryTable->cell(0, 4), QString("00:00:03:000"));
}

// Rows that show the entries of an emptied list keep those entries instead of copies, and let go
// of them once no row shows one, as "Open subfile" does at once. A list that Open replaced stays
// only for Undo.
void WindowTest::formerEntriesLastWhileShown() {
    // Holds weak pointers only, so that expired() tells whether the table or Undo still owns a
    // list. One pointer is added for each clearing, in order.
    struct Keeper : DocumentListener {
        std::vector<std::weak_ptr<const FormerEntries>> formers;
        void entriesCleared(const std::shared_ptr<const FormerEntries>& entries) override {
            formers.push_back(entries);
        }
    } keeper;
    TestWindow w;
    WindowControls& f = w.controls;
    w.document.addListener(keeper);
    for (int i = 0; i < 10; ++i)
        w.document.appendEntry(makeEntry(i, i + 0.5, "old"));
    f.entryTable->setRowCount(5);
    f.entryTable->showEntriesGrowing();

    w.document.startNewList();
    QVERIFY(!keeper.formers.at(0).expired());
    // Row 10 shows the tenth entry, which starts at 9 seconds, although the document is already
    // empty.
    QCOMPARE(f.entryTable->cell(0, 10), QString("00:00:09:000"));
    f.entryTable->setRowCount(5);
    // Rows 1 to 4 still show former entries, so the whole list must live on.
    QVERIFY(!keeper.formers.at(0).expired());
    QCOMPARE(f.entryTable->cell(2, 4), QString("old"));

    w.document.appendEntry(makeEntry(100, 101, "new"));
    // One new entry takes row 1 only; rows 2 to 4 go on showing the first list until the command
    // below empties them.
    f.entryTable->showEntriesGrowing();
    w.dialogs.openAnswers.push_back("");
    f.openSubtitleAction->trigger();
    QVERIFY(keeper.formers.at(0).expired());
    for (int r = 1; r < 5; ++r)
        QCOMPARE(f.entryTable->cell(2, r), QString());
    // The second clearing is the one made by "Open subfile". No row shows that list any more, so
    // only Undo keeps it; if it were gone, lock() would give null.
    QCOMPARE(keeper.formers.at(1).lock()->entries.at(0).firstLine, "new");
    find<QAction>(*w.window, "undoAction")->trigger();
    QCOMPARE(w.document.entryAt(0).firstLine, "new");
    w.document.removeListener(keeper);
}

void WindowTest::errorsShowInTheErrorBoxAndTheWindowGoesOn() {
    TestWindow w;
    bool after = false;
    // An exception derived from std::exception shows its what() text. One of another type, like
    // the int below, has none and shows "Unknown error".
    w.window->runGuarded([] { throw std::runtime_error("List index out of bounds (3)"); });
    w.window->runGuarded([] { throw 42; });
    // Runs after both failures, which proves that neither of them blocks later calls.
    w.window->runGuarded([&] { after = true; });
    QVERIFY(after);
    QCOMPARE(w.dialogs.log,
             QStringList({"error: List index out of bounds (3)", "error: Unknown error"}));
}

// The class has Q_OBJECT but is defined in a .cpp file, so the moc output must be included after
// it; otherwise its meta-object would be missing at link time.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"

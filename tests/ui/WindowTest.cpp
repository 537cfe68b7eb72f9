#include "tests/ui/TestWindow.h"

#include <QAction>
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
    void formCreate();
    void formCreateReportsPlayerFailure();
    void fill_data();
    void fill();
    void fillShorterAfterLonger();
    void formerEntriesLastWhileShown();
    void guardShowsErrorAndGoesOn();
};

void WindowTest::components_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    const auto row = [](const char* name, QRect geometry, const char* caption) {
        QTest::newRow(name) << QString(name) << geometry << QString::fromUtf8(caption);
    };
    row("WindowsMediaPlayer1", {96, -8, 417, 313}, "");
    row("Button1", {8, 312, 75, 25}, "Start Time");
    row("Edit1", {96, 344, 209, 21}, "");
    row("Edit2", {16, 344, 73, 21}, "");
    row("Edit3", {528, 344, 73, 21}, "");
    row("Button2", {536, 312, 75, 25}, "Finish Time");
    row("StringGrid1", {32, 400, 561, 129}, "");
    row("Button3", {112, 368, 135, 25}, "Add text to the grid");
    row("Button4", {264, 312, 75, 25}, "Goto Position");
    row("Button5", {368, 368, 135, 25}, "Remove the selected  row");
    row("Button6", {248, 368, 119, 25}, "Load selected row");
    row("Edit4", {312, 344, 209, 21}, "");
    row("Button7", {88, 312, 49, 25}, "- 1 min");
    row("Button8", {144, 312, 57, 25}, "-10 sec");
    row("Button9", {208, 312, 51, 25}, "-1 sec");
    row("Button10", {344, 312, 57, 25}, "+1 sec");
    row("Button11", {408, 312, 57, 25}, "+10 sec");
    row("Button12", {472, 312, 57, 25}, "+1 min");
    row("Panel1", {136, 192, 345, 17}, "");
    row("Panel2", {136, 216, 345, 17}, "");
}

namespace {

QWidget* component(TForm1& form, const QString& name) {
    if (name == "WindowsMediaPlayer1")
        return form.WindowsMediaPlayer1->widget();
    if (name == "StringGrid1")
        return form.StringGrid1;
    QWidget* const all[] = {form.Button1,  form.Button2,  form.Button3, form.Button4, form.Button5,
                            form.Button6,  form.Button7,  form.Button8, form.Button9, form.Button10,
                            form.Button11, form.Button12, form.Edit1,   form.Edit2,   form.Edit3,
                            form.Edit4,    form.Panel1,   form.Panel2};
    const char* const names[] = {"Button1",  "Button2",  "Button3", "Button4", "Button5",
                                 "Button6",  "Button7",  "Button8", "Button9", "Button10",
                                 "Button11", "Button12", "Edit1",   "Edit2",   "Edit3",
                                 "Edit4",    "Panel1",   "Panel2"};
    for (std::size_t i = 0; i < std::size(all); ++i)
        if (name == names[i])
            return all[i];
    return nullptr;
}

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
    QWidget* widget = component(*w.form, name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), w.form->centralWidget());
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(captionOf(widget), caption);
}

void WindowTest::clientAreaAndPlacement() {
    TestWindow w;
    TForm1& form = *w.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("Vantrel"));
    QCOMPARE(form.centralWidget()->size(), QSize(611, 541));
    QCOMPARE(form.pos(), QPoint(193, 109));
    QCOMPARE(form.centralWidget()->font().pixelSize(), 11);
    QCOMPARE(form.Panel1->font().pixelSize(), 13);
    QCOMPARE(form.Panel2->alignment(), Qt::AlignCenter);

    // The strips draw black with white text, as the user sees them.
    form.Panel2->setText("Hello there");
    form.Panel2->show();
    const QImage strip = form.grab().toImage().copy(
        form.Panel2->geometry().translated(form.centralWidget()->mapTo(&form, QPoint(0, 0))));
    QCOMPARE(QColor(strip.pixel(2, 2)), QColor(Qt::black));
    int white = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            white += qGray(strip.pixel(x, y)) > 200;
    QVERIFY(white > 20);

    // Resizing moves and stretches nothing.
    const QRect grid = form.StringGrid1->geometry();
    form.resize(900, 800);
    QTest::qWait(10);
    QCOMPARE(form.StringGrid1->geometry(), grid);
    QCOMPARE(form.Button2->geometry(), QRect(536, 312, 75, 25));
}

void WindowTest::tabOrder() {
    TestWindow w;
    TForm1& f = *w.form;
    const QList<QWidget*> expected = {f.Edit1,       f.Edit4,   f.Edit2,   f.Edit3,   f.Button3,
                                      f.Button6,     f.Button5, f.Button1, f.Button4, f.Button2,
                                      f.StringGrid1, f.Button7, f.Button8, f.Button9, f.Button10,
                                      f.Button11,    f.Button12};
    // Walk the focus chain from the first edit, keeping only the window's own components.
    QList<QWidget*> seen;
    QWidget* widget = f.Edit1;
    do {
        if (expected.contains(widget) && !seen.contains(widget))
            seen << widget;
        widget = widget->nextInFocusChain();
    } while (widget != f.Edit1 && seen.size() < expected.size());
    QCOMPARE(seen, expected);
    QCOMPARE(f.Panel1->focusPolicy(), Qt::NoFocus);
}

void WindowTest::menus() {
    TestWindow w;
    TForm1& f = *w.form;
    QStringList bar;
    for (QAction* action : f.MainMenu1->actions())
        bar << action->text();
    QCOMPARE(bar, QStringList({"File", "Edit", "Help"}));
    QCOMPARE(f.File1->menuAction(), f.MainMenu1->actions().at(0));
    QCOMPARE(f.Edit5->menuAction(), f.MainMenu1->actions().at(1));
    QCOMPARE(f.Help1, f.MainMenu1->actions().at(2));
    QVERIFY(!f.Help1->menu());

    const QList<QAction*> file = {f.Openvidoe1, f.SaveSubfile1, f.Opensubfile1, f.Exit1};
    const QList<QAction*> edit = {f.Hozzfz1, f.Eltol1};
    QCOMPARE(f.File1->actions(), file);
    QCOMPARE(f.Edit5->actions(), edit);
    QStringList captions;
    for (QAction* action : file + edit) {
        captions << action->text();
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions, QStringList({"Open video", "Save Subfile", "Open subfile", "Exit",
                                    QString::fromUtf8("Hozzáfüz"), "Eltol"}));
    f.Help1->trigger(); // does nothing, and nothing is shown
    QVERIFY(w.dialogs.log.isEmpty());
}

void WindowTest::grid() {
    TestWindow w;
    StringGrid& grid = *w.form->StringGrid1;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));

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
    QVERIFY(QFontMetrics(timeFont).horizontalAdvance("00:00:00:000") <= 71 - 2 * margin);

    // Five rows fill the inner area exactly: no scroll bar; a sixth brings one.
    QCOMPARE(grid.contentsRect().size(), QSize(557, 125));
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    grid.setRowCount(6);
    QTest::qWait(20);
    QVERIFY(grid.verticalScrollBar()->isVisible());

    // Row 1 counts as selected until the user selects; a range reads as top and bottom.
    QCOMPARE(grid.selection().top, 1);
    QCOMPARE(grid.selection().bottom, 1);
    grid.selectRows(2, 4);
    QCOMPARE(grid.selection().top, 2);
    QCOMPARE(grid.selection().bottom, 4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(2, 1)).center());
    QCOMPARE(grid.selection().top, 3);
    QCOMPARE(grid.selection().bottom, 3);
}

void WindowTest::gridCellsBeyondRowCount() {
    StringGrid grid;
    grid.setRowCount(3);
    grid.setCell(2, 10, "far");
    grid.setCell(9, 1, "no such column");
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.cell(2, 10), QString("far"));
    grid.flush();
    QCOMPARE(grid.model()->rowCount(), 2);
    // A text written beyond the row count shows once the rows reach it.
    grid.setRowCount(11);
    grid.flush();
    QCOMPARE(grid.model()->index(9, 2).data().toString(), QString("far"));
    grid.setRowCount(2);
    grid.flush();
    QCOMPARE(grid.model()->rowCount(), 1);
    // Rows dropped by a lower count come back empty; a text written beyond the count afterwards
    // shows when the rows reach it.
    grid.setCell(0, 1, "kept");
    grid.setCell(1, 12, "later");
    grid.setRowCount(13);
    grid.flush();
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QString("kept"));
    QCOMPARE(grid.model()->index(9, 2).data().toString(), QString());
    QCOMPARE(grid.model()->index(11, 1).data().toString(), QString("later"));
}

void WindowTest::formCreate() {
    TestWindow w;
    TForm1& f = *w.form;
    QVERIFY(f.Panel1->isHidden());
    QVERIFY(f.Panel2->isHidden());
    QCOMPARE(f.StringGrid1->cell(0, 0), QString("Start Time"));
    QCOMPARE(f.StringGrid1->cell(1, 0), QString("Finish Time"));
    QCOMPARE(f.StringGrid1->cell(2, 0), QString("Text"));
    QCOMPARE(f.StringGrid1->cell(3, 0), QString("Text2"));
    f.StringGrid1->flush();
    QCOMPARE(f.StringGrid1->model()->headerData(1, Qt::Horizontal).toString(),
             QString("Finish Time"));
    QCOMPARE(w.document.count(), 0);
    QCOMPARE(w.player->volume, 100);
    QVERIFY(!w.form->isWatching());
    QVERIFY(!w.document.isOpened());
    QVERIFY(!f.findChild<CaptionWatcher*>()->currentPass());
    for (QLineEdit* edit : {f.Edit1, f.Edit2, f.Edit3, f.Edit4})
        QVERIFY(edit->text().isEmpty());
    QVERIFY(w.dialogs.log.isEmpty());
}

void WindowTest::formCreateReportsPlayerFailure() {
    SubtitleDocument document;
    FakeDialogs dialogs;
    auto player = std::make_unique<FakePlayer>();
    player->failing.insert(FakePlayer::Op::Volume);
    TForm1 form(document, std::move(player), dialogs);
    QCOMPARE(dialogs.log, QStringList({"error: The player refused"}));
    // The step after the failure is skipped; the window is there all the same.
    QCOMPARE(form.StringGrid1->cell(3, 0), QString("Text2"));
}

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
    TForm1& f = *w.form;
    for (int i = 0; i < entries; ++i)
        w.document.appendEntry(makeEntry(2.0 * i, 2.0 * i + 1.5, "line", i % 2 ? "second" : ""));

    f.StringGrid1->setRowCount(5);
    f.FillGrid();
    QCOMPARE(f.StringGrid1->rowCount(), 5); // FillGrid leaves the row count alone

    f.StringGrid1->setRowCount(5);
    f.FillGridGrowing();
    QCOMPARE(f.StringGrid1->rowCount(), rowsAfterGrowing);
    for (int i = 0; i < entries; ++i) {
        const SubtitleEntry& e = w.document.entryAt(i);
        QCOMPARE(f.StringGrid1->cell(0, i + 1), QString::fromStdString(timeText(e.startDigits)));
        QCOMPARE(f.StringGrid1->cell(1, i + 1), QString::fromStdString(timeText(e.finishDigits)));
        QCOMPARE(f.StringGrid1->cell(2, i + 1), QString("line"));
        QCOMPARE(f.StringGrid1->cell(3, i + 1), QString(i % 2 ? "second" : ""));
    }
    QCOMPARE(f.StringGrid1->cell(0, 0), QString("Start Time"));
    if (entries < 4)
        QVERIFY(f.StringGrid1->cell(0, entries + 1).isEmpty());
    f.StringGrid1->flush();
    QCOMPARE(f.StringGrid1->model()->rowCount(), rowsAfterGrowing - 1);
}

void WindowTest::fillShorterAfterLonger() {
    TestWindow w;
    TForm1& f = *w.form;
    for (int i = 0; i < 10; ++i)
        w.document.appendEntry(makeEntry(i, i + 0.5, "old"));
    f.StringGrid1->setRowCount(5);
    f.FillGridGrowing();
    w.document.startNewList();
    w.document.appendEntry(makeEntry(100, 101, "new", "two"));
    w.document.appendEntry(makeEntry(102, 103, "new"));
    f.StringGrid1->setRowCount(5);
    f.FillGridGrowing();
    QCOMPARE(f.StringGrid1->rowCount(), 5);
    QCOMPARE(f.StringGrid1->cell(0, 1), QString("00:01:40:000"));
    QCOMPARE(f.StringGrid1->cell(3, 1), QString("two"));
    QCOMPARE(f.StringGrid1->cell(2, 2), QString("new"));
    // Rows after the last entry keep what they showed.
    QCOMPARE(f.StringGrid1->cell(2, 3), QString("old"));
    QCOMPARE(f.StringGrid1->cell(0, 4), QString("00:00:03:000"));
}

// Rows that show the entries of an emptied list keep those entries instead of copies, and let go
// of them once no row shows one, as "Open subfile" does at once.
void WindowTest::formerEntriesLastWhileShown() {
    struct Keeper : DocumentListener {
        std::weak_ptr<const FormerEntries> former;
        void entriesCleared(const std::shared_ptr<const FormerEntries>& entries) override {
            former = entries;
        }
    } keeper;
    TestWindow w;
    TForm1& f = *w.form;
    w.document.addListener(keeper);
    for (int i = 0; i < 10; ++i)
        w.document.appendEntry(makeEntry(i, i + 0.5, "old"));
    f.StringGrid1->setRowCount(5);
    f.FillGridGrowing();

    w.document.startNewList();
    QVERIFY(!keeper.former.expired());
    QCOMPARE(f.StringGrid1->cell(0, 10), QString("00:00:09:000"));
    f.StringGrid1->setRowCount(5);
    QVERIFY(!keeper.former.expired());
    QCOMPARE(f.StringGrid1->cell(2, 4), QString("old"));

    w.document.appendEntry(makeEntry(100, 101, "new"));
    f.FillGridGrowing();
    w.dialogs.openAnswers.push_back("");
    f.Opensubfile1->trigger();
    QVERIFY(keeper.former.expired());
    for (int r = 1; r < 5; ++r)
        QCOMPARE(f.StringGrid1->cell(2, r), QString());
    w.document.removeListener(keeper);
}

void WindowTest::guardShowsErrorAndGoesOn() {
    TestWindow w;
    bool after = false;
    w.form->guard([] { throw std::runtime_error("List index out of bounds (3)"); });
    w.form->guard([] { throw 42; });
    w.form->guard([&] { after = true; });
    QVERIFY(after);
    QCOMPARE(w.dialogs.log,
             QStringList({"error: List index out of bounds (3)", "error: Unknown error"}));
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"

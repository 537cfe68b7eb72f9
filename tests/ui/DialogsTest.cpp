// The real boxes and file dialogs, offscreen: their buttons, titles and texts, what Esc answers,
// what the file dialogs remember, and that the window's keys wait while a box is open.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// Runs `act` on the modal box once it shows; a box left open afterwards is closed, so that a
// test cannot hang in it.
template <class Box>
void whenShown(std::function<void(Box&)> act) {
    // The timer fires in the event loop that the box itself runs, so whenShown has to be called
    // before the blocking call that opens the box. A failed QCOMPARE or QVERIFY inside `act`
    // returns from `act` alone; the box is then still visible and is rejected below, which lets
    // the blocking call return to the test.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (!box) {
            QTest::qFail("no such box is open", __FILE__, __LINE__);
            // Another modal window would hold up the test just the same, so it is closed too.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        act(*box);
        if (box->isVisible()) {
            QTest::qFail("the box stayed open", __FILE__, __LINE__);
            box->reject();
        }
    });
}

// Reads the name field by the object name that Qt's own file dialog gives it. A native dialog of
// the platform has no such child, so these tests depend on Qt's widget dialog being used.
QString shownName(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>("fileNameEdit")->text();
}

} // namespace

// A slot ending in _data fills the rows for the slot of the same name, which then runs once for
// each row. Each test makes its own QtDialogs, and the names remembered belong to that object, so
// the file dialogs start out empty whatever ran before.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void messageAndErrorBoxes_data();
    void messageAndErrorBoxes();
    void confirmationAnswersYesOrNo_data();
    void confirmationAnswersYesOrNo();
    void inputBoxOffersItsTextSelected();
    void fileDialogsRememberTheirLastNames();
    void importAndExportRememberNamesOfTheirOwn();
    void exportOffersTheSuggestedNameForTheFormat();
    void aTrackIsChosenFromAList();
    void recoveryCopiesAreChosenFromAList();
    void keysWaitWhileABoxIsOpen();
};

void DialogsTest::messageAndErrorBoxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("key");
    QTest::newRow("message, Enter") << false << int(Qt::Key_Return);
    QTest::newRow("message, Esc") << false << int(Qt::Key_Escape);
    QTest::newRow("error, Esc") << true << int(Qt::Key_Escape);
}

// One OK button; "Vantrel" as the title; Enter and Esc both close it.
void DialogsTest::messageAndErrorBoxes() {
    QFETCH(bool, error);
    QFETCH(int, key);
    QtDialogs dialogs;
    // Set inside the box's callback and checked at the end. Without it, a call that opened no box
    // would return at once and the comparisons in the callback would not have run.
    bool shown = false;
    whenShown<QMessageBox>([&](QMessageBox& box) {
        shown = true;
        QCOMPARE(box.windowTitle(), QString("Vantrel"));
        QCOMPARE(box.text(), QString("Please open a subtitle"));
        QCOMPARE(box.icon(), error ? QMessageBox::Critical : QMessageBox::NoIcon);
        QCOMPARE(box.buttons().size(), 1);
        QCOMPARE(box.standardButton(box.buttons().front()), QMessageBox::Ok);
        // Enter presses the default button. Esc works although there is no Cancel button, because
        // QMessageBox takes a lone button as its escape button.
        QTest::keyClick(&box, Qt::Key(key));
    });
    if (error)
        dialogs.showError("Please open a subtitle");
    else
        dialogs.showMessage("Please open a subtitle");
    QVERIFY(shown);
}

void DialogsTest::confirmationAnswersYesOrNo_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << "Yes" << true;
    QTest::newRow("No") << "No" << false;
    QTest::newRow("Esc") << "Esc" << false;
    QTest::newRow("close box") << "close" << false;
}

// Whichever way the box goes away, the answer is a plain bool, and only the Yes button gives true.
// Esc and the window's close button both count as No: QMessageBox takes a single button of the No
// role as its escape button when no Cancel button is there.
void DialogsTest::confirmationAnswersYesOrNo() {
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    QtDialogs dialogs;
    whenShown<QMessageBox>([&](QMessageBox& box) {
        QCOMPARE(box.windowTitle(), QString("Confirm"));
        QCOMPARE(box.text(), QString("Are you sure to delete this?"));
        QCOMPARE(box.buttons().size(), 2);
        QVERIFY(box.button(QMessageBox::Yes) && box.button(QMessageBox::No));
        if (answer == "Yes")
            box.button(QMessageBox::Yes)->click();
        else if (answer == "No")
            box.button(QMessageBox::No)->click();
        else if (answer == "Esc")
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            box.close();
    });
    QCOMPARE(dialogs.confirm("Are you sure to delete this?"), yes);
}

// The caption, the prompt, and the text offered whole and selected, so typing replaces it.
void DialogsTest::inputBoxOffersItsTextSelected() {
    QtDialogs dialogs;
    whenShown<QInputDialog>([](QInputDialog& box) {
        QCOMPARE(box.windowTitle(), QString("New Position"));
        QCOMPARE(box.labelText(), QString("Please enter the new position:"));
        auto* field = box.findChild<QLineEdit*>();
        QVERIFY(field);
        QCOMPARE(field->text(), QString("12.5"));
        QCOMPARE(field->selectedText(), QString("12.5"));
        // Typing replaces the selection, so the result is "30". Had the text been offered
        // unselected with the cursor at its end, the same keys would give "12.530".
        QTest::keyClicks(field, "30");
        box.accept();
    });
    QCOMPARE(dialogs.input("New Position", "Please enter the new position:", "12.5"),
             std::optional<QString>("30"));
    // Cancelling gives an empty optional, not an optional holding an empty string, so a caller can
    // tell a cancelled box from a field that was cleared.
    whenShown<QInputDialog>([](QInputDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    QCOMPARE(dialogs.input("New Position", "Please enter the new position:", "1"),
             std::optional<QString>());
}

// Each dialog starts with the name last chosen in it, a cancelled one changes nothing, and the
// save dialog leaves the question about overwriting to the program.
void DialogsTest::fileDialogsRememberTheirLastNames() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString video = dir.filePath("video.mkv");
    // The file to open is really written, while saved.srt is only a name: choosing it in the save
    // dialog creates nothing.
    writeBytes(video, "not a video, but there");
    const QString saved = dir.filePath("saved.srt");
    QtDialogs dialogs;
    const auto choose = [](const QString& name) {
        return [name](QFileDialog& dialog) {
            dialog.selectFile(name);
            // QFileDialog makes accept() protected, but it is public in QDialog. Calling it
            // through the base still reaches the override, so the dialog handles the chosen name
            // as it would after a click.
            static_cast<QDialog&>(dialog).accept();
        };
    };
    // Collects the name each of the five dialogs starts with, in the order they open; the
    // comparison at the end checks them together.
    QStringList offered;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered << shownName(dialog);
        choose(video)(dialog);
    });
    QCOMPARE(dialogs.openFileName(), video);
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered << shownName(dialog);
        dialog.reject();
    });
    // A cancelled dialog returns an empty name.
    QCOMPARE(dialogs.openFileName(), QString());
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered << shownName(dialog);
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        choose(saved)(dialog);
    });
    QCOMPARE(dialogs.saveFileName(), saved);
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered << shownName(dialog);
        dialog.reject();
    });
    dialogs.openFileName();
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered << shownName(dialog);
        dialog.reject();
    });
    dialogs.saveFileName();
    // The first open dialog has nothing to offer, the second offers video.mkv and is cancelled.
    // The save dialog starts empty, so it does not share the open dialog's name. The third open
    // dialog still offers video.mkv, untouched by the cancel and by the save, and the second save
    // dialog offers saved.srt.
    QCOMPARE(offered, QStringList({"", "video.mkv", "", "video.mkv", "saved.srt"}));
}

// Through the commands: a name chosen for Import is offered by that dialog alone, Export offers
// the list's file (or, for a list of no file, the video's) named for the format, and the dialog
// that Open video, Open subfile and Hozzáfüz share goes on offering its own.
void DialogsTest::importAndExportRememberNamesOfTheirOwn() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString video = dir.filePath("video.mkv");
    writeBytes(video, "not a video, but there");
    const QString vtt = dir.filePath("in.vtt");
    writeBytes(vtt, "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nimported\n\n");
    SubtitleDocument document;
    QtDialogs dialogs;
    // The real dialogs are used with a fake player, so a file that is no video will do as one. The
    // document and the dialogs are declared before the window and so outlive it.
    MainWindow window(document, std::make_unique<FakePlayer>(), dialogs, builtMediaModule());
    WindowControls f(window);
    QStringList offered;
    // Triggers a command, notes the name its file dialog offers, then chooses `chosen`, or cancels
    // when that is empty. The references captured stay valid because the dialog opens and closes
    // within trigger().
    const auto offer = [&](QAction* command, const QString& chosen) {
        whenShown<QFileDialog>([&, chosen](QFileDialog& dialog) {
            offered << shownName(dialog);
            if (chosen.isEmpty())
                return dialog.reject();
            dialog.selectFile(chosen);
            static_cast<QDialog&>(dialog).accept();
        });
        // The box that tells what Import read is closed whenever it shows.
        QTimer closer;
        // The command does not return while such a box is open, so the timer looks every 10 ms
        // from within the box's own event loop. The cast leaves the file dialog alone.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        closer.start(10);
        command->trigger();
    };
    QAction* importAction = find<QAction>(window, "importAction");
    QAction* exportAction = find<QAction>(window, "exportAction");
    offer(f.openVideoAction, video);
    offer(importAction, vtt);
    offer(exportAction, dir.filePath("out.srt"));
    offer(f.openSubtitleAction, {});
    offer(f.saveSubtitleAction, {});
    offer(importAction, {});
    offer(exportAction, {});
    // Open video and Import both start empty. Export then turns the imported in.vtt into in.srt.
    // Open subfile offers video.mkv, the name chosen for Open video, and Save starts empty
    // although Export has just chosen out.srt. Import offers its own in.vtt again. At the last
    // Export the list is empty and has no file, so the video's name is used: video.srt.
    QCOMPARE(offered, QStringList({"", "", "in.srt", "video.mkv", "", "in.vtt", "video.srt"}));
    QCOMPARE(document.count(), 0);
}

// Titled "Export", in the suggested file's folder, with its name and the extension of the format
// chosen, which follows another choice of format.
void DialogsTest::exportOffersTheSuggestedNameForTheFormat() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs;
    const QStringList filters = {"SubRip (*.srt)", "WebVTT (*.vtt)", "Advanced SubStation (*.ass)"};
    QStringList offered;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), "Export");
        QCOMPARE(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
        offered << shownName(dialog);
        auto* formats = dialog.findChild<QComboBox*>("fileTypeCombo");
        // Moves the choice from SubRip to WebVTT, the second filter; the name in the field has to
        // change with it before the dialog is accepted.
        QTest::keyClick(formats, Qt::Key_Down);
        offered << shownName(dialog);
        static_cast<QDialog&>(dialog).accept();
    });
    // The index is passed in and out: -1 stands for no earlier choice and starts with the first
    // filter, and the call leaves the chosen one in it, here 1 for WebVTT.
    int filter = -1;
    // The extension is added behind the whole name: "film.en" becomes "film.en.vtt", as ".en" is
    // part of the name and not an extension to replace.
    QCOMPARE(dialogs.exportFileName(dir.filePath("film.en"), filters, filter),
             dir.filePath("film.en.vtt"));
    QCOMPARE(filter, 1);
    // The format chosen last is chosen at first.
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        offered << shownName(dialog);
        dialog.reject();
    });
    // `filter` is still 1 from the first call, so "other" is offered as "other.vtt" and not as
    // "other.srt".
    QCOMPARE(dialogs.exportFileName(dir.filePath("other"), filters, filter), QString());
    QCOMPARE(offered, QStringList({"film.en.srt", "film.en.vtt", "other.vtt"}));
}

void DialogsTest::aTrackIsChosenFromAList() {
    QtDialogs dialogs;
    const QStringList tracks = {"1 (fre)", "2 (eng) - default", "3 (Signs)"};
    whenShown<QInputDialog>([&](QInputDialog& box) {
        QCOMPARE(box.windowTitle(), "Import");
        QCOMPARE(box.comboBoxItems(), tracks);
        QCOMPARE(box.textValue(), tracks.at(1));
        box.setTextValue(tracks.at(2));
        box.accept();
    });
    // The second argument and the answer are indexes from 0, though the labels count from 1: index
    // 1 preselects "2 (eng) - default", and choosing "3 (Signs)" gives 2.
    QCOMPARE(dialogs.chooseSubtitleTrack(tracks, 1), std::optional<int>(2));
    whenShown<QInputDialog>([&](QInputDialog& box) { box.reject(); });
    QCOMPARE(dialogs.chooseSubtitleTrack(tracks, 1), std::nullopt);
}

// While a box is open, the window's keys do nothing; they work again once it is closed.
void DialogsTest::recoveryCopiesAreChosenFromAList() {
    QtDialogs dialogs;
    const QStringList columns = {"Written", "Entries", "First text", "From"};
    const QList<QStringList> rows = {{"today", "3", "one", "typed here"},
                                     {"yesterday", "1", "árvíz", "/films/a.srt"}};
    // Opens the list on the same two rows each time, checks its title and contents, and leaves the
    // answer to `act`. The checks cover a cell of the second row and the last header, so swapped
    // rows or columns would show.
    const auto choose = [&](std::function<void(QDialog&)> act) {
        whenShown<QDialog>([act](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), "Recover entries");
            auto* list = dialog.findChild<QTreeWidget*>("recoveryCopies");
            QCOMPARE(list->topLevelItemCount(), 2);
            QCOMPARE(list->topLevelItem(1)->text(2), "árvíz");
            QCOMPARE(list->headerItem()->text(3), "From");
            act(dialog);
        });
        return dialogs.chooseRecoveryCopy(columns, rows);
    };
    // The newest is offered; Enter opens the one chosen.
    QCOMPARE(choose([](QDialog& dialog) {
                 // Down moves from the first row to the second, and Return in the list accepts the
                 // dialog without the Open button, giving index 1.
                 auto* list = dialog.findChild<QTreeWidget*>("recoveryCopies");
                 QCOMPARE(list->currentItem(), list->topLevelItem(0));
                 QTest::keyClick(list, Qt::Key_Down);
                 QTest::keyClick(list, Qt::Key_Return);
             }),
             std::optional<int>(1));
    QCOMPARE(choose([](QDialog& dialog) {
                 // With nothing moved, Open takes the row offered at first, index 0.
                 dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
             }),
             std::optional<int>(0));
    QCOMPARE(choose([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }),
             std::nullopt);
}

void DialogsTest::keysWaitWhileABoxIsOpen() {
    SubtitleDocument document;
    QtDialogs dialogs;
    auto owned = std::make_unique<FakePlayer>();
    // The window takes over the player, so the plain pointer is taken before the move; it is good
    // for as long as the window lives.
    FakePlayer* player = owned.get();
    MediaModuleLoader noModule({});
    MainWindow window(document, std::move(owned), dialogs, noModule);
    WindowControls f(window);
    dialogs.setParentWindow(&window);
    window.show();
    // Shortcuts work in the active window only. Without waiting for that, a key that did nothing
    // would prove nothing about the box.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // F5 puts the player's position into the start time field. A position other than zero gives a
    // value that is easy to recognise: 3.5 seconds become 00:00:03:500.
    player->position = 3.5;

    whenShown<QMessageBox>([&](QMessageBox& box) {
        // The keys are sent to the box, where a user's typing would go while it is open. Neither
        // may reach the window's commands, so the start time stays empty.
        QTest::keyClick(&box, Qt::Key_F5);
        QTest::keyClick(&box, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(f.startTimeEdit->text(), QString());
        box.button(QMessageBox::Ok)->click();
    });
    // No subtitle is open here, so the command answers with a message box and returns only once
    // its OK button is clicked.
    f.appendSubtitleAction->trigger();
    // Checked again after the box has closed, in case a key was held back and carried out late.
    QCOMPARE(f.startTimeEdit->text(), QString());
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The same key now works, which shows that the field stayed empty because of the box and not
    // because F5 has no effect in this window.
    QTest::keyClick(&window, Qt::Key_F5);
    QCOMPARE(f.startTimeEdit->text(), QString("00:00:03:500"));
}

// Makes the QApplication that widgets need and runs the private slots in the order they are
// declared. The .moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"

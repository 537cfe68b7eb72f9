/*
 * Joins a subtitle document, a media player and a dialog service in one Qt main window. The player
 * is handed over and owned here, while the document and the dialogs are borrowed by reference and
 * must outlive the window. The click handlers share one signature, so a single pointer-to-member
 * type can name any of them, and guard gives their errors a common way out.
 */
#pragma once

#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "playback/CaptionWatcher.h"
#include "playback/MediaPlayer.h"
#include "ui/Dialogs.h"
#include "ui/StringGrid.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TForm3;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(SubtitleDocument& document, std::unique_ptr<MediaPlayer> player, Dialogs& dialogs,
           QWidget* parent = nullptr);
    // The player member is destroyed after this destructor's body but before the QMainWindow base
    // deletes the remaining child widgets, so those children must not reach for the player while
    // they are being destroyed.
    ~TForm1() override;

    // Components, in the order of the window's layout.
    std::unique_ptr<MediaPlayer> WindowsMediaPlayer1;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Openvidoe1;
    QPushButton* Button1;
    QAction* Exit1;
    QAction* Help1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* Button2;
    StringGrid* StringGrid1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QLineEdit* Edit4;
    QAction* Opensubfile1;
    QAction* SaveSubfile1;
    QPushButton* Button7;
    QPushButton* Button8;
    QPushButton* Button9;
    QPushButton* Button10;
    QPushButton* Button11;
    QPushButton* Button12;
    QLabel* Panel1;
    QLabel* Panel2;
    QMenu* Edit5;
    QAction* Hozzfz1;
    QAction* Eltol1;

    // Reads through the watcher pointer without a null check, so the constructor must have set it
    // first.
    bool isWatching() const { return m_captionWatcher->isWatching(); }
    void stopWatching() { m_captionWatcher->stop(); }

    void FormCreate(QObject* Sender);
    void FillGrid();
    void FillGridGrowing();

    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void Button8Click(QObject* Sender);
    void Button9Click(QObject* Sender);
    void Button10Click(QObject* Sender);
    void Button11Click(QObject* Sender);
    void Button12Click(QObject* Sender);
    void Openvidoe1Click(QObject* Sender);
    void SaveSubfile1Click(QObject* Sender);
    void Opensubfile1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);
    void Hozzfz1Click(QObject* Sender);
    void Eltol1Click(QObject* Sender);

    // Runs a handler; an error it raises ends it and shows in the error box, and the program
    // goes on. Nothing a handler throws ever reaches Qt's event loop.
    template <class Handler>
    void guard(Handler&& handler) noexcept {
        try {
            // Runs in place before guard returns, so a lambda may capture the caller's locals by
            // reference.
            handler();
        } catch (const std::exception& error) {
            showError(errorText(error));
        } catch (...) {
            // A thrown value that is not a std::exception, such as an int, carries no text to
            // show.
            showError("Unknown error");
        }
    }

private:
    QPushButton* addButton(const char* caption, int left, int top, int width,
                           void (TForm1::*handler)(QObject*));
    QLineEdit* addEdit(int left, int top, int width);
    QLabel* addCaptionStrip(int top);
    void buildMenu();
    void setTabOrder();
    void addKeys();
    void nameFields();
    void capturePosition(QLineEdit* field);
    void stepPosition(double seconds);
    // Must not throw: guard calls it from its catch blocks, and an exception leaving a noexcept
    // function ends the program.
    void showError(std::string_view text) noexcept;

    // The strips, from what the watcher found covering the position.
    void showCaption(const QByteArray& firstLine, const QByteArray& secondLine, bool found);

    SubtitleDocument& m_document;
    Dialogs& m_dialogs;
    QWidget* m_client;
    TForm3* m_shiftDialog;
    CaptionWatcher* m_captionWatcher;
};

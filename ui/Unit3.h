#pragma once

#include "core/SubtitleDocument.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The shift dialog. It lives for the whole run, so it keeps what the user typed and chose from
// one showing to the next. Ok accepts; Cancel and the close box reject.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the dialog modally; the amount as typed when it is closed with Ok, else nothing.
    std::optional<ShiftAmount> ask();

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;

    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);

private:
    QLabel* addLabel(const char* caption, int left, int top, int width);
    QLineEdit* addEdit(int left);
};

#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The shift dialog. It lives for the whole run, so it keeps what the user typed and chose from
// one showing to the next. Ok stores the amount and accepts; Cancel and the close box reject.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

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

extern TForm3* Form3;

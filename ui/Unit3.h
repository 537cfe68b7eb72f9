#pragma once

#include <QDialog>

// The shift dialog; it lives for the whole run, so it keeps what the user typed.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;
};

extern TForm3* Form3;

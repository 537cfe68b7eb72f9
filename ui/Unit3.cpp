#include "Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    Form3 = this;
    setWindowTitle(QString::fromUtf8("Eltolás"));
}

TForm3::~TForm3() {
    if (Form3 == this)
        Form3 = nullptr;
}

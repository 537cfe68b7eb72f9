/*
 * Builds a modal dialog that collects four time fields and a direction. The constructor creates
 * the widgets once as children of the dialog, so Qt deletes them with it. A call to ask blocks in
 * exec until accept or reject ends it, and that result decides whether the fields are read. Their
 * text is passed on unparsed, so the receiver has to deal with empty or non-numeric input.
 */
#include "ui/Unit3.h"

#include "ui/Fonts.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("Eltolás"));
    setFont(sansFont(11));
    setBackgroundRole(QPalette::Button);

    Label1 = addLabel(":", 56, 56, 5);
    Label2 = addLabel(":", 136, 56, 5);
    Label3 = addLabel(":", 96, 56, 5);
    Label4 = addLabel("Hour", 16, 32, 37);
    Label5 = addLabel("Min", 64, 32, 27);
    Label6 = addLabel("Sec", 104, 32, 29);
    Label7 = addLabel("MSec", 144, 32, 43);
    // Fields are 25 wide and start 40 apart, leaving 15 for a colon: the first ends at 49, its
    // colon stands at 56 and the next field begins at 64.
    Edit1 = addEdit(24);
    Edit2 = addEdit(64);
    Edit3 = addEdit(104);
    Edit4 = addEdit(144);
    // Each heading names its field for screen readers.
    Label4->setBuddy(Edit1);
    Label5->setBuddy(Edit2);
    Label6->setBuddy(Edit3);
    Label7->setBuddy(Edit4);

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setGeometry(24, 112, 75, 25);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(104, 112, 75, 25);
    // Neither answers Enter.
    for (QPushButton* button : {Button1, Button2}) {
        // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in a
        // field could then press one.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });

    RadioButton1 = new QRadioButton(QString::fromUtf8("Hozzáadd"), this);
    RadioButton1->setGeometry(24, 88, 81, 17);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Levon"), this);
    RadioButton2->setGeometry(104, 88, 73, 17);
    auto* direction = new QButtonGroup(this);
    direction->addButton(RadioButton1);
    direction->addButton(RadioButton2);

    QWidget* const order[] = {Edit1,   Edit2,   Edit3,        Edit4,
                              Button1, Button2, RadioButton1, RadioButton2};
    // Each call links one neighbouring pair, so eight widgets need seven calls, starting at index
    // 1.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The client area that a 216 x 179 window keeps inside its frame and caption.
    resize(200, 140);
    move(329, 252);
}

QLabel* TForm3::addLabel(const char* caption, int left, int top, int width) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setGeometry(left, top, width, 20);
    label->setFont(sansFont(16));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* TForm3::addEdit(int left) {
    auto* edit = new QLineEdit(QStringLiteral("0"), this);
    edit->setGeometry(left, 56, 25, 21);
    return edit;
}

std::optional<ShiftAmount> TForm3::ask() {
    // Rejecting discards only the result; the edited fields stay as they are for the next call.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The last member is true for Hozzáadd and false for Levon.
    return ShiftAmount{Edit1->text().toStdString(), Edit2->text().toStdString(),
                       Edit3->text().toStdString(), Edit4->text().toStdString(),
                       RadioButton1->isChecked()};
}

void TForm3::Button1Click(QObject*) {
    accept();
}

void TForm3::Button2Click(QObject*) {
    reject();
}

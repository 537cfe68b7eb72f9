/*
 * Builds the dialog from fixed pixel positions and hands back what was entered. The constructor
 * creates the labels, fields, buttons and radio buttons, then ties headings to fields and sets the
 * tab order. ask() shows the dialog and reads the widgets, without checking or converting the
 * texts.
 */
#include "ui/ShiftDialog.h"

#include "ui/EnterKey.h"
#include "ui/Fonts.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// One row of the label table: object name, visible text, and position as left, top, width and
// height inside the dialog.
struct Label {
    const char* name;
    const char* caption;
    QRect place;
};

// Created first, in this order; each heading names the field under it for screen readers.
constexpr Label kLabels[] = {
    {"hoursMinutesColon", ":", {56, 56, 5, 20}},
    {"secondsMillisecondsColon", ":", {136, 56, 5, 20}},
    {"minutesSecondsColon", ":", {96, 56, 5, 20}},
    {"hoursLabel", "Hour", {16, 32, 37, 20}},
    {"minutesLabel", "Min", {64, 32, 27, 20}},
    {"secondsLabel", "Sec", {104, 32, 29, 20}},
    {"millisecondsLabel", "MSec", {144, 32, 43, 20}},
};
// Index of the first heading in kLabels. Rows 3 to 6 become headings[0] to headings[3], so a colon
// added to the table must go before them and raise this number.
constexpr int kFirstHeading = 3;

} // namespace

ShiftDialog::ShiftDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("Eltolás"));
    setFont(sansFont(11));
    setBackgroundRole(QPalette::Button);

    QLabel* headings[4] = {};
    for (int i = 0; i < int(std::size(kLabels)); ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[i].caption), this);
        label->setObjectName(QString::fromLatin1(kLabels[i].name));
        label->setGeometry(kLabels[i].place);
        label->setFont(sansFont(16));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (i >= kFirstHeading)
            headings[i - kFirstHeading] = label;
    }
    // Fields are 25 wide and start 40 apart, which leaves a gap for the colon: the first ends at
    // 24 + 25 = 49, the second starts at 64, and the colon between them sits at 56.
    const auto addEdit = [this](const char* name, int left) {
        auto* edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(left, 56, 25, 21);
        return edit;
    };
    m_hoursEdit = addEdit("hoursEdit", 24);
    m_minutesEdit = addEdit("minutesEdit", 64);
    m_secondsEdit = addEdit("secondsEdit", 104);
    m_millisecondsEdit = addEdit("millisecondsEdit", 144);
    // Must follow the order of the headings in kLabels, because the two arrays are paired by
    // index.
    QLineEdit* const fields[] = {m_hoursEdit, m_minutesEdit, m_secondsEdit, m_millisecondsEdit};
    for (int i = 0; i < 4; ++i)
        headings[i]->setBuddy(fields[i]);

    const auto addButton = [this](const char* name, const char* caption, int left) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 112, 75, 25);
        // Neither is the default: Enter presses only a button that has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        pressWithEnter(button);
        return button;
    };
    m_okButton = addButton("okButton", "Ok", 24);
    m_cancelButton = addButton("cancelButton", "Cancel", 104);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The caption has an accented letter in UTF-8, so reading it as Latin-1 would garble it.
    m_laterRadio = new QRadioButton(QString::fromUtf8("Hozzáadd"), this);
    m_laterRadio->setObjectName(QStringLiteral("laterRadio"));
    m_laterRadio->setGeometry(24, 88, 81, 17);
    m_laterRadio->setChecked(true);
    m_earlierRadio = new QRadioButton(QStringLiteral("Levon"), this);
    m_earlierRadio->setObjectName(QStringLiteral("earlierRadio"));
    m_earlierRadio->setGeometry(104, 88, 73, 17);
    // Checking one of the two unchecks the other, so m_laterRadio alone tells the direction.
    auto* direction = new QButtonGroup(this);
    direction->addButton(m_laterRadio);
    direction->addButton(m_earlierRadio);

    // Links neighbours in pairs. Without it Tab would follow the order of creation, which differs
    // from this list once a widget is created elsewhere.
    QWidget* const order[] = {m_hoursEdit, m_minutesEdit,  m_secondsEdit, m_millisecondsEdit,
                              m_okButton,  m_cancelButton, m_laterRadio,  m_earlierRadio};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The client area that a 216 x 179 window keeps inside its frame and caption.
    resize(200, 140);
    // An explicit position also keeps Qt from centring the dialog over its parent when it is
    // shown.
    move(329, 252);
}

std::optional<ShiftAmount> ShiftDialog::ask() {
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The texts go out as typed, so the caller must expect empty fields and text that is no
    // number. The last value is true for later and false for earlier.
    return ShiftAmount{m_hoursEdit->text().toStdString(), m_minutesEdit->text().toStdString(),
                       m_secondsEdit->text().toStdString(),
                       m_millisecondsEdit->text().toStdString(), m_laterRadio->isChecked()};
}

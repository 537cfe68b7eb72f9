#pragma once

#include "core/TimeShift.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks how far to move every entry: hours, minutes, seconds and milliseconds, later or earlier.
// It lives as long as the main window, so it keeps what the user typed and chose from one showing
// to the next, however it was closed.
class ShiftDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShiftDialog(QWidget* parent = nullptr);

    // Shows the dialog modally: the amount as typed when it is closed with Ok, else nothing.
    std::optional<ShiftAmount> ask();

private:
    QLineEdit* m_hoursEdit;
    QLineEdit* m_minutesEdit;
    QLineEdit* m_secondsEdit;
    QLineEdit* m_millisecondsEdit;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QRadioButton* m_laterRadio;
    QRadioButton* m_earlierRadio;
};

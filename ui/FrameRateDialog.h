#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QPushButton;
class QRadioButton;

// Asks from which frame rate to which the times go, for every entry or the selected rows. The
// rates are offered as people write them, and any other may be typed. It keeps what the user
// chose from one showing to the next.
class FrameRateDialog : public QDialog {
    Q_OBJECT
public:
    struct Answer {
        QString from;
        QString to;
        bool selectedOnly = false;
    };

    explicit FrameRateDialog(QWidget* parent = nullptr);

    // Shows the dialog modally over a list of `entries`, `selected` of them in the selected rows;
    // the first time, the rate to go to is the video's, when it is known (not 0). The rates as
    // typed when it is closed with Ok, else nothing.
    std::optional<Answer> ask(int entries, int selected, double videoRate);

private:
    QComboBox* m_fromBox;
    QComboBox* m_toBox;
    QRadioButton* m_allRadio;
    QRadioButton* m_selectedRadio;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    bool m_asked = false;
};

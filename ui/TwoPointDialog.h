#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SubtitleDocument;

// Asks for two entries by their numbers and the times they should start at: the line through
// those two points retimes every entry.
class TwoPointDialog : public QDialog {
    Q_OBJECT
public:
    // Entries by index; the times as typed.
    struct Answer {
        int first = 0;
        QString firstTime;
        int second = 0;
        QString secondTime;
    };

    explicit TwoPointDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the entries at `first` and `second` of the document's
    // non-empty list, each new time offered as the entry's start now; what was chosen when it is
    // closed with Ok, else nothing.
    std::optional<Answer> ask(const SubtitleDocument& document, int first, int second);

private:
    struct Point {
        QSpinBox* number;
        QLabel* now;
        QLineEdit* time;
    };

    Point addPoint(const char* name, const QString& caption, QGridLayout* grid, int row);
    // Shows the chosen entry's start, and offers it as its new time.
    void follow(const Point& point);

    const SubtitleDocument* m_document = nullptr;
    Point m_first;
    Point m_second;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

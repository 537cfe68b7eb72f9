/*
 * Lets the user pick two entries and type a new start for each. Both points are built by the same
 * helper, and ask runs one modal round: it lends the dialog the document, fills both rows, waits,
 * and turns the shown numbers back into indexes. While the document is lent, a change of either
 * number refreshes that row through follow. The typed times go back as text, unparsed.
 */
#include "ui/TwoPointDialog.h"

#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/Labels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

TwoPointDialog::TwoPointDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(text(labels::kSynchroniseTwoPointsStep) + QStringLiteral(" - Vantrel"));
    auto* grid = new QGridLayout;
    m_first = addPoint("first", text(labels::kFirstPoint), grid, 0);
    m_second = addPoint("second", text(labels::kSecondPoint), grid, 1);

    m_okButton = new QPushButton(text(labels::kOk), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(text(labels::kCancel), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Makes Enter in a time field accept the dialog.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// The name becomes the prefix of the object names: "first" gives firstEntryBox, firstStartNow and
// firstTimeEdit.
TwoPointDialog::Point TwoPointDialog::addPoint(const char* name, const QString& caption,
                                               QGridLayout* grid, int row) {
    const QString prefix = QString::fromLatin1(name);
    auto* label = new QLabel(caption, this);
    Point point{new QSpinBox(this), new QLabel(this), new QLineEdit(this)};
    point.number->setObjectName(prefix + QStringLiteral("EntryBox"));
    point.number->setAccessibleName(caption);
    label->setBuddy(point.number);
    point.now->setObjectName(prefix + QStringLiteral("StartNow"));
    point.time->setObjectName(prefix + QStringLiteral("TimeEdit"));
    point.time->setAccessibleName(caption + QLatin1Char(' ') + text(labels::kStartColumn));
    grid->addWidget(label, row, 0);
    grid->addWidget(point.number, row, 1);
    grid->addWidget(point.now, row, 2);
    grid->addWidget(point.time, row, 3);
    // Captures the row and not the local point, which is gone once this returns; the member is
    // looked up when the signal comes, by which time it has been assigned.
    connect(point.number, &QSpinBox::valueChanged, this,
            [this, row] { follow(row == 0 ? m_first : m_second); });
    return point;
}

// Choosing another entry replaces whatever was typed as the time. Outside ask there is no
// document, and nothing happens.
void TwoPointDialog::follow(const Point& point) {
    if (!m_document)
        return;
    const SubtitleEntry& entry = m_document->entryAt(point.number->value() - 1);
    const QString start = QString::fromStdString(timeText(entry.startDigits));
    point.now->setText(text(labels::kStartsNow).arg(start));
    point.time->setText(start);
}

std::optional<TwoPointDialog::Answer> TwoPointDialog::ask(const SubtitleDocument& document,
                                                          int first, int second) {
    m_document = &document;
    for (const auto& [point, index] : {std::pair{&m_first, first}, std::pair{&m_second, second}}) {
        // Setting the range and the value could each emit valueChanged. The signals are held back
        // and follow is called once by hand, which also refreshes the row when the number stays
        // the same but the document differs.
        const QSignalBlocker quiet(point->number);
        // The range comes before the value, which would otherwise be clamped to the range of the
        // last showing. Index 4 is shown as 5.
        point->number->setRange(1, document.count());
        point->number->setValue(index + 1);
        follow(*point);
    }
    const bool ok = exec() == QDialog::Accepted;
    // The pointer is dropped as soon as the dialog closes, as the document is only borrowed for
    // the call.
    m_document = nullptr;
    if (!ok)
        return std::nullopt;
    return Answer{m_first.number->value() - 1, m_first.time->text(), m_second.number->value() - 1,
                  m_second.time->text()};
}

/*
 * Builds the labelled spin boxes for the timing limits and puts a set of limits into them. The
 * constructor makes each box and place() names, labels and positions it; show() then goes through
 * forEach(), which pairs each box with its member of TimingLimits.
 */
#include "ui/LimitBoxes.h"

#include "ui/DisplayText.h"
#include "ui/Labels.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// A limit takes two cells, label and box, so the second pair of a row starts at column 2. The box
// is returned so that it can be stored in the same expression.
template <class Box>
Box* place(Box* box, const char* name, std::string_view caption, QWidget* parent, QGridLayout* grid,
           int row, int column) {
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(text(caption));
    auto* label = new QLabel(text(caption), parent);
    label->setBuddy(box);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

QDoubleSpinBox* decimalBox(QWidget* parent, int decimals, double low, double high, double step) {
    auto* box = new QDoubleSpinBox(parent);
    // Decimals come first because setRange rounds to them: under the default of two, a low end of
    // 0.001 would become 0.
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSingleStep(step);
    return box;
}

QSpinBox* wholeBox(QWidget* parent, int low, int high) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    return box;
}

} // namespace

LimitBoxes::LimitBoxes(QWidget* parent, QGridLayout* grid, bool withLineLength) {
    m_charactersPerSecond = place(decimalBox(parent, 1, 1, 99.9, 1), "maxCharactersPerSecondBox",
                                  labels::kMaxCharactersPerSecond, parent, grid, 0, 0);
    // Without this box m_maxLineLength stays null and forEach() passes over it.
    if (withLineLength)
        m_maxLineLength = place(wholeBox(parent, 1, 999), "maxLineLengthBox",
                                labels::kMaxLineLength, parent, grid, 0, 2);
    m_minDuration = place(decimalBox(parent, 3, 0, 60, 0.1), "minDurationBox", labels::kMinDuration,
                          parent, grid, 1, 0);
    m_maxDuration = place(decimalBox(parent, 3, 0.001, 600, 0.5), "maxDurationBox",
                          labels::kMaxDuration, parent, grid, 1, 2);
    m_minGap = place(wholeBox(parent, 0, 100), "minGapBox", labels::kMinGap, parent, grid, 2, 0);
}

void LimitBoxes::show(const TimingLimits& limits) {
    forEach([&](auto* box, auto limit, const char*) {
        const QSignalBlocker quiet(box);
        // A value outside the box's range is clamped: a shortest time of 75 shows as 60.
        box->setValue(limits.*limit);
    });
}

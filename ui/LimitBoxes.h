#pragma once

#include "core/TimingCheck.h"

class QDoubleSpinBox;
class QGridLayout;
class QSpinBox;
class QWidget;

// The boxes of the timing limits with their labels, as the timing check and the fixing of the
// timing both show them: one range, one precision and one name for each limit.
class LimitBoxes {
public:
    // Made in `parent` and laid out in `grid`, two to a row; the longest line only where asked
    // for.
    LimitBoxes(QWidget* parent, QGridLayout* grid, bool withLineLength);

    // Calls visit(box, limit, key) for each limit shown: its box, its member of TimingLimits, and
    // its name among the settings.
    template <class Visit>
    void forEach(Visit&& visit) const {
        visit(m_charactersPerSecond, &TimingLimits::maxCharactersPerSecond,
              "maxCharactersPerSecond");
        visit(m_minDuration, &TimingLimits::minDuration, "minDuration");
        visit(m_maxDuration, &TimingLimits::maxDuration, "maxDuration");
        visit(m_minGap, &TimingLimits::minGapFrames, "minGapFrames");
        if (m_maxLineLength)
            visit(m_maxLineLength, &TimingLimits::maxLineLength, "maxLineLength");
    }

    // The limits shown, without telling anyone.
    void show(const TimingLimits& limits);

private:
    QDoubleSpinBox* m_charactersPerSecond;
    QDoubleSpinBox* m_minDuration;
    QDoubleSpinBox* m_maxDuration;
    QSpinBox* m_minGap;
    QSpinBox* m_maxLineLength = nullptr;
};

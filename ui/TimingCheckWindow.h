#pragma once

#include "core/DocumentListener.h"
#include "core/TimingCheck.h"
#include "ui/LimitBoxes.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QTreeView;
class SubtitleDocument;
class TimingFindingsModel;

// The entries that are hard to read in time, in a window of its own beside the main window: each
// with the limits it breaks, and the limits themselves to edit, which are kept for the next run.
// While shown it follows the list, checking it again at most once per turn of the event loop;
// while closed it keeps nothing and does nothing.
class TimingCheckWindow : public QWidget, private DocumentListener {
    Q_OBJECT
public:
    TimingCheckWindow(SubtitleDocument& document, QWidget* mainWindow);
    ~TimingCheckWindow() override;

    // Shows the window and brings it to the front; the first time right of the main window.
    void showAndRaise();
    // The video's frames a second, 0 while unknown: the gap to the next entry counts frames.
    void setFrameRate(double framesPerSecond);

    const TimingLimits& limits() const { return m_limits; }
    // The limits kept from the last run, also before the window was first shown.
    const TimingLimits& keptLimits();
    // New limits, kept for the next run as if edited here, the list checked again against them.
    void setLimits(const TimingLimits& limits);

signals:
    // An entry of the list was double-clicked.
    void entryChosen(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void entriesInserted(int first, int last) override;
    void entriesChanged(int first, int last) override;
    void entriesRemoved(int first, int last) override;
    void entriesCleared(const std::shared_ptr<const FormerEntries>& former) override;

    void buildControls();
    void followLimitBoxes();
    // The limits kept from the last run, where they are fit for their boxes.
    void loadLimits();
    void checkSoon();
    void check();
    // The columns before the text as wide as the widest of what they show.
    void fitColumns();

    SubtitleDocument& m_document;
    TimingCheck m_check;
    TimingLimits m_limits;
    double m_frameRate = 0;
    bool m_limitsLoaded = false;
    bool m_placed = false;
    QTimer m_checkTimer;

    TimingFindingsModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    QLabel* m_summary = nullptr;
    std::optional<LimitBoxes> m_limitBoxes;
};

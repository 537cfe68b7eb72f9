#pragma once

#include "core/Retiming.h"
#include "core/TimingFix.h"
#include "ui/LimitBoxes.h"

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeView;
class SubtitleDocument;
class TimingFixChangesModel;

// Asks how to mend the timing of the whole list or of the selected rows. Before anything changes
// it shows how many entries each rule changes and every change with its reasons, following each
// setting as it is edited. The rules' settings are kept for the next run; the limits come from
// the timing check, to go back to it.
class FixTimingDialog : public QDialog {
    Q_OBJECT
public:
    // What the fix works on.
    struct Subject {
        const SubtitleDocument& document;
        // The entries of the selected rows; empty when none holds one.
        EntryRange selected;
        // Frames a second; 0 while unknown.
        double frameRate = 0;
        std::vector<double> shotChanges;
        // Empty while the video's speech is not known.
        std::vector<SpeechSpan> speech;
        TimingLimits limits;
    };
    struct Answer {
        TimingFixPlan plan;
        TimingLimits limits;
    };

    explicit FixTimingDialog(QWidget* parent = nullptr);
    ~FixTimingDialog() override;

    // Shows the dialog modally: the changes shown when Apply was pressed, else nothing.
    std::optional<Answer> ask(const Subject& subject);

    // The changes shown now.
    const TimingFixPlan& plan() const { return m_plan; }

private:
    struct RuleRow {
        FixRule rule;
        QCheckBox* check;
        // None for a rule without a figure of its own.
        QSpinBox* value;
        QLabel* count;
    };

    void buildControls();
    void loadSettings();
    void keepSettings() const;
    TimingFixSettings settings() const;
    void previewSoon();
    void preview();

    const Subject* m_subject = nullptr;
    std::vector<std::uint32_t> m_lengths;
    TimingFixPlan m_plan;
    TimingFixSettings m_settings;
    TimingLimits m_limits;
    QTimer m_previewTimer;

    QRadioButton* m_allRadio = nullptr;
    QRadioButton* m_selectedRadio = nullptr;
    std::optional<LimitBoxes> m_limitBoxes;
    std::vector<RuleRow> m_rules;
    QLabel* m_shotsKnown = nullptr;
    QLabel* m_speechKnown = nullptr;
    QTreeView* m_changes = nullptr;
    TimingFixChangesModel* m_model = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

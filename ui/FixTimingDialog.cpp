/*
 * Turns the dialog's controls into settings, plans the timing changes they lead to, and shows that
 * plan until it is applied or dropped. ask() sets the subject, fills the controls, computes a
 * first plan and runs the dialog; each edit then goes through previewSoon() and a timer to
 * preview(), which plans afresh from the untouched list. m_subject is set only while ask() runs
 * and marks whether there is anything to plan for. The model reads m_plan through a pointer, so it
 * is detached before the plan is replaced or moved away. Rule settings are written to QSettings at
 * each edit, limits only travel in the answer.
 */
#include "ui/FixTimingDialog.h"

#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/GraphemeCount.h"
#include "ui/Labels.h"
#include "ui/TimingFixChangesModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <string_view>
#include <type_traits>

namespace {

// The rules the dialog offers, in the order they apply.
struct RuleControl {
    FixRule rule;
    // Names the controls: <name>Check, <name>Box and <name>Count.
    const char* name;
    std::string_view caption;
    // Null for a rule that is only on or off. Such a rule gets no spin box and no stored figure,
    // and its two bounds stay unused. Otherwise the bounds limit both the spin box and what is
    // accepted from the stored settings.
    int TimingFixSettings::*value = nullptr;
    int lowest = 0;
    int highest = 0;
};

// The order here is also the order of the rows in the dialog. The figure of ShotChanges counts
// frames, those of the others milliseconds.
constexpr RuleControl kRuleControls[] = {
    {FixRule::Speech, "speech", labels::kSpeechEdges, &TimingFixSettings::speechMs, 1, 2000},
    {FixRule::LeadIn, "leadIn", labels::kLeadIn, &TimingFixSettings::leadInMs, 1, 5000},
    {FixRule::LeadOut, "leadOut", labels::kLeadOut, &TimingFixSettings::leadOutMs, 1, 5000},
    {FixRule::ShotChanges, "shotChanges", labels::kShotChanges, &TimingFixSettings::shotFrames, 1,
     100},
    {FixRule::MinGap, "minGap", labels::kKeepMinGap},
    {FixRule::Lengthen, "lengthen", labels::kLengthen},
    {FixRule::Shorten, "shorten", labels::kShorten},
    {FixRule::Chain, "chain", labels::kChain, &TimingFixSettings::chainBelowMs, 1, 60000},
};

QString settingsKey(const char* name) {
    return QStringLiteral("fixTiming/") + QString::fromLatin1(name);
}

} // namespace

FixTimingDialog::FixTimingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(text(labels::kFixTimingStep) + QStringLiteral(" - Vantrel"));
    // Must come before buildControls(), which takes the first state of the check boxes and spin
    // boxes from m_settings.
    loadSettings();
    buildControls();
    m_previewTimer.setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, so several changes made in
    // one turn lead to a single plan.
    m_previewTimer.setInterval(0);
    connect(&m_previewTimer, &QTimer::timeout, this, &FixTimingDialog::preview);
    resize(720, 560);
}

FixTimingDialog::~FixTimingDialog() = default;

void FixTimingDialog::loadSettings() {
    const QSettings settings;
    bool ok = false;
    std::uint16_t offered = 0;
    // Collects the bits of the rules that have a check box, so that a stored bit without one
    // cannot switch on something the user is unable to see or turn off.
    for (const RuleControl& control : kRuleControls)
        offered |= ruleBit(control.rule);
    // A missing or unreadable value leaves ok false and the default rules in place. The range is
    // checked before narrowing: 0x10001 would otherwise be cut to 1 and pass for a valid set.
    const uint rules = settings.value(settingsKey("rules")).toUInt(&ok);
    if (ok && rules <= 0xFFFF)
        m_settings.rules = static_cast<std::uint16_t>(rules) & offered;
    for (const RuleControl& control : kRuleControls) {
        if (!control.value)
            continue;
        const int value = settings.value(settingsKey(control.name)).toInt(&ok);
        // A figure outside the rule's range is ignored rather than clamped, so a stored 0 for
        // speech, whose range is 1 to 2000, leaves the default.
        if (ok && value >= control.lowest && value <= control.highest)
            m_settings.*control.value = value;
    }
}

void FixTimingDialog::keepSettings() const {
    QSettings settings;
    // Read from the controls, not from m_settings, which keeps the values loaded at the start.
    const TimingFixSettings now = this->settings();
    settings.setValue(settingsKey("rules"), uint(now.rules));
    for (const RuleControl& control : kRuleControls) {
        if (control.value)
            settings.setValue(settingsKey(control.name), now.*control.value);
    }
}

void FixTimingDialog::buildControls() {
    m_allRadio = new QRadioButton(this);
    m_allRadio->setObjectName(QStringLiteral("allEntriesRadio"));
    m_selectedRadio = new QRadioButton(this);
    m_selectedRadio->setObjectName(QStringLiteral("selectedRowsRadio"));
    auto* scope = new QButtonGroup(this);
    scope->addButton(m_allRadio);
    scope->addButton(m_selectedRadio);
    // The two buttons exclude each other, so watching one of them catches a change in either
    // direction.
    connect(m_selectedRadio, &QRadioButton::toggled, this, &FixTimingDialog::previewSoon);
    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(m_allRadio);
    scopeRow->addWidget(m_selectedRadio);
    scopeRow->addStretch(1);

    auto* limitsBox = new QGroupBox(text(labels::kLimits), this);
    auto* limitsGrid = new QGridLayout(limitsBox);
    m_limitBoxes.emplace(limitsBox, limitsGrid, false);
    limitsGrid->setColumnStretch(4, 1);
    // The lambda is generic because the box type, and with it the type of the value, is deduced
    // for each limit. Unlike the rule handlers below it does not call keepSettings(): an edited
    // limit goes into m_limits and leaves the dialog in the answer.
    m_limitBoxes->forEach([this](auto* box, auto limit, const char*) {
        using Box = std::remove_pointer_t<decltype(box)>;
        // Only what the user edits: a box rounds what it shows, and the other limits stay exact.
        connect(box, &Box::valueChanged, this, [this, limit](auto value) {
            m_limits.*limit = value;
            previewSoon();
        });
    });

    auto* rulesBox = new QGroupBox(text(labels::kRules), this);
    auto* rulesGrid = new QGridLayout(rulesBox);
    for (const RuleControl& control : kRuleControls) {
        // Each pass adds one entry to m_rules at its end, so the size so far is the grid row of
        // this rule.
        const int row = static_cast<int>(m_rules.size());
        const QString name = QString::fromLatin1(control.name);
        auto* check = new QCheckBox(text(control.caption), rulesBox);
        check->setObjectName(name + QStringLiteral("Check"));
        // The state is set before the signals are connected. Connected earlier, it would call
        // keepSettings() while m_rules is still incomplete, and the rules without a row yet would
        // be stored as off.
        check->setChecked(m_settings.has(control.rule));
        rulesGrid->addWidget(check, row, 0);
        QSpinBox* value = nullptr;
        if (control.value) {
            value = new QSpinBox(rulesBox);
            value->setObjectName(name + QStringLiteral("Box"));
            value->setAccessibleName(text(control.caption));
            value->setRange(control.lowest, control.highest);
            value->setValue(m_settings.*control.value);
            value->setEnabled(check->isChecked());
            rulesGrid->addWidget(value, row, 1);
            // Switching a rule off only disables its box. The figure stays in it and is still
            // saved, so it is there when the rule is switched on again.
            connect(check, &QCheckBox::toggled, value, &QWidget::setEnabled);
            connect(value, &QSpinBox::valueChanged, this, [this] {
                keepSettings();
                previewSoon();
            });
        }
        auto* count = new QLabel(rulesBox);
        count->setObjectName(name + QStringLiteral("Count"));
        rulesGrid->addWidget(count, row, 2);
        // Saved at once, so the choice of rules is kept even when the dialog is then cancelled.
        connect(check, &QCheckBox::toggled, this, [this] {
            keepSettings();
            previewSoon();
        });
        if (control.rule == FixRule::ShotChanges) {
            m_shotsKnown = new QLabel(rulesBox);
            m_shotsKnown->setObjectName(QStringLiteral("shotChangesKnown"));
            rulesGrid->addWidget(m_shotsKnown, row, 3);
        }
        if (control.rule == FixRule::Speech) {
            m_speechKnown = new QLabel(rulesBox);
            m_speechKnown->setObjectName(QStringLiteral("speechKnown"));
            rulesGrid->addWidget(m_speechKnown, row, 3);
        }
        m_rules.push_back({control.rule, check, value, count});
    }
    rulesGrid->setColumnStretch(3, 1);

    m_model = new TimingFixChangesModel(this);
    m_changes = new QTreeView(this);
    m_changes->setObjectName(QStringLiteral("fixTimingChanges"));
    m_changes->setAccessibleName(text(labels::kFixTimingStep));
    m_changes->setModel(m_model);
    m_changes->setRootIsDecorated(false);
    m_changes->setItemsExpandable(false);
    // Rows of one height and columns of fixed widths: a long list costs nothing to lay out.
    m_changes->setUniformRowHeights(true);
    m_changes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_changes->setSelectionBehavior(QAbstractItemView::SelectRows);
    const QFontMetrics metrics = m_changes->fontMetrics();
    m_changes->header()->setStretchLastSection(true);
    m_changes->header()->resizeSection(TimingFixChangesModel::EntryColumn,
                                       metrics.horizontalAdvance(QStringLiteral("0000000")));
    for (const int column :
         {TimingFixChangesModel::StartColumn, TimingFixChangesModel::FinishColumn,
          TimingFixChangesModel::NewStartColumn, TimingFixChangesModel::NewFinishColumn})
        m_changes->header()->resizeSection(
            column, metrics.horizontalAdvance(QStringLiteral("00:00:00:0000")));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("fixTimingSummary"));
    m_summary->setTextFormat(Qt::PlainText);

    m_applyButton = new QPushButton(text(labels::kApply), this);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_cancelButton = new QPushButton(text(labels::kCancel), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // With no default button left, Enter in a spin box cannot apply or cancel by accident.
    for (QPushButton* button : {m_applyButton, m_cancelButton})
        button->setAutoDefault(false);
    connect(m_applyButton, &QPushButton::clicked, this, [this] {
        // What is applied is what the settings ask for now.
        if (m_previewTimer.isActive())
            preview();
        if (!m_plan.changes.empty())
            accept();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(scopeRow);
    layout->addWidget(limitsBox);
    layout->addWidget(rulesBox);
    layout->addWidget(m_changes, 1);
    layout->addLayout(buttons);
}

TimingFixSettings FixTimingDialog::settings() const {
    TimingFixSettings settings = m_settings;
    // The copy brings along the loaded figures; the rule bits are built anew from the check boxes,
    // so a rule that was unticked does not linger.
    settings.rules = 0;
    for (const RuleRow& row : m_rules) {
        if (row.check->isChecked())
            settings.rules |= ruleBit(row.rule);
    }
    for (const RuleControl& control : kRuleControls) {
        for (const RuleRow& row : m_rules) {
            // row.value is set exactly when control.value is, because buildControls() makes the
            // box under that condition; the member pointer is therefore never null here.
            if (row.rule == control.rule && row.value)
                settings.*control.value = row.value->value();
        }
    }
    settings.limits = m_limits;
    return settings;
}

std::optional<FixTimingDialog::Answer> FixTimingDialog::ask(const Subject& subject) {
    // Only the address is kept. The subject outlives its use because exec() below blocks until the
    // dialog closes and the pointer is cleared before returning.
    m_subject = &subject;
    const SubtitleDocument& document = subject.document;
    // Measured once per run, since no setting in the dialog alters the texts; each preview reuses
    // the result.
    m_lengths = readingLengths(document.entries(), document.charset(), countGraphemeClusters);
    m_limits = subject.limits;
    m_limitBoxes->show(m_limits);
    // Both ends belong to the range: entries 4 to 6 make 6 - 4 + 1 = 3. An empty range is handled
    // apart and counts as 0.
    const int selected =
        subject.selected.empty() ? 0 : subject.selected.last - subject.selected.first + 1;
    m_allRadio->setText(text(labels::kAllEntries).arg(document.count()));
    m_selectedRadio->setText(text(labels::kSelectedRows).arg(selected));
    m_selectedRadio->setEnabled(selected > 0);
    // The selected rows when more than one is chosen; one row is where the cursor happens to be.
    (selected > 1 ? m_selectedRadio : m_allRadio)->setChecked(true);
    m_shotsKnown->setText(text(labels::kShotChangesKnown).arg(subject.shotChanges.size()));
    m_speechKnown->setText(text(labels::kSpeechKnown).arg(subject.speech.size()));
    // Called directly so that the dialog opens with a finished plan. It also stops the timer that
    // checking a radio button above may have started.
    preview();

    const bool applied = exec() == QDialog::Accepted;
    // Nothing of the list is kept while the dialog is not shown.
    m_model->setPlan(nullptr);
    std::optional<Answer> answer;
    // Moving the plan out is possible only now that the model no longer points at it. After a
    // cancel the plan is simply dropped below.
    if (applied)
        answer = Answer{std::move(m_plan), settings().limits};
    m_plan = {};
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<std::uint32_t>().swap(m_lengths);
    m_subject = nullptr;
    return answer;
}

// Restarts the timer if it is already running. Without a subject, as before the first ask(), there
// is nothing to plan and the edit is only saved.
void FixTimingDialog::previewSoon() {
    if (m_subject)
        m_previewTimer.start();
}

void FixTimingDialog::preview() {
    // A direct call makes a pending one needless. The timer can also fire after ask() has ended,
    // when an edit was followed at once by Cancel; the test of m_subject catches that.
    m_previewTimer.stop();
    if (!m_subject)
        return;
    const EntryList& entries = m_subject->document.entries();
    const EntryRange range =
        m_selectedRadio->isChecked() ? m_subject->selected : EntryRange::all(entries);
    const TimingFixSettings now = settings();
    // The model must let go before the assignment below frees the changes it reads.
    m_model->setPlan(nullptr);
    m_plan = planTimingFix({entries, range, m_lengths, m_subject->frameRate, m_subject->shotChanges,
                            m_subject->speech},
                           now);
    m_model->setPlan(&m_plan);
    // A rule that is off shows an empty text instead of a count, which sets it apart from a rule
    // that is on and changes 0 entries.
    for (const RuleRow& row : m_rules)
        row.count->setText(
            now.has(row.rule)
                ? text(labels::kEntriesChanged).arg(m_plan.changedBy[std::size_t(row.rule)])
                : QString());
    m_summary->setText(m_plan.changes.empty()
                           ? text(labels::kNothingToChange)
                           : text(labels::kEntriesToChange).arg(m_plan.changes.size()));
    // The same condition is tested again in the Apply handler, because the plan it computes at the
    // last moment may turn out empty.
    m_applyButton->setEnabled(!m_plan.changes.empty());
}

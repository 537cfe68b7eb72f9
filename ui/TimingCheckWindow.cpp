#include "ui/TimingCheckWindow.h"

#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/GraphemeCount.h"
#include "ui/Labels.h"
#include "ui/TimingFindingsModel.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QShowEvent>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <type_traits>

namespace {

QString settingsKey(const char* name) {
    return QStringLiteral("timingCheck/") + QString::fromLatin1(name);
}

} // namespace

TimingCheckWindow::TimingCheckWindow(SubtitleDocument& document, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_document(document), m_check(countGraphemeClusters) {
    setWindowTitle(text(labels::kTimingCheck) + QStringLiteral(" - Vantrel"));
    buildControls();
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &TimingCheckWindow::check);
    followLimitBoxes();
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const std::optional<int> entry = m_model->entryAt(index.row()))
            emit entryChosen(*entry);
    });
    m_document.addListener(*this);
}

TimingCheckWindow::~TimingCheckWindow() {
    m_document.removeListener(*this);
}

void TimingCheckWindow::buildControls() {
    const auto spinBox = [this](auto* box, const char* name, std::string_view caption,
                                QGridLayout* grid, int row, int column) {
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(text(caption));
        auto* label = new QLabel(text(caption), this);
        label->setBuddy(box);
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
    };
    auto* limits = new QGridLayout;
    m_charactersPerSecondBox = new QDoubleSpinBox(this);
    m_charactersPerSecondBox->setDecimals(1);
    m_charactersPerSecondBox->setRange(1, 99.9);
    spinBox(m_charactersPerSecondBox, "maxCharactersPerSecondBox", labels::kMaxCharactersPerSecond,
            limits, 0, 0);
    m_maxLineLengthBox = new QSpinBox(this);
    m_maxLineLengthBox->setRange(1, 999);
    spinBox(m_maxLineLengthBox, "maxLineLengthBox", labels::kMaxLineLength, limits, 0, 2);
    m_minDurationBox = new QDoubleSpinBox(this);
    m_minDurationBox->setDecimals(3);
    m_minDurationBox->setRange(0, 60);
    m_minDurationBox->setSingleStep(0.1);
    spinBox(m_minDurationBox, "minDurationBox", labels::kMinDuration, limits, 1, 0);
    m_maxDurationBox = new QDoubleSpinBox(this);
    m_maxDurationBox->setDecimals(3);
    m_maxDurationBox->setRange(0.001, 600);
    m_maxDurationBox->setSingleStep(0.5);
    spinBox(m_maxDurationBox, "maxDurationBox", labels::kMaxDuration, limits, 1, 2);
    m_minGapBox = new QSpinBox(this);
    m_minGapBox->setRange(0, 100);
    spinBox(m_minGapBox, "minGapBox", labels::kMinGap, limits, 2, 0);
    limits->setColumnStretch(4, 1);

    m_model = new TimingFindingsModel(m_document, this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("timingFindings"));
    m_list->setAccessibleName(text(labels::kTimingCheck));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // Rows of one height and columns of fixed widths: a long list costs nothing to lay out.
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    const QFontMetrics metrics = m_list->fontMetrics();
    m_list->header()->setStretchLastSection(true);
    m_list->header()->resizeSection(TimingFindingsModel::EntryColumn,
                                    metrics.horizontalAdvance(QStringLiteral("0000000")));
    m_list->header()->resizeSection(TimingFindingsModel::StartColumn,
                                    metrics.horizontalAdvance(QStringLiteral("00:00:00:0000")));
    m_list->header()->resizeSection(
        TimingFindingsModel::ReasonsColumn,
        metrics.horizontalAdvance(QStringLiteral("00.0 characters a second; shown only 0.000 s")));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("timingSummary"));
    m_summary->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(limits);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
}

template <class Visit>
void TimingCheckWindow::forEachLimit(Visit&& visit) {
    visit(m_charactersPerSecondBox, &TimingLimits::maxCharactersPerSecond,
          "maxCharactersPerSecond");
    visit(m_minDurationBox, &TimingLimits::minDuration, "minDuration");
    visit(m_maxDurationBox, &TimingLimits::maxDuration, "maxDuration");
    visit(m_minGapBox, &TimingLimits::minGapFrames, "minGapFrames");
    visit(m_maxLineLengthBox, &TimingLimits::maxLineLength, "maxLineLength");
}

void TimingCheckWindow::followLimitBoxes() {
    forEachLimit([this](auto* box, auto limit, const char* key) {
        using Box = std::remove_pointer_t<decltype(box)>;
        // Only what the user edits: a box rounds what it shows, and the other limits stay exact.
        connect(box, &Box::valueChanged, this, [this, limit, key](auto value) {
            m_limits.*limit = value;
            QSettings().setValue(settingsKey(key), value);
            checkSoon();
        });
    });
}

void TimingCheckWindow::loadLimits() {
    const QSettings settings;
    forEachLimit([&](auto* box, auto limit, const char* key) {
        using Value = std::remove_reference_t<decltype(m_limits.*limit)>;
        bool ok = false;
        const double value = settings.value(settingsKey(key)).toDouble(&ok);
        if (ok && value >= box->minimum() && value <= box->maximum() &&
            static_cast<Value>(value) == value)
            m_limits.*limit = static_cast<Value>(value);
        const QSignalBlocker quiet(box);
        box->setValue(m_limits.*limit);
    });
}

void TimingCheckWindow::showAndRaise() {
    if (!m_placed) {
        const QWidget* main = parentWidget();
        resize(qMax(main->width(), 560), main->height());
        move(main->frameGeometry().right() + 1, main->frameGeometry().top());
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void TimingCheckWindow::setFrameRate(double framesPerSecond) {
    if (framesPerSecond == m_frameRate)
        return;
    m_frameRate = framesPerSecond;
    if (isVisible())
        checkSoon();
}

void TimingCheckWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Back from being minimised: it followed the list meanwhile.
    if (event->spontaneous())
        return;
    if (!m_limitsLoaded) {
        loadLimits();
        m_limitsLoaded = true;
    }
    check();
}

void TimingCheckWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimised, it still follows the list.
    if (event->spontaneous())
        return;
    m_checkTimer.stop();
    m_check.forget();
    m_model->setFindings({});
}

void TimingCheckWindow::entriesInserted(int first, int last) {
    if (!isVisible())
        return;
    m_check.entriesInserted(first, last);
    checkSoon();
}

void TimingCheckWindow::entriesChanged(int first, int last) {
    if (!isVisible())
        return;
    m_check.entriesChanged(first, last);
    checkSoon();
}

void TimingCheckWindow::entriesRemoved(int first, int last) {
    if (!isVisible())
        return;
    m_check.entriesRemoved(first, last);
    checkSoon();
}

void TimingCheckWindow::entriesCleared(const std::shared_ptr<const FormerEntries>&) {
    if (!isVisible())
        return;
    m_check.forget();
    checkSoon();
}

void TimingCheckWindow::checkSoon() {
    m_model->setOutdated();
    m_checkTimer.start();
}

void TimingCheckWindow::check() {
    m_checkTimer.stop();
    m_model->setFindings(
        m_check.run(m_document.entries(), m_document.charset(), m_limits, m_frameRate));
    const std::size_t found = m_model->findings().size();
    m_summary->setText(found == 0 ? text(labels::kAllWithinLimits)
                                  : text(labels::kEntriesOverLimits).arg(found));
}

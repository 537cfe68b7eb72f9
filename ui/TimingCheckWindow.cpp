/*
 * Keeps a list of the entries that break the timing limits in step with the document while the
 * window is open. Document changes, edited limits and a new frame rate all go through checkSoon(),
 * which marks the findings outdated and starts a timer; check() then runs once for all of them and
 * refills the model, the summary and the column widths. Limits are loaded from the settings on
 * first need, and edits in the boxes are written back at once. Closing the window drops the
 * findings and what the check remembers, so opening it starts afresh.
 */
#include "ui/TimingCheckWindow.h"

#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/GraphemeCount.h"
#include "ui/Labels.h"
#include "ui/LimitBoxes.h"
#include "ui/TimingFindingsModel.h"
#include "ui/WindowPlacement.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace {

// Used for both reading and writing, so the two agree; a different prefix would leave the limits
// stored so far unread.
QString settingsKey(const char* name) {
    return QStringLiteral("timingCheck/") + QString::fromLatin1(name);
}

} // namespace

TimingCheckWindow::TimingCheckWindow(SubtitleDocument& document, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_document(document), m_check(countGraphemeClusters) {
    setWindowTitle(text(labels::kTimingCheck) + QStringLiteral(" - Vantrel"));
    buildControls();
    m_checkTimer.setSingleShot(true);
    // With an interval of 0 it fires once the event loop is reached again. Starting it while it
    // waits only restarts it, so a hundred changes made in one go lead to one check.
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
    auto* limits = new QGridLayout;
    // Built here and not in the constructor's initialiser list, as the boxes need the layout they
    // go into. followLimitBoxes() relies on it being filled.
    m_limitBoxes.emplace(this, limits, true);
    limits->setColumnStretch(4, 1);

    m_model = new TimingFindingsModel(m_document, this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("timingFindings"));
    m_list->setAccessibleName(text(labels::kTimingCheck));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // Rows of one height: a long list costs nothing to lay out.
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // fitColumns() sizes the columns before the last, which takes the width that is left.
    m_list->header()->setStretchLastSection(true);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("timingSummary"));
    m_summary->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(limits);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
}

void TimingCheckWindow::followLimitBoxes() {
    // The lambda is generic because the boxes differ in type, and with them the type of the limit.
    // `limit` is a pointer to a member of TimingLimits, so `m_limits.*limit` is the very field
    // that this box edits.
    m_limitBoxes->forEach([this](auto* box, auto limit, const char* key) {
        using Box = std::remove_pointer_t<decltype(box)>;
        // Only what the user edits: a box rounds what it shows, and the other limits stay exact.
        connect(box, &Box::valueChanged, this, [this, limit, key](auto value) {
            m_limits.*limit = value;
            QSettings().setValue(settingsKey(key), value);
            // Closed, it checks nothing: the limits may be set from elsewhere meanwhile.
            if (isVisible())
                checkSoon();
        });
    });
}

void TimingCheckWindow::loadLimits() {
    const QSettings settings;
    m_limitBoxes->forEach([&](auto* box, auto limit, const char* key) {
        using Value = std::remove_reference_t<decltype(m_limits.*limit)>;
        bool ok = false;
        const double value = settings.value(settingsKey(key)).toDouble(&ok);
        // A stored value is taken only if it is a number, lies within the box's range and survives
        // the conversion: 42.5 for a whole-number limit becomes 42, differs, and is refused. The
        // range is tested before the cast, as casting a double too large for an int is undefined.
        // A missing key fails `ok`, and the limit keeps its default.
        if (ok && value >= box->minimum() && value <= box->maximum() &&
            static_cast<Value>(value) == value)
            m_limits.*limit = static_cast<Value>(value);
        // Without this, the box would report its rounded value and followLimitBoxes() would store
        // it: in a box of two decimals, 0.0834 would come back as 0.08.
        const QSignalBlocker quiet(box);
        box->setValue(m_limits.*limit);
    });
}

const TimingLimits& TimingCheckWindow::keptLimits() {
    // Loads once only, so that later calls return the limits as edited since. limits() does not
    // load, so before this has run it gives the defaults.
    if (!m_limitsLoaded) {
        loadLimits();
        m_limitsLoaded = true;
    }
    return m_limits;
}

void TimingCheckWindow::setLimits(const TimingLimits& limits) {
    // The stored limits must be in the boxes first, since a box emits nothing when set to what it
    // already shows. With 20 stored and a box still at its default of 17, setting 17 would change
    // nothing, and a later load would bring back 20.
    keptLimits();
    // Only the boxes are set; their valueChanged handlers update m_limits, save the value and ask
    // for a check if the window is visible.
    m_limitBoxes->forEach(
        [&](auto* box, auto limit, const char*) { box->setValue(limits.*limit); });
}

void TimingCheckWindow::showAndRaise() {
    if (!m_placed) {
        const QWidget* main = parentWidget();
        // Its frame is taken to be as thick as the main window's.
        const QSize frame = main->frameGeometry().size() - main->geometry().size();
        const QRect placed = placedBeside(main->frameGeometry(),
                                          QSize(qMax(main->width(), 560), main->height()) + frame,
                                          main->screen()->availableGeometry());
        // resize() takes the size without the frame, while move() places the frame's corner. With
        // a main window of 1000 by 700 in a frame of 1016 by 739, the frame adds 16 by 39: that is
        // included when the place is sought and taken off again here.
        resize(placed.size() - frame);
        move(placed.topLeft());
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void TimingCheckWindow::setFrameRate(double framesPerSecond) {
    if (framesPerSecond == m_frameRate)
        return;
    // Noted even while the window is closed, because the check on opening uses it.
    m_frameRate = framesPerSecond;
    if (isVisible())
        checkSoon();
}

void TimingCheckWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Back from being minimised: it followed the list meanwhile.
    if (event->spontaneous())
        return;
    // Must precede check(), which reads m_limits directly and would otherwise judge by the
    // defaults at the first opening.
    keptLimits();
    check();
}

void TimingCheckWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimised, it still follows the list.
    if (event->spontaneous())
        return;
    // A check still waiting would fill the list of the closed window again.
    m_checkTimer.stop();
    // The document's changes are ignored while the window is closed, so anything remembered by
    // entry index could be wrong by the next opening.
    m_check.forget();
    m_model->setFindings({});
}

void TimingCheckWindow::entriesInserted(int first, int last) {
    if (!isVisible())
        return;
    // Passed on at once and in the order the changes happen, though the check waits: each range of
    // indexes refers to the list as it is after the changes before it.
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
    // Marked at once, because until the timer fires the findings still describe the entries as
    // they were.
    m_model->setOutdated();
    m_checkTimer.start();
}

void TimingCheckWindow::check() {
    // showEvent() calls this directly, so a check that is already waiting is dropped and not run a
    // second time.
    m_checkTimer.stop();
    m_model->setFindings(
        m_check.run(m_document.entries(), m_document.charset(), m_limits, m_frameRate));
    const std::size_t found = m_model->findings().size();
    m_summary->setText(found == 0 ? text(labels::kAllWithinLimits)
                                  : text(labels::kEntriesOverLimits).arg(found));
    fitColumns();
}

void TimingCheckWindow::fitColumns() {
    // Measured on one made-up finding that has every reason found and each figure at its largest:
    // as wide as the widest row, without laying out a hundred thousand rows after each change.
    TimingFinding widest;
    // The maxima may come from different entries, the longest duration from one and the largest
    // gap from another, so the row measured need not exist in the list.
    for (const TimingFinding& finding : m_model->findings()) {
        widest.index = std::max(widest.index, finding.index);
        widest.problems |= finding.problems;
        widest.charactersPerSecond =
            std::max(widest.charactersPerSecond, finding.charactersPerSecond);
        widest.duration = std::max(widest.duration, finding.duration);
        widest.gap = std::max(widest.gap, finding.gap);
        widest.longestLine = std::max(widest.longestLine, finding.longestLine);
    }
    const QFontMetrics metrics = m_list->fontMetrics();
    // What a cell adds around its text, and a pixel or two for rounding.
    const int padding =
        2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 4;
    // The header counts too, as it can be wider than the cells: a text of 40 pixels under a header
    // of 52, with a padding of 12, gives 64.
    const auto fit = [&](int column, const QString& widestText) {
        const QString header =
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        m_list->header()->resizeSection(column,
                                        padding + std::max(metrics.horizontalAdvance(widestText),
                                                           metrics.horizontalAdvance(header)));
    };
    // Only the number of digits matters: a highest index of 1233 is entry 1234 and is measured as
    // "0000".
    fit(TimingFindingsModel::EntryColumn, QString(QString::number(widest.index + 1).size(), u'0'));
    fit(TimingFindingsModel::StartColumn, QStringLiteral("00:00:00:000"));
    fit(TimingFindingsModel::ReasonsColumn, TimingFindingsModel::reasons(widest));
}

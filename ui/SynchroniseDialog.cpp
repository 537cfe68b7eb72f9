/*
 * Lets the user line the entries up with speech taken from the open video or from a reference
 * file, and hands back new times without changing the document. ask() holds the subject for one
 * modal run and starts search(), which picks the speech and passes the result to show(), or a
 * message to clearFindings(). While the video's sound is still being read, search() stops early
 * and videoProgressed() calls it again at the end. Each outcome first goes through
 * clearFindings(), so m_times is filled and Apply enabled only by a search that gave usable times.
 */
#include "ui/SynchroniseDialog.h"

#include "core/Errors.h"
#include "core/SpeechFrames.h"
#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/Labels.h"
#include "ui/VideoFacts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The width is also the number of columns pictureOf() samples, and the label is fixed to this
// size.
constexpr QSize kPictureSize(480, 44);
const QColor kPictureBackground(30, 30, 34);
const QColor kSpeechColour(120, 210, 160);
// Parts take turns of these, so that where one ends shows.
const QColor kPartColours[] = {QColor(110, 160, 255), QColor(255, 170, 60)};

// A share of 0.876 gives "88": a whole number without a percent sign.
QString percent(double share) {
    return QString::number(std::lround(share * 100));
}

// The recording's speech along the top, the entries where Apply puts them along the bottom, each
// part in its colour, over the whole length of both.
QPixmap pictureOf(const std::vector<std::uint8_t>& speech, const EntryList& entries,
                  const Synchronisation& sync) {
    QPixmap picture(kPictureSize);
    picture.fill(kPictureBackground);
    // Present times go in first and new times over them, so an entry that gets no new time is
    // drawn where it stands.
    std::vector<std::pair<std::int64_t, std::int64_t>> placed(
        static_cast<std::size_t>(entries.count()));
    for (int i = 0; i < entries.count(); ++i)
        placed[static_cast<std::size_t>(i)] = {millisecondsOf(entries.at(i).startSeconds),
                                               millisecondsOf(entries.at(i).finishSeconds)};
    for (const NewTimes& t : sync.retiming.times)
        placed[static_cast<std::size_t>(t.index)] = {t.start, t.finish};
    // The scale ends at the later of the speech's end and the last finish, so neither strip runs
    // out of the picture.
    std::int64_t end = static_cast<std::int64_t>(speech.size()) * kSpeechFrameMilliseconds;
    for (const auto& [start, finish] : placed)
        end = std::max(end, finish);
    // Without speech and entries there is no length to divide by below.
    if (end <= 0)
        return picture;
    const int width = kPictureSize.width();
    const int half = kPictureSize.height() / 2;
    // Multiplied before dividing, in 64 bits: with an end of 4,800,000 ms, 2,400,000 ms falls on
    // pixel 240.
    const auto xOf = [&](std::int64_t ms) { return static_cast<int>(ms * width / end); };
    QPainter painter(&picture);
    // A pixel is speech when any of a few frames it spans is: bounded by the width, not the
    // film's length.
    for (int x = 0; x < width; ++x) {
        // With the same end, a pixel spans 10,000 ms, so pixel 3 covers the frames from 30,000 up
        // to 40,000 ms.
        const std::int64_t from = end * x / width / kSpeechFrameMilliseconds;
        const std::int64_t to = end * (x + 1) / width / kSpeechFrameMilliseconds;
        // At most 15 frames are looked at for each pixel: a span of 1000 frames is stepped by 125,
        // which makes 8 looks, while a span of 15 is still stepped by 1.
        const std::int64_t step = std::max<std::int64_t>(1, (to - from) / 8);
        bool any = false;
        // Entries may finish after the speech ends; frames beyond it count as silence.
        for (std::int64_t f = from; f < to && !any; f += step)
            any = f < static_cast<std::int64_t>(speech.size()) &&
                  speech[static_cast<std::size_t>(f)] != 0;
        if (any)
            painter.fillRect(x, 2, 1, half - 4, kSpeechColour);
    }
    const std::vector<SyncPart>& parts = sync.finding.parts;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const QColor colour = kPartColours[p % std::size(kPartColours)];
        // First and last are zero-based entry indices, both included. Entries outside the parts
        // are not drawn.
        for (int i = parts[p].first; i <= parts[p].last; ++i) {
            const auto& [start, finish] = placed[static_cast<std::size_t>(i)];
            const int x = xOf(start);
            // An entry shorter than a pixel still gets one. With a half of 22, speech fills rows 2
            // to 19 and entries rows 24 to 41.
            painter.fillRect(x, half + 2, std::max(1, xOf(finish) - x), half - 4, colour);
        }
    }
    return picture;
}

} // namespace

// The widgets are children of the dialog, which deletes them. No subject exists yet, so nothing is
// searched here.
SynchroniseDialog::SynchroniseDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(text(labels::kSynchroniseStep) + QStringLiteral(" - Vantrel"));
    m_videoRadio = new QRadioButton(text(labels::kSyncToVideo), this);
    m_videoRadio->setObjectName(QStringLiteral("videoSpeechRadio"));
    m_referenceRadio = new QRadioButton(text(labels::kSyncToReference), this);
    m_referenceRadio->setObjectName(QStringLiteral("referenceRadio"));
    auto* sources = new QButtonGroup(this);
    sources->addButton(m_videoRadio);
    sources->addButton(m_referenceRadio);
    m_referenceEdit = new QLineEdit(this);
    m_referenceEdit->setObjectName(QStringLiteral("referenceEdit"));
    // The name comes only from chooseReference(), so the field cannot differ from the file last
    // chosen.
    m_referenceEdit->setReadOnly(true);
    m_referenceEdit->setAccessibleName(text(labels::kSyncToReference));
    m_chooseButton = new QPushButton(text(labels::kChooseFile), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseReferenceButton"));

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // Error messages are shown here too; characters that look like markup must appear as they are.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("soundProgress"));
    // Thousandths, matching the scaling in videoProgressed().
    m_progress->setRange(0, 1000);
    m_progress->hide();
    m_partsView = new QTreeWidget(this);
    m_partsView->setObjectName(QStringLiteral("partsView"));
    m_partsView->setRootIsDecorated(false);
    m_partsView->setHeaderLabels({text(labels::kSyncPartColumn), text(labels::kSyncEntriesColumn),
                                  text(labels::kSyncOffsetColumn)});
    m_partsView->setMinimumHeight(90);
    m_ratioLabel = new QLabel(this);
    m_ratioLabel->setObjectName(QStringLiteral("ratioLabel"));
    m_agreementLabel = new QLabel(this);
    m_agreementLabel->setObjectName(QStringLiteral("agreementLabel"));
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    m_pictureLabel->setFixedSize(kPictureSize);

    m_applyButton = new QPushButton(text(labels::kApply), this);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_cancelButton = new QPushButton(text(labels::kCancel), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_applyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chooseButton, &QPushButton::clicked, this, &SynchroniseDialog::chooseReference);
    // Switching sources toggles both buttons. Only the one switched on acts, so each switch makes
    // one search, and none outside ask().
    connect(m_videoRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && m_subject)
            search();
    });
    connect(m_referenceRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && m_subject)
            search();
    });

    auto* reference = new QHBoxLayout;
    reference->addWidget(m_referenceRadio);
    reference->addWidget(m_referenceEdit, 1);
    reference->addWidget(m_chooseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_videoRadio);
    layout->addLayout(reference);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progress);
    layout->addWidget(m_partsView, 1);
    layout->addWidget(m_ratioLabel);
    layout->addWidget(m_agreementLabel);
    layout->addWidget(m_pictureLabel);
    layout->addLayout(buttons);
}

// The subject is kept by address and must outlive the call. A reference read in an earlier call is
// still there and is used again.
std::optional<std::vector<NewTimes>> SynchroniseDialog::ask(const Subject& subject) {
    m_subject = &subject;
    const bool hasVideo = !subject.video.fileName().isEmpty();
    m_videoRadio->setEnabled(hasVideo);
    const QMetaObject::Connection progress =
        connect(&subject.video, &VideoFacts::progressed, this, &SynchroniseDialog::videoProgressed);
    {
        // The subject is already set, so a toggle would search at once. The explicit search()
        // below covers both a changed button and one that was checked already, which sends no
        // signal.
        const QSignalBlocker quietVideo(m_videoRadio);
        const QSignalBlocker quietReference(m_referenceRadio);
        (hasVideo ? m_videoRadio : m_referenceRadio)->setChecked(true);
    }
    search();
    // The signals that lead to further searches arrive while this runs.
    const bool applied = exec() == QDialog::Accepted;
    disconnect(progress);
    m_subject = nullptr;
    m_waitingForSound = false;
    // Emptied on cancel as well, so no times are left over for the next call.
    std::vector<NewTimes> times = std::move(m_times);
    m_times.clear();
    if (!applied)
        return std::nullopt;
    return times;
}

void SynchroniseDialog::clearFindings(const QString& status) {
    m_times.clear();
    m_applyButton->setEnabled(false);
    m_partsView->clear();
    m_ratioLabel->clear();
    m_agreementLabel->clear();
    m_pictureLabel->clear();
    m_progress->hide();
    m_statusLabel->setText(status);
}

// Can be called again at any point during ask(): it starts from the state of the buttons and the
// video, and drops an earlier wait.
void SynchroniseDialog::search() {
    m_waitingForSound = false;
    if (m_referenceRadio->isChecked()) {
        // Empty before a file is chosen and also after one that could not be read.
        if (m_referenceSpeech.empty())
            return clearFindings(text(labels::kSyncChooseReference));
        return show(synchronise(m_subject->document.entries(), m_referenceSpeech),
                    m_referenceSpeech);
    }
    VideoFacts& video = m_subject->video;
    if (video.fileName().isEmpty())
        return clearFindings(text(labels::kSyncNoVideo));
    if (const std::string_view missing = video.analysisUnavailable(); !missing.empty())
        return clearFindings(text(missing));
    const TaskState sound = video.soundState();
    if (sound == TaskState::Done) {
        const std::vector<std::uint8_t> speech = video.speech();
        return show(synchronise(m_subject->document.entries(), speech), speech);
    }
    // While the facts are not known yet, a missing sound track cannot be told, so the reading is
    // asked for anyway.
    if (sound == TaskState::Failed || (video.factsKnown() && !video.hasAudio()))
        return clearFindings(text(labels::kNoAudio));
    // The sound is read once, for the timeline and this alike.
    clearFindings(text(labels::kReadingSound));
    m_waitingForSound = true;
    video.requestPeaks();
    // Must come after clearFindings(), which hides the bar.
    m_progress->show();
}

void SynchroniseDialog::videoProgressed() {
    // The flag alone is not enough: when a reference fails to load, chooseReference() switches the
    // button without a search, which leaves the flag set.
    if (!m_waitingForSound || !m_videoRadio->isChecked())
        return;
    const MediaAnalysis* analysis = m_subject->video.analysis();
    const TaskState sound = m_subject->video.soundState();
    if (sound == TaskState::Done || sound == TaskState::Failed) {
        // The search shows the findings or the failure, and resets the flag so that later signals
        // do not repeat it.
        search();
        return;
    }
    if (analysis)
        m_progress->setValue(static_cast<int>(analysis->status().peaksDone * 1000));
}

void SynchroniseDialog::chooseReference() {
    const QString name = m_subject->chooseReference();
    if (name.isEmpty())
        return;
    m_referenceEdit->setText(name);
    // Dropped before reading, so that after a failure the old file's speech is not used under the
    // new name.
    m_referenceSpeech.clear();
    try {
        m_referenceSpeech = m_subject->readReference(name);
    } catch (const std::exception& error) {
        // The toggle would only start a search whose message the error replaces.
        const QSignalBlocker quiet(m_referenceRadio);
        m_referenceRadio->setChecked(true);
        return clearFindings(text(errorText(error)));
    }
    // Checking a checked button sends no signal, so the search is called directly then; otherwise
    // the toggle starts it.
    if (m_referenceRadio->isChecked())
        search();
    else
        m_referenceRadio->setChecked(true);
}

void SynchroniseDialog::show(const Synchronisation& sync, const std::vector<std::uint8_t>& speech) {
    const SyncFinding& finding = sync.finding;
    if (finding.verdict != SyncVerdict::Found)
        return clearFindings(text(verdictMessage(finding.verdict)));
    clearFindings({});
    for (std::size_t p = 0; p < finding.parts.size(); ++p) {
        const SyncPart& part = finding.parts[p];
        // The sign is written apart from the figure so that zero and later offsets show a plus:
        // -1250 gives "-1.250" and 0 gives "+0.000".
        const QString offset = (part.offset >= 0 ? QStringLiteral("+") : QStringLiteral("-")) +
                               QString::number(double(std::abs(part.offset)) / 1000, 'f', 3);
        // Counted from one for the user: a part from index 0 to 11 reads as entries 1 and 12. The
        // view takes ownership of the item.
        m_partsView->addTopLevelItem(new QTreeWidgetItem(
            {QString::number(p + 1),
             text(labels::kSyncEntryRange).arg(part.first + 1).arg(part.last + 1),
             text(labels::kSyncOffset).arg(offset)}));
    }
    // An empty rate means no usual pair belongs to the ratio, which is then shown alone.
    const RatePair rates = usualRatesOf(finding.ratio);
    const QString ratio = QString::number(finding.ratio, 'f', 6);
    m_ratioLabel->setText(rates.from.empty() ? text(labels::kSyncRatio).arg(ratio)
                                             : text(labels::kSyncRatioRates)
                                                   .arg(ratio, QString::fromStdString(rates.from),
                                                        QString::fromStdString(rates.to)));
    m_agreementLabel->setText(text(labels::kSyncAgreement)
                                  .arg(percent(finding.agreement), percent(finding.agreementBefore),
                                       percent(finding.chance)));
    m_pictureLabel->setPixmap(pictureOf(speech, m_subject->document.entries(), sync));
    // What was found stays on view with the reason, but m_times is still empty and Apply disabled
    // from clearFindings().
    if (sync.retiming.refusal != RetimeRefusal::None) {
        m_statusLabel->setText(text(refusalMessage(sync.retiming.refusal)));
        return;
    }
    m_statusLabel->setText(
        text(labels::kSyncFound).arg(finding.parts.size()).arg(sync.retiming.times.size()));
    m_times = sync.retiming.times;
    m_applyButton->setEnabled(true);
}

/*
 * Lists the unknown words of the whole document, with suggestions and a box for the replacement.
 * While the window is visible, changes to the document, the dictionary or the personal words start
 * a timer that leads to check(), which runs one SpellingCheck at a time; if one is still running,
 * its finished handler starts the next. Findings are taken at checked() and suggestions in batches
 * after it, both on the GUI thread. m_known moves into a check and comes back when it ends, so
 * that words already looked up cost nothing again. Hiding the window cancels the check and empties
 * the list.
 */
#include "ui/SpellingWindow.h"

#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/Labels.h"
#include "ui/Spelling.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/CommandWiring.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <set>
#include <utility>

// The findings as rows: the entry's number and start, the word, its suggestions and the lines.
class SpellingFindingsModel : public QAbstractTableModel {
public:
    // Columns comes last and so counts the others; the names in headerData() must stand in the
    // same order.
    enum Column { EntryColumn, StartColumn, WordColumn, SuggestionsColumn, TextColumn, Columns };

    explicit SpellingFindingsModel(const SubtitleDocument& document, QObject* parent)
        : QAbstractTableModel(parent), m_document(document) {}

    void setFindings(std::vector<SpellingFinding> findings) {
        // The reset makes the view lose its current row, so takeFindings() notes the selected word
        // before calling this.
        beginResetModel();
        m_findings = std::move(findings);
        endResetModel();
    }
    void addSuggestions(const QHash<QString, QStringList>& suggestions) {
        if (suggestions.isEmpty())
            return;
        m_suggestions.insert(suggestions);
        // Suggestions are kept by word and one word may stand in many rows, so the whole column is
        // announced. Without rows the last index would be row -1, hence the test.
        if (!m_findings.empty())
            emit dataChanged(index(0, SuggestionsColumn), index(rowCount() - 1, SuggestionsColumn));
    }
    // Tells the view nothing: hiding has already emptied the rows, and after a change of
    // dictionary a new check replaces them.
    void forgetSuggestions() { m_suggestions.clear(); }
    const std::vector<SpellingFinding>& findings() const { return m_findings; }
    // The suggestions for the word, or none while they are being found.
    std::optional<QStringList> suggestionsFor(const QString& word) const {
        const auto found = m_suggestions.constFind(word);
        return found == m_suggestions.constEnd() ? std::nullopt : std::optional(*found);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: without this test each row would claim the whole list as its children.
        return parent.isValid() ? 0 : static_cast<int>(m_findings.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : Columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const SpellingFinding& f = m_findings[static_cast<std::size_t>(index.row())];
        // Until the check after a change has run, a finding may name an entry no longer there.
        const bool there = f.entry < m_document.count();
        switch (index.column()) {
        case EntryColumn:
            // Entries count from 0 inside and from 1 on screen.
            return f.entry + 1;
        case StartColumn:
            return there ? QString::fromStdString(timeText(m_document.entryAt(f.entry).startDigits))
                         : QString();
        case WordColumn:
            return f.word;
        case SuggestionsColumn: {
            // A word that was searched without success has an empty list and a blank cell; one not
            // reached yet has no list and shows the ellipsis.
            const std::optional<QStringList> s = suggestionsFor(f.word);
            return s ? s->join(QStringLiteral(", ")) : QStringLiteral("…");
        }
        case TextColumn: {
            if (!there)
                return QString();
            const SubtitleEntry& e = m_document.entryAt(f.entry);
            const QString first = displayText(m_document.charset(), e.firstLine);
            return e.secondLine.empty() ? first
                                        : first + QStringLiteral(" | ") +
                                              displayText(m_document.charset(), e.secondLine);
        }
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static constexpr std::string_view names[] = {
            labels::kEntryColumn, labels::kStartColumn, labels::kWordColumn,
            labels::kSuggestionsColumn, labels::kTextColumn};
        return text(names[section]);
    }

private:
    const SubtitleDocument& m_document;
    std::vector<SpellingFinding> m_findings;
    QHash<QString, QStringList> m_suggestions;
};

SpellingWindow::SpellingWindow(CommandContext& context, Spelling& spelling, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_document(context.document), m_spelling(spelling) {
    setWindowTitle(text(labels::kSpelling) + QStringLiteral(" - Vantrel"));
    buildControls(context);
    m_checkTimer.setSingleShot(true);
    // Fires once control is back in the event loop. A command that changes fifty entries in one go
    // restarts the timer fifty times and causes one check.
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &SpellingWindow::check);
    // A hidden window can ignore this, as showEvent() fills the languages and checks afresh.
    connect(&m_spelling, &Spelling::changed, this, [this] {
        if (!isVisible())
            return;
        showLanguages();
        m_model->forgetSuggestions();
        checkSoon();
    });
    m_document.addListener(*this);
}

SpellingWindow::~SpellingWindow() {
    // The document must not call a window that is being destroyed. A check still running is
    // cancelled and waited for by its own destructor.
    m_document.removeListener(*this);
}

void SpellingWindow::buildControls(CommandContext& context) {
    m_languageBox = new QComboBox(this);
    m_languageBox->setObjectName(QStringLiteral("spellingLanguageBox"));
    auto* languageLabel = new QLabel(text(labels::kLanguage), this);
    languageLabel->setBuddy(m_languageBox);
    // activated comes only from the user's choice, so showLanguages() setting the index does not
    // choose a language.
    connect(m_languageBox, &QComboBox::activated, this, [this](int index) {
        m_spelling.chooseLanguage(m_languageBox->itemData(index).toString());
    });

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("spellingSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_model = new SpellingFindingsModel(m_document, this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("spellingFindings"));
    m_list->setAccessibleName(text(labels::kSpelling));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // Spares the view from measuring each row, which counts in a long list.
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The widths come from sample texts in the list's own font, so they follow its size.
    const QFontMetrics metrics = m_list->fontMetrics();
    m_list->header()->setStretchLastSection(true);
    m_list->header()->resizeSection(SpellingFindingsModel::EntryColumn,
                                    metrics.horizontalAdvance(QStringLiteral("0000000")));
    m_list->header()->resizeSection(SpellingFindingsModel::StartColumn,
                                    metrics.horizontalAdvance(QStringLiteral("00:00:00:0000")));
    m_list->header()->resizeSection(SpellingFindingsModel::WordColumn,
                                    metrics.horizontalAdvance(QStringLiteral("a longer word")));
    m_list->header()->resizeSection(
        SpellingFindingsModel::SuggestionsColumn,
        metrics.horizontalAdvance(QStringLiteral("one suggestion, another, a third")));
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // The entry goes out counted from 0, not as the number shown in its row.
        emit entryChosen(m_model->findings()[static_cast<std::size_t>(index.row())].entry);
    });
    // Only after setModel(), which gives the view a new selection model; a connection made to the
    // earlier one would stay silent.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SpellingWindow::showSelectedSuggestions);

    m_replacementBox = new QComboBox(this);
    m_replacementBox->setObjectName(QStringLiteral("replaceWithBox"));
    m_replacementBox->setEditable(true);
    // Enter must not add the typed text as an item: takeSuggestions() takes an item count of 0 to
    // mean that no suggestions are in the box yet.
    m_replacementBox->setInsertPolicy(QComboBox::NoInsert);
    m_replacementBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* replacementLabel = new QLabel(text(labels::kReplaceWith), this);
    replacementLabel->setBuddy(m_replacementBox);

    auto* top = new QHBoxLayout;
    top->addWidget(languageLabel);
    top->addWidget(m_languageBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(replacementLabel);
    bottom->addWidget(m_replacementBox, 1);
    bottom->addWidget(makeButton(context, command("replaceEverywhere"), this, {this}));
    bottom->addWidget(makeButton(context, command("addToDictionary"), this, {this}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
}

void SpellingWindow::showLanguages() {
    const QSignalBlocker quiet(m_languageBox);
    m_languageBox->clear();
    for (const InstalledDictionary& d : m_spelling.installed())
        m_languageBox->addItem(languageName(d.language), d.language);
    // findData() gives -1 for a language not in the box, which leaves nothing chosen.
    m_languageBox->setCurrentIndex(m_languageBox->findData(m_spelling.language()));
    m_languageBox->setEnabled(m_languageBox->count() > 0);
}

void SpellingWindow::showAndRaise() {
    // Placed to the right of the main window the first time only; afterwards it stays where the
    // user left it. A main window 480 wide still gives a width of 560.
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

QString SpellingWindow::selectedWord() const {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return {};
    return m_model->findings()[static_cast<std::size_t>(current.row())].word;
}

QString SpellingWindow::replacement() const {
    return m_replacementBox->currentText();
}

bool SpellingWindow::isChecking() const {
    // Once the findings are in, m_checked is true and the search for suggestions no longer counts
    // as checking. A waiting timer does count, and so does a language whose dictionary is not
    // there yet.
    return (m_running && !m_checked) || m_checkTimer.isActive() ||
           (!m_spelling.language().isEmpty() && !m_spelling.checker());
}

void SpellingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored;
    // the findings are still there then.
    if (event->spontaneous())
        return;
    showLanguages();
    // The reading may take a while: check() then finds no checker and shows an empty list, and
    // changed() brings the real check once the dictionary has arrived.
    m_spelling.load();
    check();
}

void SpellingWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_checkTimer.stop();
    // Only cancelled, not destroyed, so hiding does not wait for the thread. The finished handler
    // disposes of it and starts no other while the window is hidden.
    if (m_running)
        m_running->cancel();
    m_model->setFindings({});
    m_model->forgetSuggestions();
}

// This and the three handlers below ignore the range, since a check reads the whole list anyway.
void SpellingWindow::entriesInserted(int, int) {
    checkSoon();
}

void SpellingWindow::entriesChanged(int, int) {
    checkSoon();
}

void SpellingWindow::entriesRemoved(int, int) {
    checkSoon();
}

void SpellingWindow::entriesCleared(const std::shared_ptr<const FormerEntries>&) {
    checkSoon();
}

void SpellingWindow::checkSoon() {
    if (!isVisible())
        return;
    // A change of the dictionary or the personal words leaves the list's version as it was, so the
    // check would not notice it by itself.
    if (m_running)
        m_running->cancel();
    m_checkTimer.start();
}

void SpellingWindow::check() {
    // showEvent() and the finished handler call this directly, and a timer still waiting would
    // check a second time.
    m_checkTimer.stop();
    const std::shared_ptr<const SpellChecker> checker = m_spelling.checker();
    if (!checker) {
        m_model->setFindings({});
        return showSummary();
    }
    // One check at a time: the next starts when the one cancelled has ended.
    if (m_running) {
        // The summary goes back to "checking", while the old rows stay until new findings replace
        // them.
        m_checked = false;
        m_checkAgain = true;
        return m_running->cancel();
    }
    // The answers hold for one dictionary with one personal list, and the generation tells when
    // either has changed.
    if (m_knownGeneration != m_spelling.generation()) {
        m_known.clear();
        m_knownGeneration = m_spelling.generation();
    }
    m_checked = false;
    m_running = std::make_unique<SpellingCheck>(m_document.entries(), m_document.charset(), checker,
                                                m_spelling.personalWords(), std::move(m_known));
    SpellingCheck* running = m_running.get();
    // Kept as it is at the start, for the handler below to compare with the one at the end.
    const int generation = m_spelling.generation();
    connect(running, &SpellingCheck::checked, this, &SpellingWindow::takeFindings);
    connect(running, &SpellingCheck::suggested, this, &SpellingWindow::takeSuggestions);
    connect(running, &QThread::finished, this, [this, running, generation] {
        if (m_running.get() != running)
            return;
        // Takes the suggestions that are left, as the check is destroyed below.
        takeSuggestions();
        // A check begun at generation 4 and ended at 5 has answers from the old words or
        // dictionary, so they are dropped, and the next check() starts with an empty table.
        if (generation == m_spelling.generation())
            m_known = running->takeKnownWords();
        // Another round is due when one was asked for, when this one was cut short, or when the
        // list changed after it had been read through.
        const bool again = std::exchange(m_checkAgain, false) || !running->complete() ||
                           running->version() != m_document.entries().version();
        // Before check(), which would otherwise see a running check and merely ask for another.
        // The destructor waits for the thread, which has nothing left to do but end.
        m_running.reset();
        if (again && isVisible())
            check();
        showSummary();
    });
    showSummary();
    running->start(QThread::LowPriority);
}

void SpellingWindow::takeFindings() {
    SpellingCheck* running = m_running.get();
    // The signal is queued, so the list may have changed since it was sent, and the findings would
    // then name the wrong entries. The old rows stay, and the finished handler starts over.
    if (!running || !running->complete() || running->version() != m_document.entries().version())
        return;
    const QString selected = selectedWord();
    m_model->setFindings(running->takeFindings());
    // Set before showSummary(), which would otherwise still report a check under way.
    m_checked = true;
    // The word chosen stays chosen while it is still there.
    const std::vector<SpellingFinding>& findings = m_model->findings();
    for (std::size_t row = 0; row < findings.size(); ++row) {
        // Goes to the first row with that word, whichever of its rows was selected before. With
        // nothing selected the word is empty and matches no finding.
        if (findings[row].word == selected) {
            m_list->setCurrentIndex(m_model->index(static_cast<int>(row), 0));
            break;
        }
    }
    showSummary();
}

void SpellingWindow::takeSuggestions() {
    if (!m_running)
        return;
    m_model->addSuggestions(m_running->takeSuggestions());
    // A box that already offers suggestions is left alone, so a batch for other words does not
    // undo the choice made in it.
    if (m_replacementBox->count() == 0)
        showSelectedSuggestions();
}

void SpellingWindow::showSelectedSuggestions() {
    const QString word = selectedWord();
    m_replacementBox->clear();
    if (word.isEmpty())
        return;
    // Adding items to the emptied box makes the first one current, so the likeliest suggestion is
    // ready as the replacement.
    m_replacementBox->addItems(m_model->suggestionsFor(word).value_or(QStringList()));
    // The word itself is offered for editing by hand. setEditText() adds no item, so the count
    // stays 0 and a later batch can still fill the box.
    if (m_replacementBox->count() == 0)
        m_replacementBox->setEditText(word);
}

void SpellingWindow::showSummary() {
    QString summary;
    // The order matters: a missing dictionary is told before anything else, and an empty list
    // means that all words are known only when no check is under way.
    if (m_spelling.installed().empty())
        summary = text(labels::kNoDictionary).arg(m_spelling.packageForUsersLanguage());
    else if (m_spelling.language().isEmpty())
        summary = text(labels::kNoDictionaryForLanguage).arg(m_spelling.packageForUsersLanguage());
    else if (isChecking())
        summary = text(labels::kCheckingSpelling);
    else if (m_model->findings().empty())
        summary = text(labels::kAllWordsKnown);
    else {
        // Counts entries rather than findings: unknown words in entries 3, 3 and 8 make 2.
        std::set<int> entries;
        for (const SpellingFinding& f : m_model->findings())
            entries.insert(f.entry);
        summary = text(labels::kEntriesWithUnknownWords).arg(entries.size());
    }
    m_summary->setText(summary);
}

// Finding, replacing and checking the spelling of long lists, offscreen, over a fake player, each
// beside a command of the same reach measured in the same run:
// - Find next through 1,000,000 entries that hold no match (every line read), beside reading
//   every line's text alone;
// - Replace all in every entry of 100,000, and its Undo, beside shifting all of them (Eltol);
// - the Spelling window's check of 100,000 entries on its thread, with the longest wait of the
//   GUI thread meanwhile, and the check again after one entry changed;
// - a keystroke in a text field with its unknown words underlined, beside the same keystroke in
//   a field without.
#include "tests/ui/TestWindow.h"
#include "ui/DisplayText.h"
#include "ui/EditHistory.h"
#include "ui/FindDialog.h"
#include "ui/Spelling.h"
#include "ui/SpellingWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's rounds in order. The list must not be empty.
// Five values give the third smallest, 21 the eleventh; an even count would give the upper of the
// middle two.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time on the calling thread. Work that only queues events looks cheap here, so callers that
// want repainting counted process events inside the callable.
double msOf(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Lines of Hungarian and English with letters beyond ASCII, each entry a little different.
std::vector<SubtitleEntry> entries(int count) {
    static const char* const first[] = {
        "Ez egy magyar mondat, \xC3\xA9kezetes bet\xC5\xB1kkel",
        "A first line of subtitle text, number",
        "Nem tudom, mit mondjak neked most",
        "Where were you when the lights went out",
    };
    std::vector<SubtitleEntry> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SubtitleEntry e;
        // Entry i starts at 80 ms times i and lasts 50 ms, which leaves 30 ms before the next, so
        // none overlap. A million entries reach about 22 hours.
        e.setTimes(digitsFromSeconds(0.08 * i), digitsFromSeconds(0.08 * i + 0.05));
        // A name misspelt in every entry, as Replace all is there to mend.
        e.firstLine = std::string(first[i % 4]) + " Kovacs " + std::to_string(i % 977);
        if (i % 3 == 0)
            e.secondLine = "\xC3\xA9s egy m\xC3\xA1sodik sor";
        list.push_back(std::move(e));
    }
    return list;
}

// The entries go straight into the document, so the table has to be told its row count and
// refreshed by hand. It gets one row more than there are entries.
struct Window : TestWindow {
    explicit Window(int count) {
        window->show();
        document.takeImported(entries(count));
        controls.entryTable->setRowCount(count + 1);
        controls.entryTable->showEntries();
        // Showing and filling the window leaves events queued; they run here, so that the first
        // measurement doesn't pay for them.
        QApplication::processEvents();
    }

    // Sets up a search through the dialog's own fields, as a user would. All four settings are
    // written on every call, so nothing lingers from the search before.
    void ask(const char* item, const QString& text, bool wholeWords = false,
             bool regularExpression = false, const QString& replacement = {}) {
        find<QAction>(*window, item)->trigger();
        FindDialog& d = *find<FindDialog>(*window, "findDialog");
        find<QLineEdit>(d, "findTextEdit")->setText(text);
        find<QLineEdit>(d, "replaceTextEdit")->setText(replacement);
        find<QCheckBox>(d, "wholeWordsCheck")->setChecked(wholeWords);
        find<QCheckBox>(d, "regularExpressionCheck")->setChecked(regularExpression);
        // The buttons are clicked in code and work while the dialog is hidden.
        d.hide();
    }
    // Qt's click() runs directly connected slots before it returns, so timing this call times
    // their work. On a disabled button it does nothing, which is why the callers check the log
    // afterwards.
    void click(const char* button) {
        find<QPushButton>(*find<FindDialog>(*window, "findDialog"), button)->click();
    }
};

void findBench() {
    Window w(1000000);
    struct Search {
        const char* name;
        QString text;
        bool wholeWords;
        bool regularExpression;
    };
    // None of these occurs in the generated lines. The last comes near: in every third entry it
    // agrees with the first three letters of "második" and then fails.
    const Search searches[] = {
        {"plain text, any case", QStringLiteral("nincs ilyen"), false, false},
        {"whole words", QStringLiteral("nincs"), true, false},
        {"regular expression", QStringLiteral("m\u00e1sik\\s+sor"), false, true},
    };
    std::printf("\nFind next through 1,000,000 entries without a match, ms (median of 5)\n");
    std::printf("%-24s %10s %20s %8s\n", "search", "find", "reading every line", "ratio");
    for (const Search& s : searches) {
        w.ask("findAction", s.text, s.wholeWords, s.regularExpression);
        std::vector<double> finding, reading;
        for (int round = 0; round < 5; ++round) {
            // Emptied each round, so that the one message expected below can only come from this
            // search.
            w.dialogs.log.clear();
            finding.push_back(msOf([&] { w.click("findNextButton"); }));
            // A search that stopped at a match would look fast, so the run aborts unless exactly
            // one message was logged.
            if (w.dialogs.log.size() != 1)
                qFatal("the search found something");
            // The floor for any search: both lines of every entry turned into display text and
            // nothing more. The lengths are summed and tested so that the conversion can't be
            // dropped as unused work.
            reading.push_back(msOf([&] {
                qsizetype characters = 0;
                for (const SubtitleEntry& e : w.document.entries())
                    characters += displayText(w.document.charset(), e.firstLine).size() +
                                  displayText(w.document.charset(), e.secondLine).size();
                if (characters == 0)
                    qFatal("no text");
            }));
        }
        // A ratio of 1.00 would mean that matching costs nothing beyond reading the text; 300 ms
        // against 200 ms prints 1.50.
        std::printf("%-24s %10.1f %20.1f %8.2f\n", s.name, median(finding), median(reading),
                    median(finding) / median(reading));
    }
}

void replaceBench() {
    Window w(100000);
    QAction* undo = find<QAction>(*w.window, "undoAction");
    EditHistory& history = *find<EditHistory>(*w.window, "editHistory");
    struct Replacement {
        const char* name;
        QString text;
        bool regularExpression;
        QString replacement;
    };
    // In the regular expression group 1 is the "a" and group 2 the number, so \2 puts the number
    // back: "Kovacs 12" becomes "Kovács 12". Both replacements change every entry exactly once.
    const Replacement replacements[] = {
        {"plain text, whole words", QStringLiteral("Kovacs"), false, QStringLiteral("Kov\u00e1cs")},
        {"regular expression", QStringLiteral("Kov(a)cs (\\d+)"), true,
         QStringLiteral("Kov\u00e1cs (\\2)")},
    };
    std::printf("\nReplace all in every entry of 100,000 (one step), ms (median of 5)\n");
    std::printf("%-24s %12s %10s %12s %10s %10s %10s\n", "", "replace all", "its Undo", "both",
                "Eltol", "its Undo", "ratio");
    for (const Replacement& r : replacements) {
        std::vector<double> replacing, undoing, shifting, unshifting;
        for (int round = 0; round < 5; ++round) {
            // Whole words is the opposite of regular expression here: the plain search uses it,
            // the pattern doesn't.
            w.ask("replaceAction", r.text, !r.regularExpression, r.regularExpression,
                  r.replacement);
            w.dialogs.log.clear();
            // Events are processed inside the timing, here and in the three measurements below, so
            // each figure includes the refresh the step queues and the comparison stays even.
            replacing.push_back(msOf([&] {
                w.click("replaceAllButton");
                QApplication::processEvents();
            }));
            // The message proves that all 100,000 entries were changed. It also guards the rounds:
            // had the last Undo not restored the old spelling, there would be nothing left to
            // replace.
            if (w.dialogs.log != QStringList({"message: Entries changed: 100000"}))
                qFatal("%s", qPrintable(w.dialogs.log.join('\n')));
            undoing.push_back(msOf([&] {
                undo->trigger();
                QApplication::processEvents();
            }));
            // As "Eltol" does once its dialog has the amount.
            w.document.setShiftAmount({"0", "0", "1", "0", true});
            shifting.push_back(msOf([&] {
                // Recording the shift makes it one step of the history, so the same Undo action
                // that took back the replacement can take it back too.
                history.record(QStringLiteral("Eltol"), [&] {
                    w.document.shiftEntries();
                    w.controls.entryTable->showEntries();
                });
                QApplication::processEvents();
            }));
            // Undoing the shift also returns the times to where they were, so every round starts
            // from the same list.
            unshifting.push_back(msOf([&] {
                undo->trigger();
                QApplication::processEvents();
            }));
        }
        // The ratio compares whole round trips, change and Undo together. Medians of 90 and 60 ms
        // against 60 and 40 ms give 150 / 100 = 1.50.
        const double both = median(replacing) + median(undoing);
        const double shift = median(shifting) + median(unshifting);
        std::printf("%-24s %12.1f %10.1f %12.1f %10.1f %10.1f %10.2f\n", r.name, median(replacing),
                    median(undoing), both, median(shifting), median(unshifting), both / shift);
    }
}

// Dictionary words of the language, every `step`-th, from the .dic file.
std::vector<std::string> dictionaryWords(const QString& affFile, int step, std::size_t most) {
    // Dropping the last four characters takes off ".aff", so the path given must end in it:
    // "hu_HU.aff" leads to "hu_HU.dic".
    std::ifstream in(affFile.chopped(4).toStdString() + ".dic");
    std::string line;
    // The first line of a .dic file holds the number of words and isn't a word itself.
    std::getline(in, line);
    std::vector<std::string> words;
    // The counter follows lines, not words kept, so the choice is spread evenly through the file
    // until enough are found.
    for (int n = 0; std::getline(in, line) && words.size() < most; ++n) {
        // A slash starts the affix flags and a tab or space any further data: "alma/AB" gives
        // "alma". With none of them the whole line is the word.
        const std::string word = line.substr(0, line.find_first_of("/\t "));
        // Three bytes at least, so that the first two can be swapped later to misspell the word.
        // Digits and dots rule out numbers and dotted abbreviations.
        if (n % step == 0 && word.size() > 2 && word.find_first_of("0123456789.") == word.npos)
            words.push_back(word);
    }
    return words;
}

// 100,000 entries of eight words each from a vocabulary of 20,000 of the dictionary's words,
// one word in fifty misspelt.
std::vector<SubtitleEntry> wordEntries(const std::vector<std::string>& vocabulary) {
    std::vector<SubtitleEntry> list;
    // A fixed seed gives the same list on every run, so figures from different runs can be
    // compared.
    unsigned seed = 1;
    // A linear congruential generator; unsigned overflow wraps by definition. Its lowest bits
    // repeat soonest, so eight are dropped and 24 kept. From seed 1 the first result is 4,310,654,
    // which picks word 10,654 of a vocabulary of 20,000. The vocabulary must not be empty, as its
    // size is the divisor.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int i = 0; i < 100000; ++i) {
        SubtitleEntry e;
        e.setTimes(digitsFromSeconds(0.8 * i), digitsFromSeconds(0.8 * i + 0.5));
        std::string lines[2];
        for (int w = 0; w < 8; ++w) {
            std::string word = vocabulary[next() % vocabulary.size()];
            // A draw of its own decides this, so over 800,000 words about 16,000 are altered. The
            // swap works on a copy and leaves the vocabulary intact.
            if (next() % 50 == 0)
                std::swap(word[0], word[1]);
            // Words 0 to 3 go to the first line and 4 to 7 to the second.
            std::string& line = lines[w / 4];
            line += (line.empty() ? "" : " ") + word;
        }
        e.firstLine = lines[0];
        e.secondLine = lines[1];
        list.push_back(std::move(e));
    }
    return list;
}

// The longest the GUI thread's event loop kept a 1 ms timer waiting while `busy` held; the loop
// sleeps while it has nothing to do, as the program's does.
double longestStall(const std::function<bool()>& busy) {
    // A local loop that runs the thread's events as usual. The caller is held here until `busy`
    // turns false, so this also serves as a plain wait where the result is ignored.
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The gap between two ticks is measured, including the timer's own interval: an idle
        // thread shows about 1 ms, and one blocked for 30 ms about 30.
        longest = std::max(longest, now - last);
        last = now;
        // Asked after the gap is noted, so a stall just before the work ended still counts.
        if (!busy())
            loop.quit();
    });
    tick.start();
    // With nothing running the loop is never entered and the answer is 0, so the work must have
    // begun before this function is called.
    if (busy())
        loop.exec();
    return static_cast<double>(longest) / 1e6;
}

void spellingBench(const InstalledDictionary& dictionary) {
    // Starts empty, because the entries are made from the dictionary's own words and replace the
    // list below.
    Window w(0);
    Spelling& spelling = *find<Spelling>(*w.window, "spelling");
    // The language has to be chosen before the load further down, which has no argument to name
    // it.
    spelling.chooseLanguage(dictionary.language);
    w.document.takeImported(wordEntries(dictionaryWords(dictionary.affFile, 3, 20000)));
    w.controls.entryTable->setRowCount(100001);
    w.controls.entryTable->showEntries();
    QApplication::processEvents();

    spelling.load();
    // The checker appears only after loading, and events must run meanwhile. Waiting here keeps
    // the loading time out of the check measured below.
    while (!spelling.checker())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    find<QAction>(*w.window, "spellingAction")->trigger();
    SpellingWindow& shown = *find<SpellingWindow>(*w.window, "spellingWindow");
    const auto checking = [&] { return shown.isChecking(); };
    QElapsedTimer clock;
    clock.start();
    QLabel* summary = find<QLabel>(shown, "spellingSummary");
    // Returns once the check is over, so the elapsed time read next covers it and the summary
    // label is read after it.
    const double stall = longestStall(checking);
    const double checked = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("%-6s first check %8.0f ms, the GUI thread waited at most %6.1f ms; %s\n",
                qPrintable(dictionary.language), checked, stall, qPrintable(summary->text()));
    // While suggestions are being found, a change checks again with what is known of the words.
    clock.restart();
    // Only entry 0 gets new text; the other 99,999 stay as they were checked.
    w.document.replaceTexts({{0, "egy \xc3\xbaj sor", ""}});
    // Queued events run first, since the wait below returns at once if no check is under way yet.
    QApplication::processEvents();
    longestStall(checking);
    const double again = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("%-6s after one change %8.0f ms\n", qPrintable(dictionary.language), again);
    shown.close();
    // The window and its document are destroyed on return, so a check still running is waited for
    // first.
    longestStall(checking);
}

void keystrokeBench(const InstalledDictionary& dictionary) {
    Window w(0);
    Spelling& spelling = *find<Spelling>(*w.window, "spelling");
    spelling.chooseLanguage(dictionary.language);
    spelling.load();
    while (!spelling.checker())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // The central widget owns this field and deletes it with the window.
    auto* plain = new QLineEdit(w.window->centralWidget());
    // The same size as the underlined field and 30 pixels lower, so both paint an equal area.
    plain->setGeometry(w.controls.firstLineEdit->geometry().translated(0, 30));
    plain->show();
    // Each sentence holds misspelt words, such as "eggyütt" or "sentance", so there is something
    // to underline while it is typed.
    const QString text = dictionary.language.startsWith(u"hu")
                             ? QStringLiteral("Ez egy hoszabb magyar mondat eggyütt a tv-ben")
                             : QStringLiteral("This is a longer sentance with mispelled words");
    const auto typeInto = [&](QLineEdit* field) {
        // Clearing the field and the events that follow stay outside the clock.
        field->clear();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        for (const QChar c : text) {
            // A line edit inserts the text the event carries, so the key code needn't match the
            // letter. Sending is synchronous: the field has handled the key when the call returns.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            // What the user waits for: the field painted with its new line.
            field->repaint();
        }
        // The mean over the line, as the cost may grow with its length: 23 ms for the 46
        // characters of the English sentence give 0.5 ms.
        return static_cast<double>(clock.nsecsElapsed()) / 1e6 / static_cast<double>(text.size());
    };
    std::vector<double> underlined, bare;
    // The two fields take turns, so a slow spell of the machine falls on both, and the median
    // discards single outliers.
    for (int round = 0; round < 21; ++round) {
        underlined.push_back(typeInto(w.controls.firstLineEdit));
        bare.push_back(typeInto(plain));
    }
    std::printf("%-6s a keystroke: %6.3f ms underlined, %6.3f ms without, ratio %5.2f\n",
                qPrintable(dictionary.language), median(underlined), median(bare),
                median(underlined) / median(bare));
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The user's settings stay as they are.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Set before any window exists, so that settings objects made later already use the temporary
    // folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir::tempPath());
    QCoreApplication::setOrganizationName(QStringLiteral("vantrel-bench"));

    // One part alone when named: find, replace, spelling or typing.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Without an argument every part runs; otherwise only the one whose name matches exactly.
    const auto runs = [&](const char* part) { return only.isEmpty() || only == part; };
    if (runs("find"))
        findBench();
    if (runs("replace"))
        replaceBench();
    // Find and replace need no dictionaries, so a run of either ends here with success even where
    // none are installed.
    if (!runs("spelling") && !runs("typing"))
        return 0;

    std::printf("\nSpelling of 100,000 entries in the Spelling window, on its thread\n");
    std::vector<InstalledDictionary> dictionaries;
    for (const InstalledDictionary& d : installedDictionaries(systemDictionaryFolders()))
        if (d.language == u"hu_HU" || d.language == u"en_US")
            dictionaries.push_back(d);
    // Anything but two dictionaries ends the run with status 1 before a spelling figure is taken,
    // rather than printing half a comparison.
    if (dictionaries.size() != 2) {
        std::fprintf(stderr, "the hu_HU and en_US dictionaries are missing: install hunspell-hu "
                             "and hunspell-en-us (scripts/install-deps)\n");
        return 1;
    }
    for (const InstalledDictionary& d : dictionaries)
        if (runs("spelling"))
            spellingBench(d);
    std::printf("\nTyping a line into a text field, per keystroke (median of 21 lines)\n");
    for (const InstalledDictionary& d : dictionaries)
        if (runs("typing"))
            keystrokeBench(d);
    return 0;
}

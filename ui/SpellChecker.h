#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace nuspell {
inline namespace v5 {
class Dictionary;
}
} // namespace nuspell

// A Hunspell dictionary that is installed: its language ("hu_HU") and its .aff file, with the
// .dic file beside it.
struct InstalledDictionary {
    QString language;
    QString affFile;
};

// The folders Debian's dictionary packages (hunspell-hu, hunspell-en-us, ...) install into.
QStringList systemDictionaryFolders();
// The dictionaries in `folders`, each language once (from the first folder that has it), in the
// order of their names.
std::vector<InstalledDictionary> installedDictionaries(const QStringList& folders);
// The Debian package that brings the dictionary of `language`: "hu_HU" comes with hunspell-hu,
// "en_US" with hunspell-en-us.
QString dictionaryPackage(const QString& language);
// The dictionary language that suits the locale called `localeName` ("hu_HU", "C"): the same,
// else one of the same language; empty when none is installed. The C locale reads English.
QString languageForLocale(QString localeName, const std::vector<InstalledDictionary>& installed);
// The language's name as the user reads it: "Hungarian (hu_HU)".
QString languageName(const QString& language);

// Where a word stands in a line.
struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
// The words of a line to check: letters with their marks, an apostrophe or a hyphen between two
// letters belonging to the word. A run that holds a digit is no word to check.
std::vector<WordSpan> wordsIn(QStringView line);

// One language's dictionary, read once and then only looked up. Nuspell keeps no state between
// the calls that check and suggest (they are const and its classes hold nothing mutable), so
// threads share one dictionary without a lock; Hunspell could not be shared so.
class SpellChecker {
public:
    // Raises std::runtime_error when the dictionary cannot be read.
    SpellChecker(QString language, const QString& affFile);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    const QString& language() const { return m_language; }
    bool isKnown(QStringView word) const;
    // At most `most` suggestions, the likeliest first.
    QStringList suggestions(QStringView word, int most = 8) const;

private:
    QString m_language;
    std::unique_ptr<nuspell::Dictionary> m_dictionary;
};

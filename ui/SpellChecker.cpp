/*
 * Finds the installed Hunspell dictionaries, picks one for a locale, splits lines into words and
 * checks those words with nuspell. A dictionary found in the folders supplies the language and
 * .aff path a SpellChecker is built from; wordsIn() gives positions in the line, so a caller can
 * mark the words that isKnown() rejects. Text is UTF-16 on Qt's side and is converted to UTF-8 for
 * each call to nuspell.
 */
#include "ui/SpellChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <nuspell/dictionary.hxx>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

QStringList systemDictionaryFolders() {
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

// Folders are searched in the order given and the first one holding a language wins; the result is
// sorted by language code.
std::vector<InstalledDictionary> installedDictionaries(const QStringList& folders) {
    std::vector<InstalledDictionary> found;
    std::set<QString> languages;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files)) {
            const QString language = aff.completeBaseName();
            // Debian's hyphenation patterns and thesauri stand beside the dictionaries.
            if (language.startsWith(u"hyph_") || language.startsWith(u"th_") ||
                !dir.exists(language + QStringLiteral(".dic")) ||
                !languages.insert(language).second)
                continue;
            found.push_back({language, aff.absoluteFilePath()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.language < b.language; });
    return found;
}

// "en_US" gives "hunspell-en-us", while "fr_FR" gives "hunspell-fr".
QString dictionaryPackage(const QString& language) {
    const QString lower = language.toLower().replace(u'_', u'-');
    const QString base = lower.section(u'-', 0, 0);
    // Debian has a package per country for these languages, and one per language otherwise.
    static const QStringList byCountry = {QStringLiteral("en"), QStringLiteral("de"),
                                          QStringLiteral("pt")};
    return QStringLiteral("hunspell-") + (byCountry.contains(base) ? lower : base);
}

// An exact match is preferred, then the first dictionary of the same language whatever its
// country: for "de_CH" with "de_AT" and "de_DE" installed in that order, "de_AT" is taken. The
// result is empty when neither is found.
QString languageForLocale(QString localeName, const std::vector<InstalledDictionary>& installed) {
    if (localeName == u"C" || localeName.isEmpty())
        localeName = QStringLiteral("en_US");
    const QString base = localeName.section(u'_', 0, 0);
    const auto same = [&](auto&& fits) {
        const auto found = std::find_if(installed.begin(), installed.end(), fits);
        return found == installed.end() ? QString() : found->language;
    };
    QString language = same([&](const InstalledDictionary& d) { return d.language == localeName; });
    if (language.isEmpty())
        language = same(
            [&](const InstalledDictionary& d) { return d.language.section(u'_', 0, 0) == base; });
    return language;
}

QString languageName(const QString& language) {
    const QLocale locale(language);
    // QLocale falls back to the C locale for a code it does not know; the code itself then serves
    // as the name.
    const QString name =
        locale.language() == QLocale::C ? language : QLocale::languageToString(locale.language());
    return QStringLiteral("%1 (%2)").arg(name, language);
}

// A word is a run of letters, digits and marks, with apostrophes and hyphens allowed inside it.
// Runs holding a digit are left out: "well-known 3rd" gives one span, start 0 and length 10.
std::vector<WordSpan> wordsIn(QStringView line) {
    std::vector<WordSpan> words;
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c.isMark(); };
    const auto joins = [](QChar c) { return c == u'\'' || c == u'\u2019' || c == u'-'; };
    qsizetype i = 0;
    while (i < line.size()) {
        if (!inWord(line[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        bool digit = false;
        while (i < line.size()) {
            if (inWord(line[i])) {
                digit = digit || line[i].isDigit();
                ++i;
            } else if (joins(line[i]) && i + 1 < line.size() && inWord(line[i + 1]) &&
                       !line[i + 1].isDigit()) {
                ++i;
            } else {
                break;
            }
        }
        if (!digit)
            words.push_back({start, i - start});
    }
    return words;
}

SpellChecker::SpellChecker(QString language, const QString& affFile)
    : m_language(std::move(language)), m_dictionary(std::make_unique<nuspell::Dictionary>()) {
    try {
        m_dictionary->load_aff_dic(std::filesystem::path(affFile.toStdString()));
    } catch (const nuspell::Dictionary_Loading_Error& e) {
        // Passes nuspell's message on as a standard exception; the constructor then fails, so no
        // checker exists without a loaded dictionary.
        throw std::runtime_error(e.what());
    }
}

// Defined where nuspell::Dictionary is a complete type, which unique_ptr needs in order to delete
// it.
SpellChecker::~SpellChecker() = default;

bool SpellChecker::isKnown(QStringView word) const {
    // The bytes need a name of their own, because the string_view passed on only points into them.
    const QByteArray utf8 = word.toUtf8();
    return m_dictionary->spell(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QStringList SpellChecker::suggestions(QStringView word, int most) const {
    std::vector<std::string> found;
    const QByteArray utf8 = word.toUtf8();
    m_dictionary->suggest(std::string_view(utf8.constData(), std::size_t(utf8.size())), found);
    QStringList list;
    for (const std::string& s : found) {
        // Tested before adding, so a limit of 0 gives an empty list; nuspell's order is kept and
        // the rest is cut off.
        if (list.size() == most)
            break;
        list << QString::fromStdString(s);
    }
    return list;
}

/*
 * Holds the dictionary in use, the personal words and a cache of answers, and raises m_generation
 * and emits changed() when the dictionary or the words are replaced. A change of language goes
 * through findDictionaries(), which drops the checker at once, and load(), which reads the new one
 * on a worker thread and posts it back to this object's thread. isKnown() fills the cache without
 * a lock, so it belongs to that one thread.
 */
#include "ui/Spelling.h"

#include <QLocale>
#include <QSettings>
#include <QThread>

#include <algorithm>

namespace {

const QString kLanguageKey = QStringLiteral("spelling/language");

} // namespace

Spelling::Spelling(QObject* parent)
    : QObject(parent), m_folders(systemDictionaryFolders()), m_personalList(std::in_place, ""),
      m_personal(std::make_shared<QSet<QString>>()) {
    findDictionaries();
}

Spelling::~Spelling() {
    // A reading never waits on this thread, so waiting for it ends.
    for (QThread* loader : m_loaders) {
        // A QThread must not be destroyed while it runs. A checker posted in the meantime is
        // dropped along with this object, its receiver.
        loader->wait();
        delete loader;
    }
}

void Spelling::setDictionaryFolders(const QStringList& folders) {
    m_folders = folders;
    findDictionaries();
}

void Spelling::findDictionaries() {
    m_installed = installedDictionaries(m_folders);
    const QString chosen = QSettings().value(kLanguageKey).toString();
    const bool installed = std::any_of(m_installed.begin(), m_installed.end(),
                                       [&](const auto& d) { return d.language == chosen; });
    // A chosen language that these folders lack gives way to the locale's, but the setting is left
    // alone, so it counts again once its dictionary is found.
    m_language = installed ? chosen : languageForLocale(QLocale().name(), m_installed);
    const bool wasLoading = !m_loading.isEmpty();
    m_loading.clear();
    setChecker(nullptr);
    if (wasLoading)
        load();
}

void Spelling::chooseLanguage(const QString& language) {
    // Stored even when it is the language in use already: one that came from the locale becomes a
    // choice this way.
    QSettings().setValue(kLanguageKey, language);
    if (language == m_language)
        return;
    findDictionaries();
    load();
}

QString Spelling::packageForUsersLanguage() const {
    const QString locale = QLocale().name();
    return dictionaryPackage(locale == u"C" ? QStringLiteral("en_US") : locale);
}

void Spelling::load() {
    // m_loading keeps its value after a reading has failed, so an unreadable dictionary is not
    // tried again at each key press; findDictionaries() empties it.
    if (m_language.isEmpty() || m_loading == m_language)
        return;
    m_loading = m_language;
    const auto found = std::find_if(m_installed.begin(), m_installed.end(),
                                    [&](const auto& d) { return d.language == m_language; });
    // A copy, since m_installed may be replaced while the thread reads.
    const InstalledDictionary dictionary = *found;
    QThread* loader = QThread::create([this, dictionary] {
        std::shared_ptr<const SpellChecker> checker;
        try {
            checker = std::make_shared<const SpellChecker>(dictionary.language, dictionary.affFile);
        } catch (const std::exception&) {
            // A dictionary that cannot be read checks nothing, as if none were installed.
        }
        QMetaObject::invokeMethod(
            this,
            [this, checker] {
                // With "hu_HU" still being read when "en_US" is chosen, m_loading is "en_US" and
                // the late Hungarian checker is dropped.
                if (checker && checker->language() == m_loading)
                    setChecker(checker);
            },
            Qt::QueuedConnection);
    });
    m_loaders.push_back(loader);
    connect(loader, &QThread::finished, this, [this, loader] {
        m_loaders.erase(std::remove(m_loaders.begin(), m_loaders.end(), loader), m_loaders.end());
        loader->deleteLater();
    });
    loader->start(QThread::LowPriority);
}

void Spelling::setChecker(std::shared_ptr<const SpellChecker> checker) {
    m_checker = std::move(checker);
    // Emptied before changed() goes out, as listeners call isKnown() from within the signal.
    m_known.clear();
    ++m_generation;
    emit changed();
}

void Spelling::keepPersonalWordsIn(const std::string& fileName) {
    m_personalList.emplace(fileName);
    auto words = std::make_shared<QSet<QString>>();
    for (const std::string& word : m_personalList->words())
        words->insert(QString::fromStdString(word));
    m_personal = std::move(words);
    m_known.clear();
    ++m_generation;
    emit changed();
}

bool Spelling::isKnown(const QString& word) {
    if (!m_checker)
        return true;
    const auto cached = m_known.constFind(word);
    if (cached != m_known.constEnd())
        return *cached;
    const bool known = m_personal->contains(word) || m_checker->isKnown(word);
    m_known.insert(word, known);
    return known;
}

QStringList Spelling::suggestions(const QString& word) const {
    return m_checker ? m_checker->suggestions(word) : QStringList();
}

void Spelling::addToPersonalWords(const QString& word) {
    // First, because it may throw: the set, the cache and the generation are then still as they
    // were.
    m_personalList->add(word.toStdString());
    // A new set rather than an insertion, since a running check may be reading the old one.
    auto words = std::make_shared<QSet<QString>>(*m_personal);
    words->insert(word);
    m_personal = std::move(words);
    m_known.clear();
    ++m_generation;
    emit changed();
}

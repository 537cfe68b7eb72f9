#pragma once

#include "core/PersonalWords.h"
#include "ui/SpellChecker.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThread;

// The spelling check's state for the whole program: the dictionaries installed, the language
// chosen (the user's own until one is chosen, which is kept with QSettings), its dictionary,
// read on a thread of its own when first needed, and the personal word list.
class Spelling : public QObject {
    Q_OBJECT
public:
    explicit Spelling(QObject* parent = nullptr);
    ~Spelling() override;

    // Where dictionaries are looked for, Debian's folders until told otherwise.
    void setDictionaryFolders(const QStringList& folders);
    // Where the personal word list is kept; in memory only until told.
    void keepPersonalWordsIn(const std::string& fileName);

    const std::vector<InstalledDictionary>& installed() const { return m_installed; }
    // The language chosen, else the user's; empty when no dictionary is installed for either.
    const QString& language() const { return m_language; }
    void chooseLanguage(const QString& language);
    // The package that brings a dictionary of the user's language.
    QString packageForUsersLanguage() const;

    // Reads the language's dictionary in the background, unless it is read or being read.
    void load();
    // The dictionary once it is read; none before, or when there is none to read.
    std::shared_ptr<const SpellChecker> checker() const { return m_checker; }
    std::shared_ptr<const QSet<QString>> personalWords() const { return m_personal; }
    // Counts every change of the dictionary or of the personal words.
    int generation() const { return m_generation; }

    // Whether the word is known, for the GUI thread: true while no dictionary is read.
    bool isKnown(const QString& word);
    QStringList suggestions(const QString& word) const;
    // Raises IoError when the list cannot be written; the word then stays unknown.
    void addToPersonalWords(const QString& word);

signals:
    // The dictionary or the personal words changed: words known before may be unknown now, and
    // the other way round.
    void changed();

private:
    void findDictionaries();
    void setChecker(std::shared_ptr<const SpellChecker> checker);

    QStringList m_folders;
    std::vector<InstalledDictionary> m_installed;
    QString m_language;
    std::shared_ptr<const SpellChecker> m_checker;
    // The language whose dictionary is being read or was read.
    QString m_loading;
    std::vector<QThread*> m_loaders;
    std::optional<PersonalWords> m_personalList;
    std::shared_ptr<const QSet<QString>> m_personal;
    QHash<QString, bool> m_known;
    int m_generation = 0;
};

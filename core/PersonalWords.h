#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words the user taught the spelling check, kept in a file of their own, one UTF-8 word a
// line, in a folder that is the user's alone. Reading never waits on what stands under the name
// and takes only a regular file of the user's; writing replaces the file as a whole (a new file
// renamed over the name), so a link there is replaced, never followed, and a kill half way leaves
// the old list.
class PersonalWords {
public:
    // The list as the file `fileName` holds it; none until the file has words. An empty name
    // keeps nothing.
    explicit PersonalWords(std::string fileName);

    const std::string& fileName() const { return m_fileName; }
    const std::vector<std::string>& words() const { return m_words; }
    bool contains(std::string_view word) const;
    // Adds the word and writes the list; raises IoError when it cannot be written, and the word
    // then stays out.
    void add(std::string_view word);

private:
    // Writes the list with `added` behind its words.
    void write(std::string_view added) const;

    std::string m_fileName;
    std::vector<std::string> m_words;
};

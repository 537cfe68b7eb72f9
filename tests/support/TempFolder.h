/*
 * Gives a test a folder of its own: the constructor makes it, the methods turn bare names into
 * full paths inside it, and the destructor deletes it, so those paths are dead once the object is
 * gone. It cannot be copied, as each copy would delete the same folder.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            m_path = base / ("vantrel-test-" + std::to_string(random()));
            // False means the folder already exists, so another number is tried; other failures
            // throw.
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        // Adds back rights a test may have taken from the folder, without which remove_all could
        // fail.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string name_ = file(name);
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the name is returned.
        std::ofstream(name_, std::ios::binary).write(bytes.data(), bytes.size());
        return name_;
    }

    static std::string read(const std::string& fileName) {
        std::ifstream in(fileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_path;
};

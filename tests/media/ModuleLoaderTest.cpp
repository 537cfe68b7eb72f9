/*
 * Puts different things under the module's file name in temporary folders and checks what
 * MediaModuleLoader makes of them. One test loads the real module through a folder list whose
 * first entry is empty, then imports subtitles with it. The other runs a table of unusable modules
 * and compares the text of the ModuleError that module() throws, asking each loader twice. Each
 * loader gets its folders in its constructor, and their order is the order of the search.
 */
#include "formats/ImportError.h"
#include "media/MediaModuleLoader.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

const std::string kModule = "vantrel-media.so";

// Turns the outcome of a load into text that can be compared. A load that succeeds gives "no
// error", which no expected message matches; an exception of another type passes through and fails
// the test.
std::string errorOf(MediaModuleLoader& loader) {
    try {
        loader.module();
    } catch (const ModuleError& error) {
        return std::string(error.text());
    }
    return "no error";
}

} // namespace

// The module of this build, in the second folder: found there, and imports through it, its errors
// reaching the caller as the types they were raised as.
TEST(ModuleLoader, usesTheModuleOfTheFirstFolderThatHasIt) {
    TempFolder empty;
    TempFolder files;
    MediaModuleLoader loader({empty.path().string(), VANTREL_MEDIA_MODULE_DIR});
    const MediaModule& module = loader.module();
    EXPECT_EQ(&loader.module(), &module);

    // One cue from 1 s to 2.5 s. The italic tags must be gone from the imported line, and 2.5 has
    // an exact binary form, so the finish can be compared without a tolerance.
    const std::string vtt =
        files.write("in.vtt", "WEBVTT\n\n00:00:01.000 --> 00:00:02.500\n<i>one</i>\n\n");
    const ImportedSubtitles imported = module.importSubtitles(vtt, {}, 0);
    ASSERT_EQ(imported.entries.size(), 1u);
    EXPECT_EQ(std::string_view(imported.entries[0].firstLine), "one");
    EXPECT_EQ(imported.entries[0].finishSeconds, 2.5);

    // A readable file without subtitles and a path where nothing was written must raise different
    // types.
    const std::string prose = files.write("prose.txt", "no subtitles here\n");
    EXPECT_THROW(module.importSubtitles(prose, {}, 0), ImportError);
    EXPECT_THROW(module.importSubtitles(files.file("absent.srt"), {}, 0), IoError);
}

// What stands under the module's name, or is missing, is told by name: the module file and where
// it was looked for, or the module and what the system said of it.
TEST(ModuleLoader, namesWhatIsMissing) {
    // Each `put` fills the first folder only; the second stays empty. FIRST and SECOND stand for
    // paths that are not known until the temporary folders exist.
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> put;
        std::string expected;
    } cases[] = {
        {"nothing", [](const TempFolder&) {},
         "Error: This needs the sound and video module vantrel-media.so, which is not installed: "
         "it is not in FIRST, SECOND."},
        {"a folder",
         [](const TempFolder& f) { std::filesystem::create_directory(f.file(kModule)); },
         "Error: This needs the sound and video module vantrel-media.so, which is not installed: "
         "it is not in FIRST, SECOND."},
        // Opening it would wait for a writer for ever.
        {"a FIFO", [](const TempFolder& f) { ::mkfifo(f.file(kModule).c_str(), 0600); },
         "Error: This needs the sound and video module vantrel-media.so, which is not installed: "
         "it is not in FIRST, SECOND."},
        {"a text", [](const TempFolder& f) { f.write(kModule, "not a library\n"); },
         "Error: The sound and video module FIRST/vantrel-media.so could not be loaded: "
         "FIRST/vantrel-media.so: "},
        {"a module whose library is missing",
         [](const TempFolder& f) {
             // Found under the right name, so the search succeeds and the failure comes from the
             // system's loader, whose words end the message.
             std::filesystem::copy_file(VANTREL_TEST_NEEDING, f.file(kModule));
         },
         "Error: The sound and video module FIRST/vantrel-media.so could not be loaded: "
         "libmedia_test_library.so: cannot open shared object file: No such file or directory"},
        {"a library without the entry point",
         [](const TempFolder& f) {
             // This one opens as a library, but the lookup of vantrel_media_module in it fails,
             // which gives a message of its own.
             std::filesystem::copy_file(VANTREL_TEST_LIBRARY, f.file(kModule));
         },
         "Error: The sound and video module FIRST/vantrel-media.so belongs to another build of "
         "Vantrel."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder first;
        TempFolder second;
        c.put(first);
        MediaModuleLoader loader({first.path().string(), second.path().string()});
        std::string expected = c.expected;
        for (const auto& [name, folder] : {std::pair{"FIRST", &first}, {"SECOND", &second}}) {
            // Each pass searches from the start again and ends when the word is gone, so a
            // folder's path must not contain the placeholder it replaces.
            for (std::size_t at; (at = expected.find(name)) != std::string::npos;)
                expected.replace(at, std::string_view(name).size(), folder->path().string());
        }
        const std::string error = errorOf(loader);
        // Only the beginning is compared, because the text case stops where the system's own words
        // about the file begin.
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        // The same answer again, without a second try.
        EXPECT_EQ(errorOf(loader), error);
    }
    // With no folders to list, the message must still read as a sentence.
    MediaModuleLoader nowhere({});
    EXPECT_EQ(errorOf(nowhere), "Error: This needs the sound and video module vantrel-media.so, "
                                "which is not installed: it is not in any folder.");
}

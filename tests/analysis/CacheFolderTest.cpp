// The cache folder against what others put in it: files that are not ours are neither read nor
// written through, and a folder that is not the user's own is not used.
#include "analysis/AnalysisCache.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Anything that stands in the cache folder and is not a file of ours is never read, and never
// written through or into: a new file takes its name, and what it led to keeps its content.
TEST(Cache, NoResultIsReadFromOrWrittenIntoAFileThatIsNotOurs) {
    const FileIdentity video{1, 2, 3, 4, 5};
    const std::vector<double> cuts = {1.0, 2.5};
    // The file a result for `video` is kept in, put aside under `outside`.
    const auto resultAt = [&](const std::string& folder, const std::string& outside) {
        const AnalysisCache elsewhere(folder + "-elsewhere");
        elsewhere.keepSceneCuts(video, {9.0});
        std::filesystem::rename(elsewhere.fileName("cuts", video), outside);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, const std::string& kept,
                           const std::string& outside)>
            plant;
    };
    std::vector<Case> cases = {
        {"a hard link to another file",
         [](const std::string&, const std::string& kept, const std::string& outside) {
             std::ofstream(outside, std::ios::binary) << "precious";
             ASSERT_EQ(::link(outside.c_str(), kept.c_str()), 0);
         }},
        {"a hard link to a result kept elsewhere",
         [&](const std::string& folder, const std::string& kept, const std::string& outside) {
             resultAt(folder, outside);
             ASSERT_EQ(::link(outside.c_str(), kept.c_str()), 0);
         }},
    };
    if (::geteuid() == 0) {
        cases.push_back(
            {"another user's result",
             [&](const std::string& folder, const std::string& kept, const std::string& outside) {
                 std::ofstream(outside, std::ios::binary) << "untouched";
                 resultAt(folder, kept);
                 ASSERT_EQ(::chown(kept.c_str(), kNobody, kNobody), 0);
             }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string folder = dir.file("cache");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const AnalysisCache cache(folder);
        const std::string kept = cache.fileName("cuts", video);
        const std::string outside = dir.file("outside");
        c.plant(folder, kept, outside);
        const std::string before = TempFolder::read(outside);

        EXPECT_FALSE(cache.sceneCuts(video).has_value());
        cache.keepSceneCuts(video, cuts);
        EXPECT_EQ(TempFolder::read(outside), before);
        EXPECT_EQ(cache.sceneCuts(video), cuts);
        struct stat status {};
        ASSERT_EQ(::lstat(kept.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_nlink, 1u);
        EXPECT_EQ(status.st_uid, ::geteuid());
    }
}

// A cache folder that is a link, or another user's, is neither read nor written.
TEST(Cache, KeepsAndReadsNothingInAFolderThatIsNotTheUsersOwn) {
    const FileIdentity video{1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        // Makes the folder the cache is handed out of the one holding a result.
        std::function<std::string(const TempFolder& dir, const std::string& holding)> folder;
    };
    std::vector<Case> cases = {
        {"a link to a folder of the user's own",
         [](const TempFolder& dir, const std::string& holding) {
             std::filesystem::create_directory_symlink(holding, dir.file("link"));
             return dir.file("link");
         }},
    };
    if (::geteuid() == 0) {
        cases.push_back(
            {"another user's folder", [](const TempFolder&, const std::string& holding) {
                 EXPECT_EQ(::chown(holding.c_str(), kNobody, kNobody), 0);
                 return holding;
             }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string holding = dir.file("holding");
        const AnalysisCache ownFolder(holding);
        ownFolder.keepSceneCuts(video, {9.0});
        const std::string resultFile = ownFolder.fileName("cuts", video);
        const std::string result = TempFolder::read(resultFile);
        ASSERT_FALSE(result.empty()) << "no result was kept in a folder of the user's own";
        const AnalysisCache cache(c.folder(dir, holding));

        EXPECT_FALSE(cache.sceneCuts(video).has_value());
        cache.keepSceneCuts(video, {1.0});
        EXPECT_EQ(TempFolder::read(resultFile), result);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(holding), {}), 1);
    }
}

#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

// Runs ffmpeg with `args` to make a test file; an empty answer when it worked, else why not,
// naming the missing tool when there is none.
inline std::string runFfmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return "ffmpeg is not installed: run scripts/install-deps";
    int status = 0;
    if (::waitpid(child, &status, 0) < 0 || !WIFEXITED(status))
        return "ffmpeg did not finish";
    if (WEXITSTATUS(status) == 127)
        return "ffmpeg is not installed: run scripts/install-deps";
    return WEXITSTATUS(status) == 0 ? std::string() : "ffmpeg failed on its test file";
}

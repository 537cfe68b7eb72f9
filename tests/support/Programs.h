#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The program's path on PATH, or empty. A test that needs a missing one fails naming it.
inline std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

struct ProgramRun {
    int status = -1; // the exit status, or -1 when it did not exit normally
    std::string out;
};

// Runs the program with its standard output read back and its errors left to the test's.
inline ProgramRun runProgram(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ProgramRun run;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs ffmpeg with `args` to make a test file; an empty answer when it worked, else why not,
// naming the missing tool when there is none.
inline std::string runFfmpeg(const std::vector<std::string>& args) {
    if (programOnPath("ffmpeg").empty())
        return "ffmpeg is not installed: run scripts/install-deps";
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = runProgram(all);
    if (run.status == 127)
        return "ffmpeg is not installed: run scripts/install-deps";
    if (run.status != 0)
        return "ffmpeg failed on its test file";
    return {};
}

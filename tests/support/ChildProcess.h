#pragma once

#include <csignal>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// What a child process said and how it ended.
struct ChildOutcome {
    std::string report;
    int status = 0;

    bool exitedNormally() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs `body` in a forked child and hands back the text it returns. An alarm ends a child that
// hangs, so a test of something that must not block fails instead of hanging the suite.
inline ChildOutcome inChild(const std::function<std::string()>& body, unsigned alarmSeconds = 30) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {"pipe failed", -1};
    const pid_t child = ::fork();
    if (child < 0)
        return {"fork failed", -1};
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(alarmSeconds);
        std::string report;
        try {
            report = body();
        } catch (...) {
            report = "an exception escaped";
        }
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        outcome.report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(child, &outcome.status, 0);
    return outcome;
}

// The unprivileged user the tests act as when they run as root.
inline constexpr uid_t kNobody = 65534;

// In a child: gives up root for `nobody`, as a plain user would run the program. Does nothing
// when not root. False if it could not.
inline bool becomeNobody() {
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

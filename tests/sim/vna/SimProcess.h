#pragma once
// vna-sim as a child process of a test: its standard input for control lines, its standard
// output for the ports it serves and the answers.

#include "tests/support/child/TiedChild.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velloran::testing {

struct SimProcess {
    explicit SimProcess(std::vector<std::string> args) {
        const std::string program = VNA_SIM_PROGRAM;
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        // Tied: it shares this test's standard error.
        pid = velloran::testing::ForkTied();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fdopen(fromChild[0], "r");
    }
    ~SimProcess() {
        if (in >= 0)
            close(in);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        if (out)
            std::fclose(out);
    }
    std::string Line() {
        char buf[4096];
        if (!out || !std::fgets(buf, sizeof buf, out))
            return {};
        std::string s = buf;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    std::string Control(const std::string& line) {
        const std::string text = line + "\n";
        if (write(in, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return "write failed";
        return Line();
    }
    int Exit() {
        close(in);
        in = -1;
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = -1;
    int in = -1;
    FILE* out = nullptr;
};

} // namespace velloran::testing

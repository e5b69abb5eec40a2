// A test that dies abnormally, for TiedChildTest: it starts a long-lived program that shares
// its standard output and error ("tied" through the helper, "untied" with a plain fork), says
// "child <pid>", waits for a line on its standard input and aborts.

#include "tests/support/child/TiedChild.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "tied") != 0 && std::strcmp(argv[1], "untied") != 0)) {
        std::fprintf(stderr, "usage: %s tied|untied\n", argv[0]);
        return 2;
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const bool tied = std::strcmp(argv[1], "tied") == 0;
    const pid_t child = tied ? velloran::testing::ForkTied() : ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "/bin/sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child < 0) {
        return 1;
    }
    std::printf("child %d\n", static_cast<int>(child));
    std::fflush(stdout);
    char line[16];
    (void)!std::fgets(line, sizeof line, stdin);
    std::abort();
}

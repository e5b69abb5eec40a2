// A second process for the lock tests. "hold": takes the lock, says "held" and waits to be
// killed. "sections <file> <n>": n times takes the lock, appends a begin line, pauses, appends
// an end line, releases it.
#include "usbcal/ProcessLock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    using velloran::usbcal::FileLock;
    if (argc >= 2 && std::strcmp(argv[1], "hold") == 0) {
        FileLock lock;
        lock.Lock();
        std::printf("held\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    if (argc == 4 && std::strcmp(argv[1], "sections") == 0) {
        FileLock lock;
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i) {
            lock.Lock();
            for (const char* mark : {"begin", "end"}) {
                std::FILE* f = std::fopen(argv[2], "a");
                if (!f)
                    return 2;
                std::fprintf(f, "%s %d\n", mark, static_cast<int>(::getpid()));
                std::fclose(f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            lock.Unlock();
        }
        return 0;
    }
    return 1;
}

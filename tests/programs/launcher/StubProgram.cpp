// Appends what it was started with to $VELLORAN_STUB_REPORT and ends with $VELLORAN_STUB_EXIT.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

namespace {
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // A marker rather than an empty text, so that a variable set to nothing can be told from one
    // that is absent.
    return value ? value : "(unset)";
}

int OpenDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(dir);
    // With three descriptors open the directory shows four entries, because opendir holds one
    // itself, and 3 is returned.
    return count - 1; // the listing's own
}
} // namespace

int main(int argc, char** argv) {
    const int descriptors = OpenDescriptors(); // before the report file adds one
    const char* report = std::getenv("VELLORAN_STUB_REPORT");
    if (report != nullptr) {
        // Appending keeps the records of earlier launches, so several runs can be counted.
        if (std::FILE* out = std::fopen(report, "a")) {
            const char* slash = std::strrchr(argv[0], '/');
            std::fprintf(out, "program=%s\nTamrixOptionRunning=%s\nTamrixIgnoreDefault=%s\n",
                         slash ? slash + 1 : argv[0], Variable("TamrixOptionRunning").c_str(),
                         Variable("TamrixIgnoreDefault").c_str());
            // The "end" line completes the record; StubFolder::Runs ignores one without it.
            std::fprintf(out, "arguments=%d\ndescriptors=%d\nend\n", argc - 1, descriptors);
            std::fclose(out);
        }
    }
    const char* code = std::getenv("VELLORAN_STUB_EXIT");
    // Without the variable the program ends with 0, the code that keeps the application open.
    return code ? std::atoi(code) : 0;
}

#include "StubReport.h"

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

StubFolder::StubFolder() {
    // Beside the build tree, so that the programs copied in share its file system.
    path_ =
        fs::temp_directory_path() / ("velloran-stubs-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
}

StubFolder::~StubFolder() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

void StubFolder::Install(const std::string& name, const std::string& program) const {
    fs::copy_file(program, path_ / name, fs::copy_options::overwrite_existing);
    fs::permissions(path_ / name, fs::perms::owner_all);
}

std::vector<std::map<std::string, std::string>> StubFolder::Runs() const {
    std::vector<std::map<std::string, std::string>> runs;
    std::ifstream in(ReportFile());
    std::map<std::string, std::string> run;
    for (std::string line; std::getline(in, line);) {
        if (line == "end") {
            runs.push_back(run);
            run.clear();
            continue;
        }
        const auto eq = line.find('=');
        // Only the first "=" splits, so a value may contain more of them.
        if (eq != std::string::npos) {
            run[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return runs;
}

bool StubFolder::WaitForRuns(std::size_t count) const {
    // 500 tries with 10 ms between them.
    for (int i = 0; i < 500; ++i) {
        if (Runs().size() >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

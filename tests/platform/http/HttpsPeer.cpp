/*
 * Runs a throwaway HTTPS server for tests. The constructor makes a folder, has openssl create two
 * authorities and a server certificate signed by the first, then starts a Python script and waits
 * for it to print its port. From then on test and server share the folder: Serve, Remove and Mark
 * change files under root, and Requests reads the log back. The destructor ends the process before
 * deleting the folder.
 */
#include "HttpsPeer.h"

#include "tests/support/child/TiedChild.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace velloran::testing {

namespace {
std::string Quote(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}
} // namespace

void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

HttpsPeer::HttpsPeer() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velloran-https-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder");
    }
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "root");
    std::filesystem::create_directories(Scratch());
    const std::string f = Quote(folder_);
    const std::string quiet = " >/dev/null 2>&1";
    // Both authorities are self-signed with the same options; only the first signs the server
    // certificate, so a client that trusts the stranger must reject the server.
    const std::string ca = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                           "-nodes -days 2 -addext basicConstraints=critical,CA:TRUE "
                           "-addext keyUsage=critical,keyCertSign,cRLSign ";
    RunOrThrow(ca + "-keyout " + f + "/ca.key -out " + f + "/ca.pem -subj '/CN=Velloran Test CA'" +
               quiet);
    RunOrThrow(ca + "-keyout " + f + "/stranger.key -out " + f +
               "/stranger.pem -subj '/CN=Stranger CA'" + quiet);
    {
        std::ofstream(folder_ / "server.ext")
            << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
               "extendedKeyUsage=serverAuth\n";
    }
    RunOrThrow("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + f +
               "/server.key -out " + f + "/server.csr -subj /CN=127.0.0.1" + quiet);
    RunOrThrow("openssl x509 -req -in " + f + "/server.csr -CA " + f + "/ca.pem -CAkey " + f +
               "/ca.key -CAcreateserial -days 2 -extfile " + f + "/server.ext -out " + f +
               "/server.pem" + quiet);

    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe");
    }
    const char* script = VELLORAN_HTTPS_PEER_SCRIPT;
    const std::string root = (folder_ / "root").string();
    const std::string cert = (folder_ / "server.pem").string();
    const std::string key = (folder_ / "server.key").string();
    // Tied: it serves until it is told to stop, on this test's standard error.
    pid_ = ForkTied();
    if (pid_ == 0) {
        // The script's standard output becomes the pipe, and -u keeps Python from buffering the
        // port line, which the parent is waiting for.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl("/usr/bin/python3", "python3", "-u", script, root.c_str(), cert.c_str(), key.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must give up its write end; otherwise the read below would never see the end of
    // the pipe if the child died without printing a line.
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(out[0]);
    // An empty or non-numeric line gives 0, so a child that could not start Python and left with
    // 127 ends in the exception below.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        throw std::runtime_error("the HTTPS peer did not start");
    }
}

HttpsPeer::~HttpsPeer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child and makes sure it has stopped using the folder before that is
        // removed.
        waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string HttpsPeer::HostPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string HttpsPeer::Url(const std::string& path) const {
    return "https://" + HostPort() + path;
}

void HttpsPeer::Serve(const std::string& path, const std::string& bytes) const {
    // The leading slashes have to go, because joining an absolute path would replace the folder:
    // "/page.html" becomes root/page.html.
    const std::filesystem::path file = folder_ / "root" / path.substr(path.find_first_not_of('/'));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void HttpsPeer::Remove(const std::string& path) const {
    std::error_code ignored;
    std::filesystem::remove(folder_ / "root" / path.substr(path.find_first_not_of('/')), ignored);
}

void HttpsPeer::Mark(const std::string& path, const std::string& how) const {
    // A mark is an empty file beside the served one: "/cut.bin" marked "truncate" creates
    // "/cut.bin.truncate". Remove with that name lifts it again.
    Serve(path + "." + how, "");
}

std::string HttpsPeer::Requests() const {
    std::ifstream in(folder_ / "requests.log");
    // Before a log file exists this gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace velloran::testing

#pragma once
// A real HTTPS server for the update tests: a certificate authority and a server certificate
// for 127.0.0.1 and localhost made with openssl, and Python's http.server serving a folder.

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace velloran::testing {

class HttpsPeer {
public:
    HttpsPeer();  // makes the certificates and starts the server; throws when it cannot
    ~HttpsPeer(); // stops the server and removes its folder

    // "127.0.0.1:<port>" and "https://127.0.0.1:<port>".
    std::string HostPort() const;
    std::string Url(const std::string& path) const;
    // The PEM file of the authority that signed the server's certificate.
    std::filesystem::path Authority() const { return folder_ / "ca.pem"; }
    // A second authority that signed nothing of this server.
    std::filesystem::path StrangerAuthority() const { return folder_ / "stranger.pem"; }

    // Writes a file to serve at `path` ("/materials/Q7360R/index.html").
    void Serve(const std::string& path, const std::string& bytes) const;
    // Stops serving a file (or a marker: "<path>.<how>").
    void Remove(const std::string& path) const;
    // Marks a served file ("truncate", "slow").
    void Mark(const std::string& path, const std::string& how) const;
    // The requests so far, one "<path> <Cache-Control>" line each.
    std::string Requests() const;
    // A scratch folder that lives as long as the peer.
    std::filesystem::path Scratch() const { return folder_ / "scratch"; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs a shell command line; throws with the command when it fails.
void RunOrThrow(const std::string& command);

} // namespace velloran::testing

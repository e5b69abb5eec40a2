#include "app/update/SoftwareUpdater.h"

#include "app/update/ListingScan.h"
#include "platform/http/HttpGet.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velloran::update {

namespace {

http::Request RequestFor(const UpdateSettings& settings, const std::string& url) {
    http::Request request;
    request.url = url;
    request.certificateFile = settings.certificateFile;
    return request;
}

// Writes the body to "<path>.part" and only a whole, verified-length body reaches the path:
// a refused, cut or stopped transfer leaves no file behind.
class FileSink : public http::Sink {
public:
    FileSink(std::string path, std::atomic<std::uint64_t>* done, std::atomic<std::uint64_t>* total,
             const std::atomic<bool>& keepGoing, const std::atomic<bool>& alive)
        : path_(std::move(path)), part_(path_ + ".part"), done_(done), total_(total),
          keepGoing_(keepGoing), alive_(alive) {}
    ~FileSink() override {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove(part_, ignored);
        }
    }

    bool Begin(std::int64_t contentLength) override {
        if (total_ != nullptr) {
            *total_ = contentLength > 0 ? static_cast<std::uint64_t>(contentLength) : 0;
        }
        file_ = std::fopen(part_.c_str(), "wb");
        return file_ != nullptr;
    }
    bool Take(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            return false;
        }
        if (done_ != nullptr) {
            *done_ += bytes.size();
        }
        return true;
    }
    bool KeepGoing() override { return keepGoing_ && alive_; }

    // Closes the file and renames it into place; false (and nothing kept) on any failure.
    bool Keep() {
        if (file_ == nullptr) {
            return false;
        }
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed) {
            return false;
        }
        std::error_code error;
        std::filesystem::rename(part_, path_, error);
        kept_ = !error;
        return kept_;
    }

private:
    std::string path_;
    std::string part_;
    std::FILE* file_ = nullptr;
    std::atomic<std::uint64_t>* done_;
    std::atomic<std::uint64_t>* total_;
    const std::atomic<bool>& keepGoing_;
    const std::atomic<bool>& alive_;
    bool kept_ = false;
};

class PageSink : public http::Sink {
public:
    PageSink(std::string& text, const std::atomic<bool>& alive) : text_(text), alive_(alive) {}
    bool Begin(std::int64_t) override { return true; }
    bool Take(std::string_view bytes) override {
        text_.append(bytes);
        return true;
    }
    bool KeepGoing() override { return alive_; }

private:
    std::string& text_;
    const std::atomic<bool>& alive_;
};

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

CSoftwareUpdater::CSoftwareUpdater(UpdateSettings settings)
    : settings_(std::move(settings)), baseUrl_(settings_.baseUrl),
      downloadFolder_(settings_.downloadFolder) {}

CSoftwareUpdater::~CSoftwareUpdater() {
    alive_ = false;
    if (checkThread_.joinable()) {
        checkThread_.join();
    }
    if (downloadThread_.joinable()) {
        downloadThread_.join();
    }
}

void CSoftwareUpdater::StartCheck() {
    if (!checkThread_.joinable()) {
        checkThread_ = std::thread([this] { checkExit_ = CheckThreadProc(); });
    }
}

void CSoftwareUpdater::StartDownload() {
    if (!downloadThread_.joinable()) {
        downloadThread_ = std::thread([this] { downloadExit_ = DownloadThreadProc(); });
    }
}

int CSoftwareUpdater::GetCheckResult(std::string& version) const {
    const int code = checkExit_;
    if (code == kStillActive) {
        return kRunning;
    }
    if (code == kFailed) {
        return kFailed;
    }
    version = remoteVersion_;
    return 0;
}

int CSoftwareUpdater::GetDownloadProgress(std::uint64_t& done, std::uint64_t& total) const {
    done = bytesDone_;
    total = bytesTotal_;
    const int code = downloadExit_;
    if (code == kStillActive) {
        return kRunning;
    }
    return code == kFailed ? kFailed : 0;
}

void CSoftwareUpdater::Stop() {
    keepGoing_ = false;
}

int CSoftwareUpdater::FetchPage(const std::string& url, std::string& text) {
    text.clear();
    PageSink sink(text, alive_);
    if (!http::Get(RequestFor(settings_, url), sink).ok()) {
        text.clear();
        return kFailed;
    }
    return 0;
}

int CSoftwareUpdater::CheckThreadProc() {
    url_ = baseUrl_;
    remoteVersion_.clear();
    installerName_.clear();
    installerPath_.clear();
    std::string page;
    if (FetchPage(url_, page) != 0) {
        return kFailed;
    }
    const std::string year = NewestYearFolder(page);
    if (year.empty()) {
        return 0;
    }
    url_ += "/" + year;
    if (FetchPage(url_, page) != 0) {
        return kFailed;
    }
    const std::string name = NewestInstallerName(page);
    if (name.empty()) {
        return 0;
    }
    url_ += "/" + name;
    installerName_ = name;
    installerPath_ = downloadFolder_ + "/" + name;
    remoteVersion_ = VersionOfInstaller(name);
    return 0;
}

int CSoftwareUpdater::DownloadThreadProc() {
    keepGoing_ = true;
    bytesDone_ = 0;
    bytesTotal_ = 0;
    if (installerPath_.empty()) {
        return kFailed;
    }
    std::error_code error;
    std::filesystem::create_directories(downloadFolder_, error);
    // An older copy must never pass for this download, nor its signature for the new file.
    RemoveQuietly(installerPath_);
    RemoveQuietly(SignaturePath());
    if (!DownloadFile(url_, installerPath_, true) ||
        !DownloadFile(url_ + ".sig", SignaturePath(), false)) {
        RemoveQuietly(installerPath_);
        RemoveQuietly(SignaturePath());
        return kFailed;
    }
    return 0;
}

bool CSoftwareUpdater::DownloadFile(const std::string& url, const std::string& path, bool counted) {
    FileSink sink(path, counted ? &bytesDone_ : nullptr, counted ? &bytesTotal_ : nullptr,
                  keepGoing_, alive_);
    const http::Result result = http::Get(RequestFor(settings_, url), sink);
    return result.ok() && keepGoing_ && sink.Keep();
}

} // namespace velloran::update

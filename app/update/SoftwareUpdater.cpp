/*
 * Runs the check and the download on two worker threads. The check reads the base listing, then
 * the newest year's listing, extending url_ as it goes, and leaves the URL and target path that
 * the download uses, so StartDownload belongs after a finished check. Bodies arrive through sinks:
 * PageSink gathers a page in memory, FileSink writes a file and publishes it by renaming. Each
 * thread stores its exit code in an atomic as its last act, and the polling methods read that.
 * Both sinks watch keepGoing_ and alive_ to cut a transfer short.
 */
#include "app/update/SoftwareUpdater.h"

#include "app/update/ListingScan.h"
#include "app/update/PrivateFolder.h"
#include "platform/http/HttpGet.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <sys/statvfs.h>
#include <system_error>

namespace velloran::update {

namespace {

http::Request RequestFor(const UpdateSettings& settings, const std::string& url) {
    http::Request request;
    request.url = url;
    request.certificateFile = settings.certificateFile;
    return request;
}

// The bytes the folder's file system still gives this user; nothing when it cannot say.
std::optional<std::uint64_t> FreeBytes(const std::string& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) {
        return std::nullopt;
    }
    // f_bavail counts blocks in units of f_frsize; both are widened first so that the product is
    // formed in 64 bits.
    return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

// Writes the body to "<path>.part" and only a whole, verified-length body reaches the path:
// a refused, cut or stopped transfer leaves no file behind. A body longer than it was
// announced, or than `limit`, is refused at the read that passes it, and an announced body
// that the disk cannot hold before its first byte.
class FileSink : public http::Sink {
public:
    // done and total may be null for a transfer that is not to show in the progress. The flags are
    // held by reference, so their owner must outlive the sink.
    FileSink(std::string path, std::uint64_t limit, std::atomic<std::uint64_t>* done,
             std::atomic<std::uint64_t>* total, const std::atomic<bool>& keepGoing,
             const std::atomic<bool>& alive)
        : path_(std::move(path)), part_(path_ + ".part"), limit_(limit), done_(done),
          total_(total), keepGoing_(keepGoing), alive_(alive) {}
    ~FileSink() override {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
        // Covers every way out that did not end in a successful Keep. The file is closed first,
        // and a part file that was never made is no error.
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove(part_, ignored);
        }
    }

    bool Begin(std::int64_t contentLength) override {
        if (total_ != nullptr) {
            *total_ = contentLength > 0 ? static_cast<std::uint64_t>(contentLength) : 0;
        }
        // A negative length means the server announced none; then the caller's limit stands and
        // the disk is not checked.
        if (contentLength >= 0) {
            const auto announced = static_cast<std::uint64_t>(contentLength);
            if (announced > limit_) {
                return false;
            }
            // The announced length becomes the new limit: with a limit of 4096 and 64 announced,
            // the 65th byte is refused.
            limit_ = announced;
            const auto free = FreeBytes(std::filesystem::path(path_).parent_path().string());
            // When the free space cannot be learned the transfer goes ahead, and a full disk then
            // shows up as a failed write or close.
            if (free && *free < announced) {
                return false;
            }
        }
        file_ = std::fopen(part_.c_str(), "wb");
        return file_ != nullptr;
    }
    bool Take(std::string_view bytes) override {
        // written_ never exceeds limit_, so the subtraction cannot wrap, whereas adding the sizes
        // first could overflow.
        if (bytes.size() > limit_ - written_) {
            return false;
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            return false;
        }
        written_ += bytes.size();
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
        // Closing flushes the last buffered bytes, so a write error can appear only here. file_ is
        // cleared whatever the outcome, or the destructor would close it a second time.
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed) {
            return false;
        }
        std::error_code error;
        // Both names lie in the same folder, so the rename replaces the target in one step and no
        // half-written file is seen under the final name.
        std::filesystem::rename(part_, path_, error);
        kept_ = !error;
        return kept_;
    }

private:
    std::string path_;
    std::string part_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    std::FILE* file_ = nullptr;
    std::atomic<std::uint64_t>* done_;
    std::atomic<std::uint64_t>* total_;
    const std::atomic<bool>& keepGoing_;
    const std::atomic<bool>& alive_;
    bool kept_ = false;
};

// A listing page, refused beyond kMaxListingBytes (announced or received).
class PageSink : public http::Sink {
public:
    PageSink(std::string& text, const std::atomic<bool>& keepGoing, const std::atomic<bool>& alive)
        : text_(text), keepGoing_(keepGoing), alive_(alive) {}
    bool Begin(std::int64_t contentLength) override {
        // The sign is tested before the cast, since a negative length would turn into a huge
        // unsigned number.
        return contentLength < 0 || static_cast<std::uint64_t>(contentLength) <= kMaxListingBytes;
    }
    bool Take(std::string_view bytes) override {
        // Needs text_ to start within the limit; FetchPage clears it first. The text then never
        // grows past kMaxListingBytes, so the difference cannot wrap.
        if (bytes.size() > kMaxListingBytes - text_.size()) {
            return false;
        }
        text_.append(bytes);
        return true;
    }
    bool KeepGoing() override { return keepGoing_ && alive_; }

private:
    std::string& text_;
    const std::atomic<bool>& keepGoing_;
    const std::atomic<bool>& alive_;
};

// A signature is 64 bytes; a few kB leave room for a server's padding and no more.
constexpr std::uint64_t kMaxSignatureBytes = 4096;

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

CSoftwareUpdater::CSoftwareUpdater(UpdateSettings settings)
    : settings_(std::move(settings)), baseUrl_(settings_.baseUrl),
      downloadFolder_(settings_.downloadFolder) {}

CSoftwareUpdater::~CSoftwareUpdater() {
    // Stopping here goes through alive_ and not keepGoing_, because the download thread sets
    // keepGoing_ back to true when it begins. alive_ is never set again once false. Both threads
    // use this object's members, so they must be joined before those are destroyed.
    alive_ = false;
    if (checkThread_.joinable()) {
        checkThread_.join();
    }
    if (downloadThread_.joinable()) {
        downloadThread_.join();
    }
}

void CSoftwareUpdater::StartCheck() {
    // A finished thread stays joinable until the destructor joins it, so this also blocks a second
    // start after the first run has ended.
    if (!checkThread_.joinable()) {
        keepGoing_ = true;
        checkThread_ = std::thread([this] { checkExit_ = CheckThreadProc(); });
    }
}

void CSoftwareUpdater::StartDownload() {
    if (!downloadThread_.joinable()) {
        downloadThread_ = std::thread([this] { downloadExit_ = DownloadThreadProc(); });
    }
}

int CSoftwareUpdater::GetCheckResult(std::string& version) const {
    // The code is loaded once. The thread stores it after its last write to remoteVersion_, so
    // seeing a final code makes the string below safe to read from the polling thread.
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
    // Both pages share one deadline: with a limit of 60 seconds and a first page that took 45, the
    // second gets 15.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        checkDeadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return kFailed;
    }
    PageSink sink(text, keepGoing_, alive_);
    http::Request request = RequestFor(settings_, url);
    request.totalTimeoutMilliseconds = static_cast<long>(left.count());
    // The flag is tested again because a Stop can arrive after the last byte of a good transfer;
    // the page is then dropped and counts as failed.
    if (!http::Get(request, sink).ok() || !keepGoing_) {
        text.clear();
        return kFailed;
    }
    return 0;
}

int CSoftwareUpdater::CheckThreadProc() {
    checkDeadline_ = std::chrono::steady_clock::now() + settings_.checkTimeLimit;
    url_ = baseUrl_;
    // Cleared before the first fetch, so that a failed check leaves no installer path for a
    // download to act on.
    remoteVersion_.clear();
    installerName_.clear();
    installerPath_.clear();
    std::string page;
    if (FetchPage(url_, page) != 0) {
        return kFailed;
    }
    const std::string year = NewestYearFolder(page);
    // A listing without a year folder or an installer is not a failure: the result is 0 with an
    // empty version, which the update flow treats as nothing newer.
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
    // url_ has now grown from the base to base/year/name, the address the download thread fetches;
    // the signature is at the same address with ".sig" added.
    url_ += "/" + name;
    installerName_ = name;
    installerPath_ = downloadFolder_ + "/" + name;
    remoteVersion_ = VersionOfInstaller(name);
    return 0;
}

int CSoftwareUpdater::DownloadThreadProc() {
    // Clears a Stop left over from the check, which would otherwise end the first transfer at
    // once.
    keepGoing_ = true;
    bytesDone_ = 0;
    bytesTotal_ = 0;
    // Empty when the check failed, found nothing or has not run.
    if (installerPath_.empty()) {
        return kFailed;
    }
    std::string why;
    if (!MakePrivateFolder(downloadFolder_, why)) {
        return kFailed;
    }
    // An older copy must never pass for this download, nor its signature for the new file.
    RemoveQuietly(installerPath_);
    RemoveQuietly(SignaturePath());
    // The signature is fetched only once the package is in place. If it fails, the complete
    // package is deleted too, so a package is not left without its signature. Only the package is
    // counted, which keeps the progress in step with its announced length.
    if (!DownloadFile(url_, installerPath_, settings_.maxPackageBytes, true) ||
        !DownloadFile(url_ + ".sig", SignaturePath(), kMaxSignatureBytes, false)) {
        RemoveQuietly(installerPath_);
        RemoveQuietly(SignaturePath());
        return kFailed;
    }
    return 0;
}

bool CSoftwareUpdater::DownloadFile(const std::string& url, const std::string& path,
                                    std::uint64_t limit, bool counted) {
    FileSink sink(path, limit, counted ? &bytesDone_ : nullptr, counted ? &bytesTotal_ : nullptr,
                  keepGoing_, alive_);
    const http::Result result = http::Get(RequestFor(settings_, url), sink);
    // The order matters: Keep renames the file into place, so it must run only after a good
    // transfer that nobody stopped. Otherwise the sink's destructor removes the part file.
    return result.ok() && keepGoing_ && sink.Keep();
}

} // namespace velloran::update

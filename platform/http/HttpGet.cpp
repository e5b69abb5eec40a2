#include "platform/http/HttpGet.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace velloran::http {

namespace {

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    Sink& sink;
    CURL* curl;
    bool begun = false;
    bool refused = false;
    bool stopped = false;
    long status = 0;
};

// The end of the headers is where the status is known: anything but 200 ends the transfer
// before a body byte reaches the sink.
bool BeginBody(Transfer& t) {
    if (t.begun) {
        return true;
    }
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.status);
    if (t.status != 200) {
        return false;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.begun = true;
    if (!t.sink.Begin(static_cast<std::int64_t>(length))) {
        t.refused = true;
        return false;
    }
    return true;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && !BeginBody(t)) {
            return 0;
        }
    }
    return bytes;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (!BeginBody(t)) {
        return 0;
    }
    for (std::size_t done = 0; done < bytes; done += kReadSize) {
        if (!t.sink.KeepGoing()) {
            t.stopped = true;
            return 0;
        }
        const std::size_t piece = bytes - done < kReadSize ? bytes - done : kReadSize;
        if (!t.sink.Take(std::string_view(data + done, piece))) {
            t.refused = true;
            return 0;
        }
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (!t.sink.KeepGoing()) {
        t.stopped = true;
        return 1;
    }
    return 0;
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool IsHttps(const std::string& url) {
    CURLU* parts = curl_url();
    if (parts == nullptr) {
        return false;
    }
    char* scheme = nullptr;
    bool https = false;
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        https = std::string_view(scheme) == "https";
    }
    curl_free(scheme);
    curl_url_cleanup(parts);
    return https;
}

} // namespace

Result Get(const Request& request, Sink& sink) {
    Result result;
    if (!IsHttps(request.url)) {
        result.outcome = Outcome::BadUrl;
        result.what = "not an https URL: " + request.url;
        return result;
    }
    InitOnce();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.what = "cannot make an HTTP client";
        return result;
    }
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(nullptr, "Cache-Control: no-cache"));
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));

    Transfer t{sink, curl.get()};
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.certificateFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, request.certificateFile.c_str());
    }
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kReadSize));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    if (request.totalTimeoutMilliseconds > 0) {
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMilliseconds);
    }
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(c);
    if (t.status == 0) {
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.status);
    }
    result.status = t.status;
    if (code == CURLE_OK && t.status == 200 && !BeginBody(t)) {
        result.outcome = t.refused ? Outcome::Sink : Outcome::Status;
        return result;
    }
    if (t.stopped) {
        result.outcome = Outcome::Stopped;
        result.what = "stopped";
    } else if (t.refused) {
        result.outcome = Outcome::Sink;
        result.what = "the body could not be kept";
    } else if (t.status != 0 && t.status != 200) {
        result.outcome = Outcome::Status;
        result.what = "status " + std::to_string(t.status);
    } else if (code != CURLE_OK) {
        result.outcome = code == CURLE_URL_MALFORMAT ? Outcome::BadUrl : Outcome::Transport;
        result.what = error[0] != '\0' ? error : curl_easy_strerror(code);
    } else {
        result.outcome = Outcome::Ok;
    }
    return result;
}

namespace {
class TextSink : public Sink {
public:
    explicit TextSink(std::string& text) : text_(text) {}
    bool Begin(std::int64_t) override { return true; }
    bool Take(std::string_view bytes) override {
        text_.append(bytes);
        return true;
    }

private:
    std::string& text_;
};
} // namespace

Result GetText(const Request& request, std::string& text) {
    text.clear();
    TextSink sink(text);
    Result result = Get(request, sink);
    if (!result.ok()) {
        text.clear();
    }
    return result;
}

} // namespace velloran::http

/*
 * Runs one libcurl transfer per call and hands the body to a write callback that sends it either
 * to an open file or to a size-capped string. perform sets the options every download shares
 * (protocols, redirects, certificate checks, time-outs, failure on an HTTP error) and turns any
 * result other than CURLE_OK into DownloadError. The library's global setup runs once per process,
 * before the first transfer.
 */
#include "maint/http_download.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace maint {

namespace {

void globalInit() {
    static std::once_flag once;
    // call_once keeps curl_global_init from running twice, even when two threads start downloads
    // at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct TextSink {
    std::string text;
    std::size_t max;
};

// fwrite's item count times size gives the bytes written, and a short write makes libcurl stop the
// transfer with an error.
std::size_t toFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

std::size_t toText(char* data, std::size_t size, std::size_t count, void* sink) {
    auto* s = static_cast<TextSink*>(sink);
    // With a limit of 4096 and 4000 bytes already held, a 200-byte chunk gives 4200 and fails the
    // whole transfer, so no partial text is returned.
    const std::size_t n = size * count;
    if (s->text.size() + n > s->max) return 0; // ends the transfer with an error
    s->text.append(data, n);
    return n;
}

void perform(const std::string& url, curl_write_callback write, void* target) {
    globalInit();
    std::unique_ptr<CURL, CurlDeleter> c(curl_easy_init());
    if (!c) throw DownloadError("curl_easy_init failed");
    // libcurl writes a detailed message here on failure; when it stays empty, the generic text for
    // the result code is used instead.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    // Certificates are always checked (the library's default, stated so that nobody turns it off here).
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    // Makes an HTTP status of 400 or more a failure, so an error page is never saved as the
    // download.
    curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stalls for a minute counts as a failed download.
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, target);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc != CURLE_OK)
        throw DownloadError(url + ": " +
                            (error[0] ? std::string(error) : std::string(curl_easy_strerror(rc))));
}

} // namespace

void downloadFile(const std::string& url, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw DownloadError("cannot write " + path);
    perform(url, toFile, f.get());
    // Buffered bytes are flushed before the check, so a full disk is reported here.
    if (std::fflush(f.get()) != 0 || std::ferror(f.get())) throw DownloadError("cannot write " + path);
}

std::string downloadText(const std::string& url, std::size_t maxBytes) {
    TextSink sink{{}, maxBytes};
    perform(url, toText, &sink);
    return sink.text;
}

} // namespace maint

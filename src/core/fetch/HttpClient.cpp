/*
 * Carries out one HTTP request at a time on a reused libcurl handle. Fetch and Download both go
 * through Perform, which takes a place at the HostGate, runs PerformOnce and repeats it after a
 * 429 or 503 that names an acceptable delay. Within PerformOnce a Transfer on the stack collects
 * what libcurl's callbacks deliver: headers and page bodies into the response, a 200's body into
 * the file when a path was given. Libcurl's result code is then turned into a response, a
 * UserError or FetchStopped.
 */
#include "core/fetch/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string_view>

#include "core/util/UserError.h"

namespace tolvaro::fetch {
namespace {

constexpr int64_t kPageLimit = int64_t{64} << 20;
constexpr int64_t kErrorBodyLimit = int64_t{1} << 20;
// A Retry-After longer than this is not waited for: the run fails and the user tries later.
constexpr long kLongestRetryAfter = 300;
constexpr int kAttempts = 4;
constexpr long kRedirects = 10;

// curl_global_init has to run before the first handle is made, and call_once keeps clients built
// on several threads from running it twice.
void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// Seconds to wait from a Retry-After value: a number of seconds or an HTTP date.
long RetryAfterSeconds(const std::string& value) {
    // -1 stands for no usable value, on which Perform gives up instead of retrying.
    if (value.empty()) return -1;
    // "120" gives 120. More than six digits gives 301, one past the longest wait, so that Perform
    // declines it and std::stol never meets a number too large for it.
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return value.size() > 6 ? kLongestRetryAfter + 1 : std::stol(value);
    const time_t when = curl_getdate(value.c_str(), nullptr);
    if (when < 0) return -1;
    // A date already past gives 0: the retry then waits only for the gate's own pause.
    return std::max<long>(0, static_cast<long>(when - std::time(nullptr)));
}

}  // namespace

std::string UserAgent() {
    return "Tolvaro/" TOLVARO_VERSION " (viewer of mailing-list archives; fetches monthly files)";
}

// The result is also the gate's key, so spellings of one host must come out alike:
// "User@Lists:8080" loses the user part and the port and gives "lists". A bracketed IPv6 host
// keeps its brackets and is cut there, since its own colons would be taken for the start of a
// port.
std::string HostOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const std::string name = Lowered(url.substr(0, scheme));
    if (name != "http" && name != "https") return {};
    std::string rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
    return Lowered(rest.substr(0, rest.find(':')));
}

// A script alone proves nothing, so one of the signs must be there as well. They are compared with
// the lowered page and must themselves be in lower case. Only the first 256 KB are searched.
bool LooksLikeBrowserCheck(const std::string& body) {
    const std::string page = Lowered(std::string_view(body).substr(0, 256 * 1024));
    if (page.find("<script") == std::string::npos) return false;
    for (const char* sign : {"document.cookie", "challenge", "checking your browser",
                             "enable javascript", "proof-of-work", "not a bot"})
        if (page.find(sign) != std::string::npos) return true;
    return false;
}

std::optional<Failure> FailureOfStatus(const HttpResponse& response, const std::string& url) {
    const long status = response.status;
    if (status == 200 || status == 304) return std::nullopt;
    // Tested before the plain status codes, as a challenge page comes with a 403, 429 or 503 that
    // would otherwise be reported as refused or as a server error.
    if (response.challenge ||
        ((status == 403 || status == 429 || status == 503) && LooksLikeBrowserCheck(response.body)))
        return Failure(FailureCode::FetchBrowserCheck, url);
    if (status == 404 || status == 410) return Failure(FailureCode::FetchNotFound, url);
    if (status >= 500 || status == 429)
        return Failure(FailureCode::FetchServerError, url, {}, status);
    return Failure(FailureCode::FetchRefused, url, {}, status);
}

// What one transfer gathers from libcurl's callbacks.
struct HttpClient::Transfer {
    HttpClient& client;
    // Null for a page kept in memory.
    const std::string* path = nullptr;
    HttpResponse response;
    // Opened by the first piece of a 200's body, so an answer such as 304 or 404 leaves a file
    // already at the path untouched.
    FILE* file = nullptr;
    bool fileFailed = false;
    bool tooLarge = false;

    // Closes the file when an exception leaves PerformOnce early; after the normal close the
    // pointer is null.
    ~Transfer() {
        if (file) std::fclose(file);
    }

    // Any count other than the full one would make libcurl break off the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        static_cast<Transfer*>(self)->Header(std::string_view(data, size * count));
        return size * count;
    }
    // Returning 0 for a piece that holds data ends the transfer with a write error; fileFailed or
    // tooLarge then tells PerformOnce the cause.
    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        return static_cast<Transfer*>(self)->Body(std::string_view(data, size * count))
                   ? size * count
                   : 0;
    }
    // A result other than 0 ends the transfer as CURLE_ABORTED_BY_CALLBACK, which PerformOnce
    // turns into FetchStopped.
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        const auto& stop = static_cast<Transfer*>(self)->client.stopAsked_;
        return stop && stop() ? 1 : 0;
    }

    // Called once for each header line. "HTTP/1.1 302 Found" gives 302, read from after the first
    // space up to the first character that is no digit. The blank line that ends the headers has
    // no colon and is passed over.
    void Header(std::string_view line) {
        if (StartsWithNoCase(line, "HTTP/")) {
            // Each answer of a redirect's chain starts afresh.
            const long status =
                std::strtol(std::string(line.substr(line.find(' ') + 1)).c_str(), nullptr, 10);
            response = HttpResponse{};
            response.status = status;
            return;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        // Header names are the same in any case, and HTTP/2 sends them in lower case.
        const std::string name = Lowered(line.substr(0, colon));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (name == "etag") response.etag = value;
        if (name == "last-modified") response.lastModified = value;
        if (name == "content-type") response.contentType = value;
        if (name == "retry-after") response.retryAfter = value;
        if (name == "cf-mitigated" && Lowered(value) == "challenge") response.challenge = true;
    }

    bool Body(std::string_view data) {
        response.bytes += static_cast<int64_t>(data.size());
        // Bodies of answers that are retried are reported too, so the sum can exceed the size of
        // the final body.
        if (client.received_) client.received_(static_cast<int64_t>(data.size()));
        if (path && response.status == 200) {
            if (!file) file = std::fopen(path->c_str(), "wb");
            if (!file || std::fwrite(data.data(), 1, data.size(), file) != data.size()) {
                fileFailed = true;
                return false;
            }
            return true;
        }
        const int64_t limit = path ? kErrorBodyLimit : kPageLimit;
        // The piece that would pass the limit is left out whole, so the body never grows beyond
        // it. A page that is too long fails; an error answer to a download goes on and the rest is
        // discarded.
        if (static_cast<int64_t>(response.body.size() + data.size()) > limit) {
            if (path) return true;  // the start of an error page tells enough
            tooLarge = true;
            return false;
        }
        response.body.append(data);
        return true;
    }
};

HttpClient::HttpClient(const FetchSettings& settings, HostGate& gate,
                       std::function<bool()> stopAsked, std::function<void(int64_t)> received)
    : settings_(settings),
      gate_(gate),
      stopAsked_(std::move(stopAsked)),
      received_(std::move(received)) {
    InitOnce();
    // A null handle is not reported here but by the first request.
    curl_ = curl_easy_init();
}

HttpClient::~HttpClient() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

HttpResponse HttpClient::Fetch(const HttpRequest& request) {
    return Perform(request, nullptr);
}

HttpResponse HttpClient::Download(const HttpRequest& request, const std::string& path) {
    return Perform(request, &path);
}

HttpResponse HttpClient::Perform(const HttpRequest& request, const std::string* path) {
    const std::string host = HostOf(request.url);
    if (host.empty()) throw UserError(Failure{FailureCode::FetchAddressInvalid, request.url});
    // At most four attempts, so at most three waits asked for by the server.
    for (int attempt = 1;; ++attempt) {
        // A refused Enter has taken no place, so there is none to give back.
        if (!gate_.Enter(host, stopAsked_)) throw FetchStopped{};
        HttpResponse response;
        try {
            response = PerformOnce(request, path);
        } catch (...) {
            // Without this a failed transfer would keep its place, and after perHost such failures
            // every further Enter for the host would wait until a stop.
            gate_.Leave(host);
            throw;
        }
        gate_.Leave(host);
        if (response.status != 429 && response.status != 503) return response;
        const long wait = RetryAfterSeconds(response.retryAfter);
        // A Retry-After of 120 is waited for. With 301, with none, or on the fourth attempt the
        // 429 or 503 goes back to the caller.
        if (wait < 0 || wait > kLongestRetryAfter || attempt == kAttempts) return response;
        // Only notes the time; the wait itself happens in the next Enter, and other threads asking
        // this host are held back as well.
        gate_.Defer(host, std::chrono::seconds(wait));
    }
}

HttpResponse HttpClient::PerformOnce(const HttpRequest& request, const std::string* path) {
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl) throw UserError(Failure{FailureCode::FetchFailed, request.url, "curl_easy_init"});
    // Clears the previous request's options, its POST and headers among them, but keeps open
    // connections for reuse.
    curl_easy_reset(curl);
    // The handle is given pointers to transfer, error and headers, so all three must last until
    // curl_easy_perform returns.
    Transfer transfer{*this, path, {}};
    char error[CURL_ERROR_SIZE] = {};
    const std::string agent = UserAgent();
    const long timeout = static_cast<long>(settings_.timeout.count());
    curl_slist* headers = nullptr;
    if (!request.ifNoneMatch.empty())
        headers = curl_slist_append(headers, ("If-None-Match: " + request.ifNoneMatch).c_str());
    if (!request.ifModifiedSince.empty())
        headers =
            curl_slist_append(headers, ("If-Modified-Since: " + request.ifModifiedSince).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Together with the next option this keeps both the address and its redirects to the web: a
    // redirect to a file: address fails.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kRedirects);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    // A server that sends nothing for the timeout has stalled; a slow one that goes on is
    // waited for however long the month takes.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // Keeps libcurl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Libcurl calls the progress function only with this set to 0; without it a stop would not end
    // a running transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (request.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    }
    const CURLcode code = curl_easy_perform(curl);
    // Libcurl does not copy the header list, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    // Set after the transfer because each status line replaces the whole response. The text
    // belongs to the handle and is copied here.
    transfer.response.url = effective ? effective : request.url;
    // Closing writes out what stdio still buffers, so a full disk may show only now.
    if (transfer.file && std::fclose(transfer.file) != 0) transfer.fileFailed = true;
    transfer.file = nullptr;
    if (code == CURLE_OK && path && transfer.response.status == 200 &&
        transfer.response.bytes == 0) {
        // An empty month is an empty file, which the body callback never made.
        FILE* empty = std::fopen(path->c_str(), "wb");
        if (!empty || std::fclose(empty) != 0) transfer.fileFailed = true;
    }
    // Looked at before the result code, which would show only a write error. The flag is set only
    // when there is a path, so the dereference holds.
    if (transfer.fileFailed) throw UserError(Failure{FailureCode::FetchNotSaved, *path});
    // Libcurl counts a 404 or 500 as success here; judging the status is left to FailureOfStatus.
    if (code == CURLE_OK) return std::move(transfer.response);
    if (code == CURLE_ABORTED_BY_CALLBACK) throw FetchStopped{};
    // Taken from the last address reached, so that a failure after a redirect names the host that
    // failed.
    const std::string host = HostOf(transfer.response.url);
    // Libcurl does not fill the buffer for every error; the general text for the code then stands
    // in.
    const std::string reason = error[0] ? error : curl_easy_strerror(code);
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            throw UserError(Failure{FailureCode::FetchAddressInvalid, request.url});
        case CURLE_COULDNT_RESOLVE_PROXY: {
            // The proxy's name is found only in libcurl's message: one ending in "proxy: cache"
            // gives "cache".
            const size_t named = reason.rfind(": ");
            throw UserError(Failure{FailureCode::FetchHostNotFound,
                                    named == std::string::npos ? host : reason.substr(named + 2)});
        }
        case CURLE_COULDNT_RESOLVE_HOST:
            throw UserError(Failure{FailureCode::FetchHostNotFound, host});
        case CURLE_COULDNT_CONNECT:
            throw UserError(Failure{FailureCode::FetchConnectionRefused, host});
        case CURLE_OPERATION_TIMEDOUT:
            throw UserError(Failure{FailureCode::FetchTimedOut, host});
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            throw UserError(Failure{FailureCode::FetchTlsFailed, host, reason});
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_BAD_CONTENT_ENCODING:
            throw UserError(Failure{FailureCode::FetchCutShort, transfer.response.url});
        default:
            break;
    }
    // Reached through the default case, since the callback's 0 gives a write error.
    if (transfer.tooLarge)
        throw UserError(Failure{FailureCode::FetchFailed, request.url, "page > 64 MB"});
    throw UserError(Failure{FailureCode::FetchFailed, request.url, reason});
}

}  // namespace tolvaro::fetch

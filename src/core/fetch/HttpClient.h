// HTTP and HTTPS requests through libcurl, as a fetch of an archive makes them: the system's
// certificates, redirects followed, gzip and deflate accepted, proxies taken from the
// environment (http_proxy, https_proxy, no_proxy), the program named in User-Agent, every
// request through the HostGate, and Retry-After of a 429 or 503 waited for. Nothing is stored
// but what the caller asks to be written: no cookies, no credentials.
//
// Failures of the transfer are thrown as UserError with a Fetch* failure (the host or the
// address as path); answers other than 200 and 304 come back for the caller to judge
// (FailureOfStatus). A stop asked ends a transfer within a second and throws FetchStopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/fetch/FetchSettings.h"
#include "core/fetch/HostGate.h"
#include "core/util/Failure.h"

namespace tolvaro::fetch {

// The transfer ended because a stop was asked.
struct FetchStopped {};

struct HttpRequest {
    std::string url;
    bool post = false;  // a POST with an empty form, as a search's download asks for
    // The validators of the copy kept, for a conditional request (304 when unchanged).
    std::string ifNoneMatch;
    std::string ifModifiedSince;
};

struct HttpResponse {
    long status = 0;
    std::string url;  // after redirects
    std::string contentType;
    std::string etag;
    std::string lastModified;
    bool challenge = false;  // the server said so (cf-mitigated: challenge)
    std::string retryAfter;
    int64_t bytes = 0;  // of the body, as it arrived (after decoding gzip)
    // The body when it was asked for in memory, or when the status was not 200.
    std::string body;
};

// The User-Agent header: "Tolvaro/<version>" and a comment.
std::string UserAgent();

// The host of an http or https address ("lists.example.org", "127.0.0.1"); empty when the
// address is not one.
std::string HostOf(const std::string& url);

// The failure an answer's status means for the address: none for 200 and 304, FetchNotFound
// for 404, FetchServerError for 5xx and 429, FetchBrowserCheck for a challenge page,
// FetchRefused otherwise.
std::optional<Failure> FailureOfStatus(const HttpResponse& response, const std::string& url);

// Whether a page is a browser challenge (a script that sets a cookie or proves work) rather
// than what it was asked for.
bool LooksLikeBrowserCheck(const std::string& body);

class HttpClient {
  public:
    // stopAsked is called from the transfer's thread, often; it must be cheap and thread-safe.
    // received, when set, hears the bytes of every body as they arrive, on the same thread.
    HttpClient(const FetchSettings& settings, HostGate& gate, std::function<bool()> stopAsked,
               std::function<void(int64_t)> received = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The body into memory (a page), at most 64 MB.
    HttpResponse Fetch(const HttpRequest& request);
    // A 200's body into the file (made or emptied first); the body of any other answer into
    // memory, at most 1 MB of it.
    HttpResponse Download(const HttpRequest& request, const std::string& path);

  private:
    struct Transfer;
    const FetchSettings settings_;
    HostGate& gate_;
    std::function<bool()> stopAsked_;
    std::function<void(int64_t)> received_;
    void* curl_;  // one handle for every request, so that its connection is used again

    HttpResponse Perform(const HttpRequest& request, const std::string* path);
    HttpResponse PerformOnce(const HttpRequest& request, const std::string* path);
};

}  // namespace tolvaro::fetch

/*
 * Runs web requests on four detached threads that share one job queue. Send wraps the callback so
 * that it ends up on the main thread's queue and passes it to SendOnWorker, which notes the
 * library file in a job and queues it. A worker takes the job, loads that file's client if it is
 * the first to need it, performs the transfer and calls the callback. The in-flight count goes up
 * at the push and down after the callback, and WaitIdle polls it.
 */
#include "engine/Web.hpp"

#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/SharedLibrary.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace engine::Web {
namespace {

// The web client is loaded at the first request: libcurl and its TLS, Kerberos and LDAP chain are
// a good share of the process's start, and most runs send nothing.
struct Client {
    std::unique_ptr<SharedLibrary> library;
    std::string error;  // why it could not start; empty when it runs
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*init)() = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*strerror)(CURLcode) = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;

    void Load(const std::string& file) {
        library = SharedLibrary::Open(file, error);
        if (!library) return;
        const SharedLibrary& l = *library;
        // Stops at the first function that is missing. All are bound before the global start
        // below, which already needs strerror for its message.
        if (!l.Bind(globalInit, "curl_global_init", error) || !l.Bind(init, "curl_easy_init", error) ||
            !l.Bind(setopt, "curl_easy_setopt", error) || !l.Bind(perform, "curl_easy_perform", error) ||
            !l.Bind(getinfo, "curl_easy_getinfo", error) || !l.Bind(strerror, "curl_easy_strerror", error) ||
            !l.Bind(cleanup, "curl_easy_cleanup", error) || !l.Bind(slistAppend, "curl_slist_append", error) ||
            !l.Bind(slistFreeAll, "curl_slist_free_all", error))
            return;
        if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
            error = file + " could not start: " + strerror(code);
    }
    bool Runs() const { return error.empty(); }
};

// Guards the chosen file name and the map of loaded clients.
std::mutex gClientMutex;
std::string gClientFile = "libcurl.so.4";

std::string ClientFile() {
    std::lock_guard lock(gClientMutex);
    return gClientFile;
}

// The client of a file, loaded once on a worker (loading it is no hitch in the game's frame) and
// kept: later requests use it as it is.
const Client& ClientOf(const std::string& file) {
    // Map nodes stay where they are when others are added, so the returned reference remains valid
    // after the lock is released. The map is never destroyed because detached workers may still
    // use it at exit.
    static auto* clients = new std::map<std::string, Client>();
    std::lock_guard lock(gClientMutex);
    auto [it, added] = clients->try_emplace(file);
    // A client that failed to load stays in the map too, so the failure is logged once and not
    // tried again.
    if (added) {
        it->second.Load(file);
        if (!it->second.Runs()) Log::Error("the web client could not start: " + it->second.error);
    }
    return it->second;
}

struct Job {
    std::string clientFile;  // the client in use when the request was sent
    Request request;
    std::function<void(Response)> done;
    MainThreadQueue::Hold hold;  // the answer is handed to the game as part of this job
};

// A few workers so one slow server does not hold up every other request. Leaked on purpose, like
// the main-thread queue: callbacks may still run while statics are torn down; the workers stop
// their transfers once the process is on its way out.
class Pool {
public:
    Pool() {
        for (int i = 0; i < kWorkers; ++i) std::thread([this] { Run(); }).detach();
        // From here on Progress aborts running transfers, and Run drops answers instead of calling
        // back into a process that is ending.
        std::atexit([] { Instance().stopping = true; });
    }
    static Pool& Instance() {
        static Pool* pool = new Pool();
        return *pool;
    }
    void Push(Job job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
            // Counted under the lock that publishes the job, so no worker can finish it and lower
            // the count first.
            ++inFlight;
        }
        wake.notify_one();
    }
    std::atomic<bool> stopping{false};
    std::atomic<size_t> inFlight{0};

private:
    static constexpr int kWorkers = 4;
    void Run() {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex);
                // The condition also covers spurious wake-ups and jobs queued while all workers
                // were busy.
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Lives to the end of this pass, so it spans the callback as well as the transfer.
            MainThreadQueue::Working working(std::move(job.hold));
            Response response = Perform(ClientOf(job.clientFile), job.request);
            if (job.done && !stopping) {
                // An exception that left the thread's function would end the process.
                try {
                    job.done(std::move(response));
                } catch (const std::exception& e) {
                    Log::Error(std::string("web request callback failed: ") + e.what());
                }
            }
            // Lowered after the callback has returned. For Send that means the answer is queued
            // for the main thread, not that the game has seen it.
            --inFlight;
        }
    }
    Response Perform(const Client& client, const Request& request);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
};

struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never passes the limit: with 8 of 10 bytes held, a
    // chunk of 2 fits and one of 3 is refused.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return makes libcurl abort the transfer.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return Pool::Instance().stopping ? 1 : 0;
}

// A fresh Response already says ConnectionError, so the early returns only fill in the reason. The
// transfer record, error buffer and header list must all outlive the perform call, since libcurl
// holds pointers to them.
Response Pool::Perform(const Client& client, const Request& request) {
    Response out;
    if (!client.Runs()) {
        out.error = "the web client could not start: " + client.error;
        return out;
    }
    // These locals hide libcurl's own declarations of the same names, so the calls below go
    // through the loaded library and need no link to it.
    const auto curl_easy_setopt = client.setopt;
    const auto curl_slist_append = client.slistAppend;
    CURL* curl = client.init();
    if (!curl) {
        out.error = "the web client could not start";
        return out;
    }
    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    // No expect-continue handshake: small bodies go at once.
    headers = curl_slist_append(headers, "Expect:");
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Other schemes libcurl knows, such as file, are refused.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status ends as a ProtocolError below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Zero would mean no limit to libcurl, so zero and negative times become 1 ms; 0.25 s gives
    // 250.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0.001, request.timeoutSeconds) * 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(0.001, request.timeoutSeconds) * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress function only when this is turned off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Any method other than POST goes out as libcurl's default, a GET.
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy this body, so the request must stay alive until the transfer ends.
        // The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    const CURLcode code = client.perform(curl);
    client.getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    // Tested first, because the refused write also makes perform return an error code, which would
    // otherwise be reported as a connection error.
    if (transfer.tooLarge) {
        out.result = Result::DataProcessingError;
        out.error = "the answer is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        // Failures while receiving the answer count as data errors; the rest, timeouts included,
        // count as connection errors.
        out.result = (code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING)
                         ? Result::DataProcessingError
                         : Result::ConnectionError;
        out.error = errorText[0] ? errorText : client.strerror(code);
    } else if (out.status < 200 || out.status >= 300) {
        // The body is dropped here: only a 2xx answer hands it over.
        out.result = Result::ProtocolError;
        out.error = "HTTP " + std::to_string(out.status);
    } else {
        out.result = Result::Success;
        out.body = std::move(transfer.body);
    }
    // The handle refers to this list without copying it, so it is freed only after the transfer.
    client.slistFreeAll(headers);
    client.cleanup(curl);
    return out;
}

// Cuts a URL down to its host. An authority of user@Host:8080 loses the part up to the @, then the
// port, and comes out as "host".
std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last @ counts, as the user part may hold one itself.
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    // Must come before the port is cut, since an IPv6 host has colons of its own: "[::1]:80" gives
    // "::1".
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        return authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    if (size_t colon = authority.find(':'); colon != std::string::npos) authority = authority.substr(0, colon);
    std::transform(authority.begin(), authority.end(), authority.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return authority;
}

}  // namespace

void SendOnWorker(Request request, std::function<void(Response)> done) {
    // Named without its query, which may carry what the log should not.
    MainThreadQueue::Hold hold = MainThreadQueue::Begin("web request " + request.url.substr(0, request.url.find('?')));
    // The hold was made first because its label reads the URL, and the request is moved away here.
    Pool::Instance().Push(Job{ClientFile(), std::move(request), std::move(done), std::move(hold)});
}

void Send(Request request, std::function<void(Response)> done) {
    SendOnWorker(std::move(request), [done = std::move(done)](Response response) mutable {
        // Without a callback the request is still sent, but nothing is queued for the main thread.
        if (!done) return;
        MainThreadQueue::Enqueue([done = std::move(done), response = std::move(response)]() mutable {
            done(std::move(response));
        });
    });
}

void UseClientLibrary(std::string file) {
    // Affects later requests only; jobs already queued carry the file they were sent with.
    std::lock_guard lock(gClientMutex);
    gClientFile = std::move(file);
}

// The first call creates the pool, so even asking for the count starts the workers.
size_t InFlight() { return Pool::Instance().inFlight; }

bool WaitIdle(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (InFlight() > 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool IsHttps(const std::string& url) {
    // Eight is the length of the scheme with its slashes; anything shorter cannot match.
    if (url.size() < 8) return false;
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "https://";
}

bool IsLoopback(const std::string& url) {
    const std::string host = HostOf(url);
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Works byte by byte, so a UTF-8 character becomes several escapes: a space gives %20, and the two
// bytes C3 A9 give %C3%A9.
std::string Escape(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that the shift below yields 0 to 15 for bytes above 127 as well.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace engine::Web

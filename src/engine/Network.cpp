/*
 * Reports whether the machine has a network and measures how long a host takes to answer.
 * Reachability is taken from the first source that has an answer: a value stated by the program,
 * the environment, then the network interfaces. Ping moves the blocking PingNow onto a worker and
 * brings the result back through the main thread queue; PingNow picks a TCP or an ICMP probe by
 * the form of the address. Both probes resolve the name first and start their clock afterwards, so
 * the lookup counts neither towards the time-out nor towards the measured time.
 */
#include "engine/Network.hpp"

#include "engine/MainThreadQueue.hpp"
#include "engine/Workers.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace engine::Network {

namespace {
// -1 means nothing is stated; other values are a NetworkReachability cast to int.
std::atomic<int> stated{-1};
}

void StateReachability(NetworkReachability r) { stated = static_cast<int>(r); }
void ClearStatedReachability() { stated = -1; }

NetworkReachability internetReachability() {
    if (const int s = stated.load(); s >= 0) return static_cast<NetworkReachability>(s);
    if (const char* stated = std::getenv("SKYLINE_REACHABILITY")) {
        // Any other word falls through to the interface check below.
        const std::string_view v = stated;
        if (v == "none") return NetworkReachability::NotReachable;
        if (v == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
        if (v == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    // One running interface with an IPv4 or IPv6 address is enough. Loopback is passed over
    // because it is up even without a network. This check cannot tell a carrier link, so it
    // answers only local network or nothing.
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const bool running = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        const int family = i->ifa_addr->sa_family;
        up = running && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine::Network

// ---------------------------------------------------------------- ping

namespace engine::Network {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

bool Resolve(const std::string& host, int socktype, sockaddr_storage& out, socklen_t& length, std::string& error) {
    addrinfo hints{};
    // IPv4 only, which TcpPing relies on when it treats the result as a sockaddr_in.
    hints.ai_family = AF_INET;
    hints.ai_socktype = socktype;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        error = "cannot resolve " + host + ": " + gai_strerror(rc);
        return false;
    }
    std::memcpy(&out, found->ai_addr, found->ai_addrlen);
    length = found->ai_addrlen;
    freeaddrinfo(found);
    return true;
}

// Waits for `fd` to be readable (or writable) until the deadline; false on time-out.
bool WaitFor(int fd, bool writable, Clock::time_point deadline) {
    // The time left is worked out anew on each turn, so a signal interrupting poll does not extend
    // the deadline.
    while (true) {
        const double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, static_cast<short>(writable ? POLLOUT : POLLIN), 0};
        // The extra millisecond makes up for the cut-off fraction: with 0.4 ms left, poll would
        // otherwise get 0 and not wait at all.
        const int rc = poll(&p, 1, static_cast<int>(left) + 1);
        // poll also returns here for an error or a hang-up, so callers still have to look at what
        // recv or SO_ERROR says.
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR) return false;
    }
}

// The Internet checksum: 16-bit words, high byte first, are added up, carries are folded back in
// and the result is inverted. A sum of 0x12345 folds to 0x2346 and gives 0xDCB9. An odd last byte
// counts as the high half of a word.
uint16_t Checksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size & 1) sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

PingResult IcmpPing(const std::string& host, double timeoutSeconds) {
    PingResult r;
    sockaddr_storage to{};
    socklen_t toLength = 0;
    if (!Resolve(host, SOCK_DGRAM, to, toLength, r.error)) return r;
    // An unprivileged ping socket where the system allows one, else a raw socket.
    bool raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0) {
        r.error = "no ICMP socket on this system (" + std::string(std::strerror(errno)) + ")";
        return r;
    }
    static std::atomic<uint16_t> sequence{1};
    // The counter is shared by all threads, so pings running at the same time can tell their
    // replies apart.
    const uint16_t seq = sequence++;
    const uint16_t ident = static_cast<uint16_t>(getpid());
    // An echo request: type 8, code 0, two checksum bytes, id and sequence number with the high
    // byte first, then eight bytes of payload. The checksum bytes must still be zero when the sum
    // is taken.
    uint8_t packet[16] = {8, 0, 0, 0, static_cast<uint8_t>(ident >> 8), static_cast<uint8_t>(ident),
                          static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 's', 'k', 'y', 'l', 'i', 'n', 'e', '!'};
    const uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<uint8_t>(sum >> 8);
    packet[3] = static_cast<uint8_t>(sum);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), toLength) < 0) {
        r.error = std::string("ping not sent: ") + std::strerror(errno);
        close(fd);
        return r;
    }
    uint8_t answer[1500];
    // Packets that are not our reply are skipped and the wait goes on, against the same deadline.
    while (WaitFor(fd, false, deadline)) {
        const ssize_t n = recv(fd, answer, sizeof answer, 0);
        if (n <= 0) continue;
        const uint8_t* icmp = answer;
        ssize_t size = n;
        if (raw) {  // a raw socket hands over the IP header too
            // The low four bits give the IP header's length in 32-bit words: 5 means 20 bytes. The
            // check after it makes sure a whole ICMP header follows.
            const size_t header = static_cast<size_t>(answer[0] & 0x0f) * 4;
            if (static_cast<size_t>(n) < header + 8) continue;
            icmp += header;
            size -= static_cast<ssize_t>(header);
        }
        if (size < 8 || icmp[0] != 0) continue;  // echo replies only
        const uint16_t gotSeq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
        const uint16_t gotId = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
        // A ping socket rewrites the id; a raw one sees every reply on the host.
        if (gotSeq != seq || (raw && gotId != ident)) continue;
        r.answered = true;
        r.milliseconds = Since(start);
        break;
    }
    if (!r.answered) r.error = "no answer within " + std::to_string(timeoutSeconds) + " s";
    close(fd);
    return r;
}

// Nothing is sent, so the answer is the first byte the server sends on its own. A server that
// accepts and then waits for the client to speak counts as not answering.
PingResult TcpPing(const std::string& target, double timeoutSeconds) {
    PingResult r;
    const size_t colon = target.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        r.error = "expected tcp://host:port";
        return r;
    }
    const std::string host = target.substr(0, colon);
    // atoi gives 0 for text that is not a number, which the range check then refuses.
    const int port = std::atoi(target.c_str() + colon + 1);
    if (port <= 0 || port > 65535) {
        r.error = "bad port in tcp://" + target;
        return r;
    }
    sockaddr_storage to{};
    socklen_t toLength = 0;
    if (!Resolve(host, SOCK_STREAM, to, toLength, r.error)) return r;
    // Resolve asks for no service, so the port has to be filled in here, in network byte order.
    reinterpret_cast<sockaddr_in*>(&to)->sin_port = htons(static_cast<uint16_t>(port));
    // Non-blocking, so that connect returns at once and the wait for it can be bounded by the
    // deadline.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        r.error = std::strerror(errno);
        return r;
    }
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&to), toLength);
    if (rc < 0 && errno != EINPROGRESS) {
        r.error = std::string("connect: ") + std::strerror(errno);
        close(fd);
        return r;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    // A socket turns writable when connecting has failed as well as when it has worked; SO_ERROR
    // tells which. If it stays 0 here, the message speaks of the time-out.
    if (!WaitFor(fd, true, deadline) || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
        r.error = soError ? std::string("connect: ") + std::strerror(soError) : "no connection within the time-out";
        close(fd);
        return r;
    }
    char byte = 0;
    // Uses what is left of the one deadline, so connecting and waiting for the byte share the
    // time-out.
    if (WaitFor(fd, false, deadline) && recv(fd, &byte, 1, 0) == 1) {
        r.answered = true;
        r.milliseconds = Since(start);
    } else {
        r.error = "no answer within " + std::to_string(timeoutSeconds) + " s";
    }
    close(fd);
    return r;
}

}  // namespace

PingResult PingNow(const std::string& address, double timeoutSeconds) {
    if (address.rfind("tcp://", 0) == 0) return TcpPing(address.substr(6), timeoutSeconds);
    if (address.empty()) return PingResult{false, 0, "no address to ping"};
    return IcmpPing(address, timeoutSeconds);
}

void Ping(const std::string& address, double timeoutSeconds, std::function<void(PingResult)> done) {
    // Taken on the calling thread, so a new job's frame is set by when Ping was called, not by
    // when a worker gets to it.
    MainThreadQueue::Hold hold = MainThreadQueue::Begin("ping " + address);
    Workers::Run([address, timeoutSeconds, done = std::move(done), hold = std::move(hold)]() mutable {
        // Declared first and so destroyed last: the hold is let go only after the callback has
        // been queued, and the job cannot count as done without it.
        MainThreadQueue::Working working(std::move(hold));
        PingResult result = PingNow(address, timeoutSeconds);
        MainThreadQueue::Enqueue([done = std::move(done), result = std::move(result)]() mutable {
            if (done) done(std::move(result));
        });
    });
}

}  // namespace engine::Network

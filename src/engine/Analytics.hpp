#pragma once
// The analytics queue: every event the game reports goes into a SQLite file in the data folder
// first, and is posted from there in batches to each configured collector. An event leaves the
// file only when a collector has accepted the batch it was in, so a crash, a kill or an offline
// hour loses nothing; a batch whose answer was lost is sent again, and the collector drops what
// it already has by the event's id, so nothing counts twice.
//
// One row per event and collector: each collector has its own pace and failures.
// Events are written on the main thread; answers come back on the main thread's queue.
#include "engine/Json.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::Analytics {

struct Settings {
    std::vector<std::string> collectors;  // batch addresses (http only to this machine)
    int batchSize = 50;                   // events per POST
    double sendInterval = 2;              // seconds of real time between batches of one collector
    double timeoutSeconds = 5;            // one POST, connection included
    double maxBackoff = 60;               // a failing collector is tried again after 2, 4, ... up to this
};

// Opens (or creates) the queue file. A damaged file is moved aside as <file>.damaged and a fresh
// one started; false only when no file can be had.
bool Open(const std::string& path);
void Close();
bool IsOpen();
const std::string& Path();

// Replaces the collectors and pacing. Addresses that are not http(s), or plain http to another
// machine, are refused with a log line. Events already queued for a collector no longer named stay
// in the file until it is named again.
void Configure(const Settings& settings);
const Settings& Current();
// The file is open and at least one collector is named: events have somewhere to go.
bool Sending();
// Adds one collector to those configured (the command line's --collector).
bool AddCollector(const std::string& url);

// Queues an event for every collector, committed before it returns. `fields` is an array of
// [name, value] pairs (their order is kept); `revenue` is null or {"currency", "value"}.
// Returns the event's id ("<install>-<sequence>"), empty when it could not be written (logged)
// or when no collector is configured.
std::string Enqueue(const std::string& service, const std::string& name, const Json& fields = Json::array(),
                    const Json& revenue = nullptr);

// Sends every collector's next batch that is due. The frame calls it at its end; `now` is real time
// in seconds (a test may step it).
void Pump(double now);
void Pump();

// At exit: sends what waits, batch by batch, for at most `seconds`; what is left stays for the next run.
void SendBeforeExit(double seconds);

// Rows waiting, for one collector or for all of them.
size_t Queued(const std::string& collector = "");
// Batches posted and not yet answered.
size_t InFlight();
// The last sequence number given out (the install's events are numbered 1, 2, ...).
int64_t LastSequence();
// The install's id, made when the file was created.
const std::string& InstallId();

// Checks a collector's answer to a batch of `sent` events: a JSON object whose "received" equals
// `sent`. Anything else (garbage, a short body, another count) keeps the batch.
bool AnswerAccepts(const std::string& body, size_t sent);

}  // namespace engine::Analytics

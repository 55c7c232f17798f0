#pragma once
// One-line logging over spdlog. Messages may name the object they concern.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Component;

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Info(const GameObject* context, std::string_view message);
void Warning(const GameObject* context, std::string_view message);
void Error(const GameObject* context, std::string_view message);
void Info(const Component* context, std::string_view message);
void Warning(const Component* context, std::string_view message);
void Error(const Component* context, std::string_view message);

// A warning or error logged once per distinct key (unknown fields, missing methods).
void WarningOnce(const std::string& key, std::string_view message);
void ErrorOnce(const std::string& key, std::string_view message);

// Counts since start (or the last Reset), for the run report.
int WarningCount();
int ErrorCount();
void ResetCounts();
// Silences the console (tests keep counting).
void SetQuiet(bool quiet);
// Also writes every message to this file, emptied first (the log of the last run). False,
// with nothing changed, when the file cannot be made.
bool OpenFile(const std::string& path);
void CloseFile();
// The lowest level written: "debug", "info", "warning", "error" or "off". Counting goes on
// whatever the level. False for another name.
bool SetLevel(std::string_view name);
// Also hands every warning and error to `sink` (tests read what was said); empty to stop.
void SetSink(std::function<void(bool error, std::string_view message)> sink);
}  // namespace Log

}  // namespace engine

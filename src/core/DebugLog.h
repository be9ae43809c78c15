#pragma once
#include <functional>
#include <string>

// Every diagnostic line of the program goes through DebugLog. By default it writes nothing;
// tests (and a developer chasing a fault) install a sink to see the lines.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DebugLogSink = std::function<void(const std::string& line)>;
void SetDebugLogSink(DebugLogSink sink);

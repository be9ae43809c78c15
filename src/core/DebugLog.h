#pragma once
#include <functional>
#include <string>

// Every diagnostic line of the program goes through DebugLog. By default it writes nothing;
// tests (and a developer chasing a fault) install a sink to see the lines.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A failure whoever runs the game must be able to see even with no sink installed (damaged data, a save
// that could not be written, a folder that cannot be used): its line goes to the log and to standard
// error as well.
void LogFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DebugLogSink = std::function<void(const std::string& line)>;
void SetDebugLogSink(DebugLogSink sink);

/*
 * Formats diagnostic lines into 1024-byte buffers and hands them to one replaceable sink; failures
 * also go to standard error.
 */
#include "core/DebugLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
DebugLogSink g_sink;
}

void DebugLog(const char* format, ...) {
    // With no sink installed, nothing is even formatted.
    if (!g_sink)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1023 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_sink(line);
}

void LogFailure(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
    if (g_sink)
        g_sink(line);
}

void SetDebugLogSink(DebugLogSink sink) {
    g_sink = std::move(sink);
}

#pragma once
#include <string>
#include <vector>

#include "core/DebugLog.h"

// Collects the completion reports interpreters receive (their "event done" log lines), so tests
// can count what a tween, fade or scene reported and when. Installs a log sink while it lives.
class ReportLog {
public:
    ReportLog() {
        SetDebugLogSink([this](const std::string& line) {
            static const std::string prefix = "event done: ";
            if (line.compare(0, prefix.size(), prefix) == 0)
                verbs.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
        });
    }
    ~ReportLog() { SetDebugLogSink(nullptr); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    // The reports since the last call, in order.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(verbs);
        return taken;
    }

    std::vector<std::string> verbs;
};

/*
 * Collects every diagnostic line while the object lives and answers questions about those lines
 * afterwards. The constructor installs a sink that appends each line to lines, and the destructor
 * removes the sink. Started parses the lines that announce spawned commands, Reports and
 * TakeReports look for completion lines, and Has searches for any text. Only TakeReports keeps a
 * position, which Clear resets along with the lines.
 */
#include "support/InterpreterLog.h"

#include "core/DebugLog.h"
#include "core/StringUtil.h"

#include <algorithm>

namespace {

// "SpawnNextEvent: verb p1 ..." as "verb p1 ..." without the empty words; a private interpreter's line
// as "private verb p1 ...". Empty for any other line.
std::string StartedCommand(const std::string& line, bool& byPrivate) {
    const std::string mainPrefix = "SpawnNextEvent: ";
    const std::string privatePrefix = "SpawnNextEvent (private): ";
    size_t start = 0;
    if (line.compare(0, mainPrefix.size(), mainPrefix) == 0)
        start = mainPrefix.size();
    else if (line.compare(0, privatePrefix.size(), privatePrefix) == 0)
        start = privatePrefix.size();
    else
        return {};
    byPrivate = start == privatePrefix.size();
    std::string text;
    // Splits on single spaces and drops empty words, so "SpawnNextEvent: walk  a b" gives "walk a
    // b".
    for (size_t at = start; at < line.size();) {
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at)
            text += (text.empty() ? "" : " ") + line.substr(at, end - at);
        at = end + 1;
    }
    return text;
}

} // namespace

InterpreterLog::InterpreterLog() {
    // The sink holds this pointer, so the destructor must remove it before the object is gone.
    SetDebugLogSink([this](const std::string& line) { lines.push_back(line); });
}

InterpreterLog::~InterpreterLog() {
    SetDebugLogSink(nullptr);
}

std::vector<std::string> InterpreterLog::Started(std::initializer_list<const char*> verbs) const {
    std::vector<std::string> started;
    for (const std::string& line : lines) {
        bool byPrivate = false;
        const std::string command = StartedCommand(line, byPrivate);
        if (command.empty())
            continue;
        // The verb is matched without the "private " mark, which is added only to what is
        // returned. An empty verb list keeps every command.
        const std::string verb = command.substr(0, command.find(' '));
        const bool listed = std::any_of(verbs.begin(), verbs.end(), [&verb](const char* wanted) {
            return EqualNoCase(verb.c_str(), wanted);
        });
        if (verbs.size() == 0 || listed)
            started.push_back(byPrivate ? "private " + command : command);
    }
    return started;
}

std::vector<std::string> InterpreterLog::TakeReports() {
    const std::string prefix = "event done: ";
    std::vector<std::string> verbs;
    // Starts where the previous call stopped. When no space follows the verb, find gives npos and
    // substr takes the rest of the line.
    for (size_t i = m_reportsTaken; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            verbs.push_back(
                lines[i].substr(prefix.size(), lines[i].find(' ', prefix.size()) - prefix.size()));
    m_reportsTaken = lines.size();
    return verbs;
}

int InterpreterLog::Reports(const char* verb) const {
    // The trailing space keeps "walk" from counting "walker" reports. It counts every line,
    // including lines TakeReports has already taken.
    const std::string prefix = std::string("event done: ") + verb + " ";
    return int(std::count_if(lines.begin(), lines.end(), [&prefix](const std::string& line) {
        return line.compare(0, prefix.size(), prefix) == 0;
    }));
}

bool InterpreterLog::Has(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::string& line) { return line.find(part) != std::string::npos; });
}

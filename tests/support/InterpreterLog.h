#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

// What the interpreters did, read from their diagnostic lines: the commands they started and the
// completion reports they received. It is the log sink while it lives; the sink is removed at the end.
class InterpreterLog {
public:
    InterpreterLog();
    ~InterpreterLog();
    InterpreterLog(const InterpreterLog&) = delete;
    InterpreterLog& operator=(const InterpreterLog&) = delete;

    // Every started command as "verb param1 ..." without its empty words, in order, with "private " before
    // those of an interpreter other than the main one; with verbs given, only the commands of those verbs
    // (any case).
    std::vector<std::string> Started(std::initializer_list<const char*> verbs = {}) const;
    // Reports of the verb received so far, whether or not a command waited for them.
    int Reports(const char* verb) const;
    // The verbs of the reports received since the last call, in order.
    std::vector<std::string> TakeReports();
    // Some line holds the text.
    bool Has(const std::string& part) const;
    void Clear() {
        lines.clear();
        m_reportsTaken = 0;
    }

    std::vector<std::string> lines;

private:
    size_t m_reportsTaken = 0;
};

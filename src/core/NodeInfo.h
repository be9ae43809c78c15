#pragma once
#include "core/NodeRecords.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct FileStream;

// The node data: a node's rows of the eight text tables (events, inventory, tags, puzzles, dialogue,
// journal, tutorial, tasks), joined with their saved values in the current profile, and the lookups on
// them. Inventory rows go to the inventory bar, which owns them.
class CNodeInfo {
public:
    CNodeInfo();
    virtual ~CNodeInfo();
    CNodeInfo(const CNodeInfo&) = delete;
    CNodeInfo& operator=(const CNodeInfo&) = delete;

    // Clears the node, reads the eight tables from the packs, then tells the inventory bar.
    void LoadNode();
    // Reads one table; a missing file is skipped.
    void LoadTable(const char* path);
    void ClearNode();
    // n = -1 resumes the profile's node (or starts node 1 on a new profile); any other n starts node n
    // afresh. Returns the script that starts it, which runs on the main interpreter when run is set.
    std::string StartNode(int16_t n, bool run);

    // Copies the script of the named event into out (1024 bytes, or null). False for an unknown name.
    bool GetNodeEvent(const char* name, char* out);
    // -1 for an unknown name.
    int16_t GetNodeTag(const char* name);
    // The profile keeps the value's low byte.
    void SetNodeTag(const char* name, int16_t value);
    // Fills the outputs that are not null from the first row of that name; false (outputs untouched) when
    // there is none. extra is only written when the row has its fifth cell.
    bool GetNodePuzzle(const char* name, std::string* label, int16_t* number, std::string* data,
                       std::string* extra);

    void UpdateJournal();
    void OnQueueEmpty();

    // Appends a subtitle table (seven columns, no sections) to the dialogue rows.
    void LoadDialogueStream(FileStream* stream);
    // The subtitles of a movie, "text\<movie>.txt", appended once until the node is cleared.
    void LoadSubtitles(const char* movieName);

    // In table order. The dialogue box, the tutorial and the journal read these directly.
    std::vector<std::unique_ptr<DialogueLine>> m_dialogue;
    std::vector<std::unique_ptr<NodeEvent>> m_events;
    std::vector<std::unique_ptr<NodeTag>> m_tags;
    std::vector<std::unique_ptr<NodePuzzle>> m_puzzles;
    std::vector<std::unique_ptr<TutorialEntry>> m_tutorial;
    std::vector<std::unique_ptr<JournalEntry>> m_journal;
    std::vector<std::unique_ptr<TaskEntry>> m_tasks;

private:
    struct Row;
    enum class Section { None, Events, Inventory, Tags, Puzzles, Dialogue, Journal, Tutorial, Tasks };

    void AddEvent(const Row& row);
    // Returns the number of row indices the item takes (its filler lines included), 0 when skipped.
    int AddInventoryItem(const Row& row, int16_t index, FileStream* stream);
    bool AddTag(const Row& row, int16_t index);
    void AddPuzzle(const Row& row);
    static std::unique_ptr<DialogueLine> NewDialogueLine(const Row& row);
    void AddDialogue(const Row& row);
    void AddJournal(const Row& row, int16_t index);
    void AddTutorial(const Row& row);
    void AddTask(const Row& row);
    NodeTag* FindTag(const char* name);

    std::set<std::string> m_loadedSubtitles;
};

extern CNodeInfo* g_pNodeInfo;

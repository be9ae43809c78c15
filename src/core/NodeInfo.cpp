/*
 * Loads one node's rows from eight tab-separated tables and joins them with the saved values that
 * g_pState holds for the current profile: tag bytes, journal pages, and item states and masks.
 * LoadNode clears the old node and then feeds each table to LoadTable. LoadTable switches section
 * whenever a line's first cell is a section word, and sends every other row to that section's Add
 * method. For inventory, tags and journal it also keeps a running index, which becomes the row's
 * slot in the profile. Inventory items go to the script inventory bar, and every other row stays
 * in the public vectors. Those vectors are then read through the name lookups, StartNode,
 * UpdateJournal and the subtitle loaders until ClearNode empties them.
 */
#include "core/NodeInfo.h"

#include "core/Conditions.h"
#include "core/CoreSeams.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/InventoryItem.h"
#include "core/NodeRowHolders.h"
#include "core/State.h"
#include "core/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Set by the constructor and reset by the destructor only while it still points at the instance
// being destroyed, so it names the most recently constructed node data.
CNodeInfo* g_pNodeInfo = nullptr;

namespace {

// A Row keeps at most this many cells; tutorial rows are the only ones that use all eight.
constexpr int kMaxColumns = 8;
// Size of one raw line and of each cell buffer, so no cell can outgrow its line.
constexpr int kLineSize = 1024;
// Size of the script buffers passed to GetNodeEvent; its snprintf truncates to this size.
constexpr size_t kEventScriptSize = 1024;

// Pulls the second number of a cell holding two numbers separated by a blank ("120 340"); 0 without one.
int SecondNumber(const char* cell) {
    const char* blank = std::strchr(cell, ' ');
    return blank ? std::atoi(blank + 1) : 0;
}

int16_t ToInt16(int value) {
    // Clamping before the cast makes out-of-range numbers saturate instead of wrapping: 40000
    // becomes 32767, not a negative value.
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// The item's own row covers the first mask byte, so this counts only the further ones: 9 parts
// gives (16)/8 - 1 = 1 filler line, 20 parts gives (27)/8 - 1 = 2, and 8 or fewer gives 0.
int MaskFillerLines(int partCount) {
    return partCount > 8 ? (partCount + 7) / 8 - 1 : 0;
}

} // namespace

// One line of a table split into its cells. A missing cell reads as absent: empty text, no optional
// text, the default number.
struct CNodeInfo::Row {
    // Eight cells of 1024 bytes make 8 KiB; both readers create one Row with make_unique and reuse
    // it for every line.
    char cells[kMaxColumns][kLineSize];
    // Number of cells the last Read filled; both reading loops stop when it is 0.
    int count = 0;

    // Reads the next line; false at the end of the data.
    bool Read(FileStream* stream) {
        char line[kLineSize];
        if (!ReadTextLine(line, sizeof line, stream))
            return false;
        // Each output points at one cell buffer with its size, so the splitter writes cells in
        // place, bounded by kLineSize.
        FieldBuffer outputs[kMaxColumns];
        for (int i = 0; i < kMaxColumns; ++i)
            outputs[i] = {cells[i], sizeof cells[i]};
        count = SplitFieldsInto(line, "\t\n", outputs, kMaxColumns);
        return true;
    }
    // Columns are 1-based, as in the tables; column 0 and any column past count read as missing.
    bool Has(int column) const { return column >= 1 && column <= count; }
    // A missing cell reads as "", so Int and Float on it give their defaults, and SecondNumber on
    // it gives 0.
    const char* Raw(int column) const { return Has(column) ? cells[column - 1] : ""; }
    void CopyText(int column, char* dst, size_t size) const { UnquoteField(dst, size, Raw(column)); }
    std::string Text(int column) const {
        char text[kLineSize];
        CopyText(column, text, sizeof text);
        return text;
    }
    // zeroMeansAbsent: the tables write "0" for "none" in some columns.
    std::optional<std::string> OptionalText(int column, bool zeroMeansAbsent) const {
        // The check is made on the raw cell before unquoting, so only a cell that is exactly "0"
        // counts as absent.
        if (!Has(column) || (zeroMeansAbsent && std::strcmp(Raw(column), "0") == 0))
            return std::nullopt;
        return Text(column);
    }
    // The fallback applies only to a missing cell; a present but non-numeric cell still yields
    // atoi's 0. For example, a part count with no cell becomes 1, but a part count of "x" becomes
    // 0.
    int Int(int column, int fallback = 0) const { return Has(column) ? std::atoi(Raw(column)) : fallback; }
    float Float(int column) const { return Has(column) ? static_cast<float>(std::atof(Raw(column))) : 0.0f; }
};

CNodeInfo::CNodeInfo() {
    // Registers as the global node data for the rest of the program to reach.
    g_pNodeInfo = this;
}

CNodeInfo::~CNodeInfo() {
    // Clearing here lets row holders and the inventory bar let go before the vectors are destroyed
    // with the object.
    ClearNode();
    if (g_pNodeInfo == this)
        g_pNodeInfo = nullptr;
}

void CNodeInfo::LoadNode() {
    // Without this the tables would append to the previous node's rows.
    ClearNode();
    static const char* const kTables[] = {
        "text\\events.txt",   "text\\inventory.txt", "text\\tags.txt",     "text\\puzzles.txt",
        "text\\dialogue.txt", "text\\journal.txt",   "text\\tutorial.txt", "text\\tasks.txt",
    };
    // Rows land in the vectors in the order of this list and then in table order, which the
    // index-based lookups rely on.
    for (const char* table : kTables)
        LoadTable(table);
    // Told only after every table is read, so the bar sees the node's complete item list.
    if (IScriptInventory* bar = ScriptInventory())
        bar->OnNodeLoaded();
}

// Reads one table line by line. Lines before the first section word are ignored. A section word
// resets the index, so the profile slots of inventory, tags and journal count from their own
// heading.
void CNodeInfo::LoadTable(const char* path) {
    static const struct {
        const char* word;
        Section section;
    } kSections[] = {
        {"events", Section::Events},     {"inventory", Section::Inventory}, {"tags", Section::Tags},
        {"puzzles", Section::Puzzles},   {"dialogue", Section::Dialogue},   {"journal", Section::Journal},
        {"tutorial", Section::Tutorial}, {"tasks", Section::Tasks},
    };
    FileStream* stream = OpenTextFile(path);
    if (!stream)
        return;
    auto row = std::make_unique<Row>();
    Section section = Section::None;
    int index = 0;
    // The loop ends at the end of the data or at the first line with no cells, so a blank line
    // ends the table early.
    while (row->Read(stream) && row->count > 0) {
        // The section words are matched case-insensitively against the first cell only, so "Tags"
        // or "TAGS" also starts a section.
        auto starts = std::find_if(std::begin(kSections), std::end(kSections),
                                   [&](const auto& s) { return strcasecmp(row->Raw(1), s.word) == 0; });
        if (starts != std::end(kSections)) {
            section = starts->section;
            index = 0;
            continue;
        }
        switch (section) {
            case Section::None:
                break;
            case Section::Events:
                AddEvent(*row);
                break;
            case Section::Inventory:
                // The index grows by the item's return value. For example, a 20-part item at index
                // 5 takes 1 + 2 filler lines, so the next item gets index 8; an item of another
                // node takes none.
                index += AddInventoryItem(*row, ToInt16(index), stream);
                break;
            case Section::Tags:
                // Tags of other nodes take no index, so slots count only the tags that are kept.
                index += AddTag(*row, ToInt16(index)) ? 1 : 0;
                break;
            case Section::Puzzles:
                AddPuzzle(*row);
                break;
            case Section::Dialogue:
                AddDialogue(*row);
                break;
            case Section::Journal:
                // Every journal row takes a slot, whether or not it is later paged.
                AddJournal(*row, ToInt16(index++));
                break;
            case Section::Tutorial:
                AddTutorial(*row);
                break;
            case Section::Tasks:
                AddTask(*row);
                break;
        }
    }
    FileClose(stream);
}

void CNodeInfo::AddEvent(const Row& row) {
    auto event = std::make_unique<NodeEvent>();
    event->name = row.Text(1);
    // Absent only when the row has no second cell; a "0" here is kept as script text.
    event->script = row.OptionalText(2, false);
    m_events.push_back(std::move(event));
}

int CNodeInfo::AddInventoryItem(const Row& row, int16_t index, FileStream* stream) {
    // With no state the current node reads as 0, so then only rows whose first cell is 0 (or
    // missing) are kept.
    int node = g_pState ? g_pState->GetNode() : 0;
    if (row.Int(1) != node)
        return 0;
    auto item = std::make_unique<InventoryItem>();
    row.CopyText(2, item->name, sizeof item->name);
    item->text = row.Text(3);
    item->index = index;
    // A row without a fourth cell is a one-part item.
    item->partCount = ToInt16(row.Int(4, 1));
    if (g_pState)
        g_pState->GetItem(index, item->partCount, &item->state, &item->partsMask);
    // The rows after a many-part item stand for the extra bytes of its mask in the profile.
    int fillers = MaskFillerLines(item->partCount);
    // Filler lines are read straight from the stream, so LoadTable never sees them as rows; the
    // loop stops early at the end of the data.
    char discarded[kLineSize];
    for (int i = 0; i < fillers && ReadTextLine(discarded, sizeof discarded, stream); ++i) {
    }
    // Only logged: the item is still added with its out-of-range index.
    if (index + ItemMaskBytes(item->partCount) > kItemSlots)
        DebugLog("WARNING - Too many inventory items in Node file");
    // Ownership passes to the bar; with no bar the unique_ptr frees the item on return.
    if (IScriptInventory* bar = ScriptInventory())
        bar->AddNodeItem(item.release());
    // Counts the filler lines the item should have, even when the data ended before all of them
    // were read.
    return 1 + fillers;
}

bool CNodeInfo::AddTag(const Row& row, int16_t index) {
    int node = row.Int(1);
    // Node 0 marks a tag shared by every node. Any other tag is kept only on its own node, and is
    // dropped when there is no state.
    if (node != 0 && (!g_pState || node != g_pState->GetNode()))
        return false;
    // Only logged; the tag is still added and keeps its index.
    if (index >= kTagSlots)
        DebugLog("WARNING - Too many tags in Node file");
    auto tag = std::make_unique<NodeTag>();
    row.CopyText(2, tag->name, sizeof tag->name);
    // The saved byte at its slot, or 0 without a profile.
    tag->value = g_pState ? g_pState->GetTagByte(index) : 0;
    tag->index = index;
    m_tags.push_back(std::move(tag));
    return true;
}

void CNodeInfo::AddPuzzle(const Row& row) {
    auto puzzle = std::make_unique<NodePuzzle>();
    row.CopyText(1, puzzle->name, sizeof puzzle->name);
    row.CopyText(2, puzzle->label, sizeof puzzle->label);
    // Clamped into int16_t range by ToInt16.
    puzzle->number = ToInt16(row.Int(3));
    puzzle->data = row.Text(4);
    puzzle->extra = row.OptionalText(5, false);
    m_puzzles.push_back(std::move(puzzle));
}

// Dialogue and subtitle rows share their first four columns: conversation, line, character, text.
std::unique_ptr<DialogueLine> CNodeInfo::NewDialogueLine(const Row& row) {
    auto line = std::make_unique<DialogueLine>();
    row.CopyText(1, line->conversationId, sizeof line->conversationId);
    row.CopyText(2, line->lineId, sizeof line->lineId);
    row.CopyText(3, line->character, sizeof line->character);
    line->text = row.Text(4);
    return line;
}

void CNodeInfo::AddDialogue(const Row& row) {
    auto line = NewDialogueLine(row);
    line->x = ToInt16(row.Int(5));
    // For a cell of "120 340", Int gives 120 (atoi stops at the blank) and SecondNumber gives 340.
    line->y = ToInt16(SecondNumber(row.Raw(5)));
    line->start = row.Float(6);
    line->end = row.Float(7);
    // The eighth cell's "0" counts as no script.
    line->script = row.OptionalText(8, true);
    m_dialogue.push_back(std::move(line));
}

void CNodeInfo::AddJournal(const Row& row, int16_t index) {
    // Logged but kept; UpdateJournal never pages rows at or past kJournalSlots.
    if (index >= kJournalSlots)
        DebugLog("WARNING - Too many journal entries in Node file");
    auto entry = std::make_unique<JournalEntry>();
    row.CopyText(1, entry->artName, sizeof entry->artName);
    entry->condition = row.OptionalText(2, false);
    entry->index = index;
    // The page saved in the profile, where 0 means not in the journal.
    entry->page = g_pState ? g_pState->GetJournalPage(index) : 0;
    m_journal.push_back(std::move(entry));
}

void CNodeInfo::AddTutorial(const Row& row) {
    auto entry = std::make_unique<TutorialEntry>();
    entry->key = row.Text(1);
    entry->arrow = ToInt16(row.Int(2));
    entry->x = ToInt16(row.Int(3));
    // The third cell holds "x y" just as in dialogue rows; a single number leaves y at 0.
    entry->y = ToInt16(SecondNumber(row.Raw(3)));
    entry->text = row.Text(4);
    // An eighth cell means cells 5 to 7 exist as well, so the target is set only when all four are
    // given.
    if (row.Has(8)) {
        SetRect(&entry->target, row.Int(5), row.Int(6), row.Int(7), row.Int(8));
        entry->hasTarget = true;
    }
    m_tutorial.push_back(std::move(entry));
}

void CNodeInfo::AddTask(const Row& row) {
    auto task = std::make_unique<TaskEntry>();
    task->text = row.Text(1);
    task->showCondition = row.Text(2);
    task->hideCondition = row.Text(3);
    task->details = row.OptionalText(4, true);
    // Mirrors the optional as 0 or 1.
    task->hasDetails = task->details ? 1 : 0;
    m_tasks.push_back(std::move(task));
}

void CNodeInfo::ClearNode() {
    // The holders of rows let go first, so nothing points into freed rows.
    ReleaseNodeRowHolders();
    // The dialogue rows go before the bar clears its items, in the same step that the holders were
    // told about.
    m_dialogue.clear();
    if (IScriptInventory* bar = ScriptInventory())
        bar->ClearItems();
    m_events.clear();
    m_journal.clear();
    m_tasks.clear();
    m_tags.clear();
    m_puzzles.clear();
    m_tutorial.clear();
    // Forgetting the loaded subtitles lets LoadSubtitles read a movie's table again after the next
    // load.
    m_loadedSubtitles.clear();
}

// Returns an empty script and does nothing when there is no profile state.
std::string CNodeInfo::StartNode(int16_t n, bool run) {
    if (!g_pState)
        return {};
    char eventName[32];
    std::string script;
    // Any other n is cast to a byte and starts that node from scratch: n = 3 sets node 3, resets
    // progress, loads, and then takes the script of event "node3_start".
    if (n != -1) {
        g_pState->SetNode(static_cast<uint8_t>(n));
        g_pState->ResetProgress();
        LoadNode();
    } else if (g_pState->GetNode() < 1) {
        g_pState->SetNode(1);
        LoadNode();
    } else {
        LoadNode();
        char scene[32];
        g_pState->GetSceneName(scene);
        // A node set by script has no scene yet; changing to an empty scene would leave the screen black.
        if (scene[0])
            script = std::string("fade out, scene change ") + scene + ", fade in";
    }
    // Also reached when resuming without a saved scene. An unknown start event leaves the script
    // empty and logs the name.
    if (script.empty()) {
        char event[kEventScriptSize];
        std::snprintf(eventName, sizeof eventName, "node%d_start", g_pState->GetNode());
        GetNodeEvent(eventName, event);
        script = event;
    }
    // The script is returned even when it is not run, whether because run is false or because
    // there is no event loop.
    if (run && g_pEventLoop)
        g_pEventLoop->RunScript(script.c_str(), nullptr);
    return script;
}

bool CNodeInfo::GetNodeEvent(const char* name, char* out) {
    // The first event whose name matches case-insensitively wins; a null name never matches.
    for (const auto& event : m_events) {
        if (name && strcasecmp(event->name.c_str(), name) == 0) {
            if (out) {
                const std::string& script = event->script ? *event->script : std::string();
                // An event without a script still succeeds with an empty string; longer scripts
                // are cut to 1023 characters plus the terminator.
                std::snprintf(out, kEventScriptSize, "%s", script.c_str());
            }
            return true;
        }
    }
    // On failure out is left empty, so callers may use it without checking the result.
    if (out)
        out[0] = 0;
    DebugLog("GetNodeEvent - INVALID EVENT NAME - %s", name ? name : "");
    return false;
}

NodeTag* CNodeInfo::FindTag(const char* name) {
    // Returns the first case-insensitive match, or null for a null or unknown name.
    for (const auto& tag : m_tags)
        if (name && strcasecmp(tag->name, name) == 0)
            return tag.get();
    return nullptr;
}

int16_t CNodeInfo::GetNodeTag(const char* name) {
    if (const NodeTag* tag = FindTag(name))
        return tag->value;
    DebugLog("GetNodeTag - INVALID TAG NAME - %s", name ? name : "");
    return -1;
}

void CNodeInfo::SetNodeTag(const char* name, int16_t value) {
    NodeTag* tag = FindTag(name);
    if (!tag) {
        DebugLog("SetNodeTag - INVALID TAG NAME - %s", name ? name : "");
        return;
    }
    // Memory keeps the full value, but the profile keeps only the low byte: 300 stays 300 here and
    // is saved as 44.
    tag->value = value;
    if (g_pState)
        g_pState->SetTagByte(tag->index, static_cast<uint8_t>(value));
}

bool CNodeInfo::GetNodePuzzle(const char* name, std::string* label, int16_t* number, std::string* data,
                              std::string* extra) {
    for (const auto& puzzle : m_puzzles) {
        if (!name || strcasecmp(puzzle->name, name) != 0)
            continue;
        if (label)
            *label = puzzle->label;
        if (number)
            *number = puzzle->number;
        if (data)
            *data = puzzle->data;
        if (extra && puzzle->extra)
            *extra = *puzzle->extra;
        return true;
    }
    DebugLog("GetNodePuzzle - INVALID PUZZLE NAME - %s", name ? name : "");
    return false;
}

void CNodeInfo::UpdateJournal() {
    // Every page change goes both to the row and to its profile byte.
    auto setPage = [](JournalEntry& entry, int page) {
        entry.page = ToInt16(page);
        if (g_pState)
            g_pState->SetJournalPage(entry.index, static_cast<uint8_t>(page));
    };
    bool lost = false;
    // First pass: a paged row whose condition no longer holds leaves the journal.
    for (auto& entry : m_journal) {
        if (entry->page != 0 && entry->condition && !EvaluateConditionList(entry->condition->c_str())) {
            setPage(*entry, 0);
            lost = true;
        }
    }
    // Second pass: the rows still paged, in table order.
    std::vector<JournalEntry*> paged;
    for (auto& entry : m_journal)
        if (entry->page != 0)
            paged.push_back(entry.get());
    // Pages close up behind a lost one, so a newly paged row never shares a number with a remaining one.
    if (lost) {
        // A stable sort keeps table order among equal pages. For example, pages 1, 3 and 4 left
        // after losing 2 become 1, 2 and 3; rows already at their number are not rewritten.
        std::stable_sort(paged.begin(), paged.end(),
                         [](const JournalEntry* a, const JournalEntry* b) { return a->page < b->page; });
        for (size_t i = 0; i < paged.size(); ++i)
            if (paged[i]->page != int(i + 1))
                setPage(*paged[i], int(i + 1));
    }
    // New pages follow the remaining ones, so three paged rows make the first new page 4.
    int next = 1 + int(paged.size());
    bool added = false;
    for (auto& entry : m_journal) {
        // A row without a profile slot is not paged: its page would not survive, and pages past the
        // slot count would make the profile invalid.
        if (entry->page != 0 || !entry->condition || entry->index >= kJournalSlots)
            continue;
        // Third pass: unpaged rows whose condition now holds are paged in table order.
        if (EvaluateConditionList(entry->condition->c_str())) {
            setPage(*entry, next++);
            added = true;
        }
    }
    if (added)
        SetNodeTag("journal_page", 99);
}

// Does nothing.
void CNodeInfo::OnQueueEmpty() {}

// Subtitle rows keep the shared four columns, then put the script in column 5 and the times in 6
// and 7. x and y stay 0. Reading stops at a blank line, and the stream is left open for the
// caller.
void CNodeInfo::LoadDialogueStream(FileStream* stream) {
    if (!stream)
        return;
    auto row = std::make_unique<Row>();
    while (row->Read(stream) && row->count > 0) {
        auto line = NewDialogueLine(*row);
        line->script = row->OptionalText(5, true);
        line->start = row->Float(6);
        line->end = row->Float(7);
        m_dialogue.push_back(std::move(line));
    }
}

void CNodeInfo::LoadSubtitles(const char* movieName) {
    if (!movieName || !movieName[0])
        return;
    // For "Intro", the path is "text\Intro.txt".
    std::string path = std::string("text\\") + movieName + ".txt";
    std::string key = path;
    // The key is lowercased, so "Intro" and "INTRO" load one table only once.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (m_loadedSubtitles.count(key))
        return;
    FileStream* stream = OpenTextFile(path.c_str());
    // A missing file is not recorded, so a later call tries it again.
    if (!stream)
        return;
    LoadDialogueStream(stream);
    FileClose(stream);
    // Recorded only after a successful open, until ClearNode forgets it.
    m_loadedSubtitles.insert(key);
}

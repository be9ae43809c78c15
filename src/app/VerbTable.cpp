#include "core/VerbTable.h"

#include "app/CommandWords.h"
#include "app/SoundCommands.h"
#include "core/CommandRecord.h"
#include "core/EventLoop.h"
#include "core/StringUtil.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// "wait" seconds ["click"]: the interpreter's own timer. A click cuts a "click" wait short; a wait of
// no time completes at once, unless it waits for the click alone.
void VerbWait(CEventLoop& loop, const CommandRecord& command) {
    const float seconds = WordFloat(command.param1);
    bool untilClick = EqualNoCase(command.param2, "click");
    if (seconds > 0.0f)
        loop.SetTimer(seconds);
    else if (untilClick)
        loop.SetTimer(0.0f);
    else
        loop.EventDone(command.verb, nullptr);
}

using Table = std::unordered_map<std::string, VerbHandler>;

std::string Key(const char* verb) {
    return LowerCopy(verb ? verb : "");
}

Table BuiltInVerbs() {
    Table table;
    table[Key("wait")] = VerbWait;
    table[Key("sound")] = VerbSound;
    table[Key("sounda")] = VerbSound;
    table[Key("stop")] = VerbStop;
    const VerbAdder verbs(
        [&table](const char* verb, VerbHandler handler) { table[Key(verb)] = std::move(handler); });
    AddObjectVerbs(verbs);
    AddPresentationVerbs(verbs);
    AddSceneVerbs(verbs);
    AddStateVerbs(verbs);
    return table;
}

} // namespace

VerbHandler FindVerbHandler(const char* verb) {
    static const Table table = BuiltInVerbs();
    auto found = table.find(Key(verb));
    return found == table.end() ? VerbHandler() : found->second;
}

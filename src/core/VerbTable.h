#pragma once
#include <functional>

class CEventLoop;
struct CommandRecord;

// A verb's handler starts a command on the interpreter that runs it. It gets a copy of the record,
// so it may clear that interpreter's queue (which frees the original) and still read its words.
// It ends the command in one of three ways: EventDone with its verb before returning, the
// interpreter's timer, or handing the interpreter to a target that reports later.
using VerbHandler = std::function<void(CEventLoop& loop, const CommandRecord& command)>;

// The handler of a verb, matched without case; empty for a verb that the table does not know. The verbs
// reach every subsystem, so the table lives in the top level (app/VerbTable.cpp), which defines this.
VerbHandler FindVerbHandler(const char* verb);

#pragma once

class CEventLoop;
struct CommandRecord;

// "sound" and "sounda" name [mode] [fade seconds]: plays "sounds\<name>.ogg" on the effects channel, once.
// Mode "loop" loops it, "music" loops it on the music channel, "ambient" streams "streams\ambient\<name>.ogg"
// in a loop on the ambient channel. "sound" with a one-shot sound completes when the audio manager reports
// that an effects sound has ended (any one); everything else completes at once.
void VerbSound(CEventLoop& loop, const CommandRecord& command);

// "stop" text [fade seconds]: stops the sounds whose name contains the text. Completes at once.
void VerbStop(CEventLoop& loop, const CommandRecord& command);

#pragma once
#include "core/Rect.h"

#include <cstddef>

class CScene;

// What the message and question dialogs share: their text box, their text and how they draw it.

// The hit rectangle of the scene's "message_back" object; empty without one.
RECT FindMessageRect(CScene* scene);
// The interface text of the key, cut to the buffer (the table's not-found text for a missing key).
void CopyInterfaceText(char* out, size_t outSize, const char* key);
// Queues a non-empty message on the scene's texts, centred in the rectangle.
void QueueMessage(CScene* scene, const RECT& rect, const char* message);
// True when the main interpreter runs nothing, so a key may act.
bool MainLoopIdle();

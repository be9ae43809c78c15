/*
 * Defines the single global hook table; every hook starts empty until installed.
 */
#include "core/CommandHooks.h"

CommandHooks g_CommandHooks;

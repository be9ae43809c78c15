/*
 * Holds the one global set of scene hooks; each std::function starts empty until a service
 * installs it.
 */
#include "scene/SceneHooks.h"

SceneHooks g_SceneHooks;

#pragma once

// Lets scenes build the front end's screens and dialogs (splash, main menu, credits, options, help,
// message and question, name and profile list, journal) from their overlay word.
void RegisterMenuScreens();

#pragma once

// Lets scenes build the front end's screens and dialogs (splash, main menu, credits, options, help,
// message and question) from their overlay word.
void RegisterMenuScreens();

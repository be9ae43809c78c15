/*
 * Registers each front-end screen and dialog with the scene under the overlay word that names it,
 * paired with a factory that builds a fresh instance on the heap.
 */
#include "ui/MenuScreens.h"

#include "scene/Scene.h"
#include "ui/Journal.h"
#include "ui/MenuCredits.h"
#include "ui/MenuMain.h"
#include "ui/MenuSplash.h"
#include "ui/UiHelp.h"
#include "ui/UiName.h"
#include "ui/UiOk.h"
#include "ui/UiOptions.h"
#include "ui/UiProfiles.h"
#include "ui/UiYesNo.h"

namespace {
// One instantiation per screen class turns its default constructor into a callable that
// RegisterPuzzle can store, so no factory needs writing by hand.
template <class T> CPuzzle* Make() {
    return new T();
}
} // namespace

void RegisterMenuScreens() {
    CScene::RegisterPuzzle("menu_splash", Make<CMenuSplash>);
    CScene::RegisterPuzzle("menu_main", Make<CMenuMain>);
    CScene::RegisterPuzzle("menu_credits", Make<CMenuCredits>);
    CScene::RegisterPuzzle("ui_options", Make<CUiOptions>);
    CScene::RegisterPuzzle("ui_help", Make<CUiHelp>);
    CScene::RegisterPuzzle("ui_ok", Make<CUiOk>);
    CScene::RegisterPuzzle("ui_yesno", Make<CUiYesNo>);
    CScene::RegisterPuzzle("ui_name", Make<CUiName>);
    CScene::RegisterPuzzle("ui_profiles", Make<CUiProfiles>);
    CScene::RegisterPuzzle("journal", Make<CJournal>);
}

#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sys/Image.h"

// Checks a scene description (see sample/README.md) against what a player would see of it, with the
// pictures that the art sources painted, placed as the scene places them:
// - in a scene that shows the bar, no part of a findable thing may lie under the bar (whose top edge is the
//   screen's height less `barHeight`);
// - in a close-up (a scene with a frame, an object whose name holds "_border"), every picture below the depth
//   from which the close-up stops clipping must keep most of itself inside the clip: the frame's picture
//   shrunk by 25 pixels on every side.
// False with "line N: why" for the first object that breaks a rule. Objects whose picture is not among
// `pictures`, and turned ones, are not looked at.
bool CheckSceneLayout(const std::string& source, const std::map<std::string, sys::Image>& pictures,
                      int barHeight, std::string& error);

// Every clickable object of a scene description whose hit area, placed as the scene places it (moved with a
// close-up's centring), leaves the middle 1024 columns of the screen (x 171 to 1195), which is all that a
// 4:3 display shows in full screen: "line N: why" for each. Clickable: a findable thing, a hot spot with an
// action, label or cursor, or another object that is not notpickable and has one of them. The hit area is
// the object's polygon, else its rectangle, else its picture's bounds; an object with none is not looked at.
std::vector<std::string> ClickablesOutsideMiddleColumns(const std::string& source,
                                                        const std::map<std::string, sys::Image>& pictures,
                                                        int barHeight);

// In a dialog (a scene drawn over the dimmed scene below, `load 1`), every clickable object whose tooltip,
// hung below and right of the pointer resting anywhere on it, would cover another clickable object that
// may show with it: "line N: why" for each. `tooltipWidth` gives a label's tooltip text width in pixels, 0
// for a label without a tooltip. Only rectangles and unturned pictures are looked at.
std::vector<std::string> TooltipsOverButtons(const std::string& source,
                                             const std::map<std::string, sys::Image>& pictures,
                                             const std::function<int(const std::string&)>& tooltipWidth);

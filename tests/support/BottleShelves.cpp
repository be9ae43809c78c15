/*
 * Reads and plays the bottle puzzle the way a player would. Places and bottles are looked up by
 * name and label in the current scene. ShelfOrder works out which bottle stands on which place
 * from the bottles' picture positions. BottleSorter clicks one place per call: first a place
 * holding a stranger, then the place where that place's own bottle stands, so the two are swapped.
 */
#include "support/BottleShelves.h"

#include "support/GameLooks.h"

#include "scene/Obj.h"

#include <algorithm>
#include <cstdio>
#include <string>

CObj* BottlePlace(int place) {
    char name[32];
    // Names count from 1 with two digits, so place 0 is "hs_place_01" and place 17 is
    // "hs_place_18".
    std::snprintf(name, sizeof name, "hs_place_%02d", place + 1);
    return Find(name);
}

CObj* Bottle(int id) {
    return FindLabelled(std::to_string(id + 1) + "_bottle");
}

std::vector<int> ShelfOrder() {
    std::vector<int> order(kBottles, kNoBottle);
    for (int id = 0; id < kBottles; ++id) {
        CObj* bottle = Bottle(id);
        if (!bottle || !bottle->IsVisible())
            continue;
        // The bottom middle of the picture: a bottle at (100,200) that is 40 by 60 is judged by
        // the point (120,260).
        const int x = int(bottle->m_vPos.x) + bottle->m_nWidth / 2;
        const int y = int(bottle->m_vPos.y) + bottle->m_nHeight;
        for (int place = 0; place < kBottles; ++place) {
            const RECT& area = BottlePlace(place)->m_rcHit;
            // The right edge is excluded but the bottom edge is included, so a bottle standing
            // exactly on a place's bottom line still counts. A second bottle on the same place
            // turns it into kTwoBottles.
            if (x >= area.left && x < area.right && y >= area.top && y <= area.bottom)
                order[place] = order[place] == kNoBottle ? id : kTwoBottles;
        }
    }
    return order;
}

bool InOrder(const std::vector<int>& order) {
    for (int place = 0; place < kBottles; ++place)
        if (order[place] != place)
            return false;
    return true;
}

void ClickPlace(SteppedWindow& w, int place) {
    ClickAt(w, CentreOf(BottlePlace(place)));
}

void BottleSorter::ClickNext(SteppedWindow& w) {
    std::vector<int> order = ShelfOrder();
    if (picked < 0) {
        for (int place = 0; place < kBottles; ++place)
            if (order[place] != place) {
                picked = place;
                break;
            }
        ClickPlace(w, picked);
        return;
    }
    // The picked place's own bottle has the place's number as its id, so searching the order for
    // that id gives where it stands now; the pair is kept in lastA and lastB, and picked is reset
    // so the next call picks again.
    const int home = picked;
    const int where = int(std::find(order.begin(), order.end(), home) - order.begin());
    lastA = home;
    lastB = where;
    picked = -1;
    ClickPlace(w, where);
}

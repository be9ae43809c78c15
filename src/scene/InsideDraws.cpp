#include "scene/InsideDraws.h"

#include "scene/ParticleWork.h"
#include "scene/PolygonRows.h"

InsideDraws::InsideDraws(const PolygonRows& rows, Lanes lanes, ParticleWork* work)
    : m_rows(rows), m_lanes(lanes), m_work(work) {}

void InsideDraws::Fill(uint64_t state) {
    if (m_work)
        m_work->Charge(ParticleWork::Ahead, int64_t(kBlock / 2));
    m_base = state;
    m_filled = true;
    m_oddMarked = false;
    RandomAhead(state, m_draws.data(), kBlock, m_lanes);
    m_rows.MarkDrawnInside(m_draws.data(), kBlock / 2, &m_inside[0], m_lanes);
}

void InsideDraws::MarkOdd() {
    m_oddMarked = true;
    if (m_work)
        m_work->Charge(ParticleWork::Ahead, int64_t(kBlock / 2));
    // The last draw has no other after it in the block: its point is never looked at.
    m_rows.MarkDrawnInside(m_draws.data() + 1, kBlock / 2 - 1, &m_inside[kHalf], m_lanes);
}

// The edges of the marks set again with the sender's rhythm in mind. In
// heavy noise the tone alone places an edge only roughly: a stretch of
// noise beside it may look keyed as well as not. A hand's elements and
// gaps cluster around a few lengths, so of the places the tone allows, the
// one that leaves the mark and the gap on either side nearest those
// lengths is the likelier one.
#pragma once

#include <vector>

#include "audio/keyingDetector.h"
#include "audio/keyingTiming.h"

namespace kc {

// Each edge of `marks` moved within a little over half a dot to where the
// tone's share (`component`, whose levels are `levels`) and the lengths
// `timings` learnt around each mark are likeliest together.
std::vector<KeyMark> rhythmicMarks(const std::vector<float>& component, const Levels& levels,
                                   const std::vector<KeyMark>& marks,
                                   const std::vector<LocalTiming>& timings, double rate);

}  // namespace kc

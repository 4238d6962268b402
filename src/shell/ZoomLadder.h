// The steps of the page's zoom: a ladder of percentages from 30 to 300 that the zoom commands
// climb one rung at a time.
#pragma once

namespace pevrana {

// The rung above Percent (the top rung stays); a percent between rungs goes to the next one up.
int ZoomInFrom(int Percent);
// The rung below Percent (the bottom rung stays); a percent between rungs goes to the next one
// down.
int ZoomOutFrom(int Percent);

}  // namespace pevrana

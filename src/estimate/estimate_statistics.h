// The estimate's statistics: the runs' mean, and an interval where the runs back one.
#pragma once

#include <vector>

#include "estimate/estimate.h"

// Sets estimate's boards to the mean of the runs (an even count of them: the runs of one thread
// at even places, the other's at odd), and its interval where they back one: none zero, none
// carrying more than a quarter of the sum, their logarithms close together and the two threads'
// halves agreeing within their spread; the interval is the mean plus or minus 2.6 standard
// errors.
void Summarise(const std::vector<long double>& results, Estimate& estimate);

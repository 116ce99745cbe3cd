// The binomial coefficient, exact.
#pragma once

#include <gmpxx.h>

// C(top, bottom): the ways to choose bottom of top things; 0 unless 0 <= bottom <= top.
inline mpz_class Binomial(long top, long bottom) {
  mpz_class ways = 0;
  if (top >= 0 && bottom >= 0 && bottom <= top) {
    mpz_bin_uiui(ways.get_mpz_t(), static_cast<unsigned long>(top),
                 static_cast<unsigned long>(bottom));
  }
  return ways;
}

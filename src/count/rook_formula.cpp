/*
 * Chooses target rows and target columns, then pairs them in target! ways: side 8, target 2 gives
 * 28 * 28 * 2 = 1568.
 */
#include "count/count.h"

mpz_class CountRooks(int side, int target) {
  if (target > side) {
    return 0;
  }
  mpz_class choose;
  mpz_bin_uiui(choose.get_mpz_t(), static_cast<unsigned long>(side),
               static_cast<unsigned long>(target));
  mpz_class order;
  mpz_fac_ui(order.get_mpz_t(), static_cast<unsigned long>(target));
  return choose * choose * order;
}

/* Yardstick for counting queens at the maximum: the plain bitmask counter, the first row's
   queen in the left half and the count doubled (the side is even), on one core. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint32_t full;

static uint64_t place(uint32_t columns, uint32_t left, uint32_t right) {
  if (columns == full) {
    return 1;
  }
  uint64_t ways = 0;
  uint32_t free = full & ~(columns | left | right);
  while (free) {
    uint32_t bit = free & -free;
    free ^= bit;
    ways += place(columns | bit, (left | bit) << 1, (right | bit) >> 1);
  }
  return ways;
}

int main(int argc, char **argv) {
  int side = argc > 1 ? atoi(argv[1]) : 0;
  if (side < 2 || side > 30 || side % 2) {
    fprintf(stderr, "usage: mirror_queens EVEN_SIDE (2 to 30)\n");
    return 2;
  }
  full = (1u << side) - 1;
  uint64_t ways = 0;
  for (int y = 0; y < side / 2; ++y) {
    uint32_t bit = 1u << y;
    ways += place(bit, bit << 1, bit >> 1);
  }
  printf("%llu\n", (unsigned long long)(2 * ways));
  return 0;
}

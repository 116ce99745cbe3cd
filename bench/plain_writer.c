/* The minimal writer's check: the same appends as a plain C loop over fread. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: plain_writer SOLUTION-FILE SIDE\n");
    return 2;
  }
  FILE* input = fopen(argv[1], "rb");
  size_t side = strtoul(argv[2], NULL, 10);
  /* Side 8 gives 8 * 17 + 2 = 138 bytes; SIDE must match the file, or the appends split its blocks
     in the wrong places. */
  size_t size = side * (2 * side + 1) + 2;
  char* block = malloc(size);
  /* Empties MyFile once, since the loop's opens only append. */
  int reset = open("MyFile", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (input == NULL || block == NULL || reset < 0 || close(reset) != 0) {
    return 1;
  }
  /* A trailing partial block ends the loop unwritten. */
  while (fread(block, 1, size, input) == size) {
    int fd = open("MyFile", O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0 || write(fd, block, size) != (ssize_t)size || close(fd) != 0) {
      return 1;
    }
  }
  return 0;
}

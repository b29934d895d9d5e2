/* The least a file tool can do with a drawing: open it, map it, read every byte once, print its
 * size and a checksum, and stop. The start-up benchmark (scripts/tool-start-bench.sh) times the
 * tools against this program. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    fprintf(stderr, "%s: not a readable, non-empty file\n", argv[1]);
    close(fd);
    return 1;
  }
  size_t size = (size_t)st.st_size;
  const unsigned char* bytes = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (bytes == MAP_FAILED) {
    perror("mmap");
    close(fd);
    return 1;
  }
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i)
    sum = sum * 31u + bytes[i];
  printf("%zu bytes, checksum %08x\n", size, (unsigned)sum);
  munmap((void*)bytes, size);
  close(fd);
  return 0;
}

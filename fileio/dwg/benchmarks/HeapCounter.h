#pragma once
// The heap use of a benchmark process: while counting, every block the C allocator hands out or
// takes back is counted by its usable size, so a benchmark can report the bytes a read holds at
// its peak and afterwards. A build with sanitizers counts nothing (their allocator serves it).

#include <cstdint>

namespace heap_counter {

// Whether this build counts.
bool available();
// Sets the count and the peak to 0 and starts counting; stop ends it.
void start();
void stop();
// Bytes handed out minus bytes taken back since start (blocks older than start that are freed
// lower it), and the highest value it reached.
std::int64_t current();
std::int64_t peak();

} // namespace heap_counter

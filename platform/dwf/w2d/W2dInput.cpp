/*
 * Supplies the reader with bytes and little-endian numbers, whether they come straight from the
 * file's read action or out of a zlib run. m_next and m_end bound the bytes ready for use and
 * point into m_raw or into the inflater's output; during a run, m_rawStart and m_rawEnd bound the
 * compressed bytes not yet used. fill renews the window when it is empty and goes back to plain
 * bytes when the run ends, so callers do not notice the change. Failures are thrown as W2dFailure.
 */
#include "platform/dwf/internal/W2dReader.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace lumdex::dwf {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 16;
// A compressed run inflating to more than this is no drawing but a bomb.
constexpr std::uint64_t kMaxRunBytes = std::uint64_t(1) << 30;

[[noreturn]] void fail(WT_Result result) {
  throw W2dFailure{result};
}

} // namespace

// Not copyable, because zlib's internal state is tied to the address of its z_stream.
struct W2dInput::Inflater {
  z_stream stream{};
  std::vector<std::uint8_t> output = std::vector<std::uint8_t>(kBufferSize);
  bool ended = false;
  std::uint64_t inflated = 0;

  Inflater() {
    if (inflateInit(&stream) != Z_OK)
      fail(WT_Result::Corrupt_Input);
  }
  ~Inflater() { inflateEnd(&stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

W2dInput::W2dInput(WT_File& file) : m_file(file), m_raw(kBufferSize) {}

W2dInput::~W2dInput() = default;

// Returns -1 at the end of input and leaves the byte in place, so repeated calls see the same one.
int W2dInput::peek() {
  if (m_next == m_end && !fill())
    return -1;
  return *m_next;
}

int W2dInput::get() {
  const int c = peek();
  if (c >= 0)
    ++m_next;
  return c;
}

std::uint8_t W2dInput::byte() {
  const int c = get();
  if (c < 0)
    fail(WT_Result::End_Of_Input);
  return std::uint8_t(c);
}

std::uint16_t W2dInput::uint16() {
  const std::uint16_t low = byte();
  return std::uint16_t(low | byte() << 8);
}

// Lowest byte first: 78 56 34 12 in hexadecimal gives 0x12345678.
std::uint32_t W2dInput::uint32() {
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8)
    value |= std::uint32_t(byte()) << shift;
  return value;
}

// Works window by window, so it can cross buffer refills and the end of a compressed run.
void W2dInput::skip(std::uint64_t count) {
  while (count > 0) {
    if (m_next == m_end && !fill())
      fail(WT_Result::End_Of_Input);
    const std::size_t step =
        std::size_t(std::min<std::uint64_t>(count, std::size_t(m_end - m_next)));
    m_next += step;
    count -= step;
  }
}

// A run inside a run is refused. The bytes already buffered after the opcode are the start of the
// compressed data, so their position is saved before the window is emptied to make the next peek
// inflate.
void W2dInput::beginCompressedRun() {
  if (m_inflater)
    fail(WT_Result::Corrupt_Input);
  m_rawStart = m_next ? std::size_t(m_next - m_raw.data()) : m_rawEnd;
  m_inflater = std::make_unique<Inflater>();
  m_next = m_end = nullptr;
}

bool W2dInput::fillRaw() {
  if (m_rawEnded)
    return false;
  // Moves the unused bytes to the front so that the read gets all the remaining room.
  if (m_rawStart > 0) {
    std::memmove(m_raw.data(), m_raw.data() + m_rawStart, m_rawEnd - m_rawStart);
    m_rawEnd -= m_rawStart;
    m_rawStart = 0;
  }
  const std::int32_t wanted = std::int32_t(m_raw.size() - m_rawEnd);
  if (wanted == 0)
    return true;
  const WT_File::WT_Stream_Read_Action read = m_file.stream_read_action();
  std::int32_t got = 0;
  if (!read || read(m_file, wanted, got, m_raw.data() + m_rawEnd) != WT_Result::Success ||
      got < 0 || got > wanted)
    fail(WT_Result::Stream_Error);
  if (got == 0) {
    m_rawEnded = true;
    return false;
  }
  m_rawEnd += std::size_t(got);
  return true;
}

bool W2dInput::fill() {
  if (!m_inflater) {
    // Everything read so far is used.
    m_rawStart = m_rawEnd;
    if (!fillRaw())
      return false;
    m_next = m_raw.data() + m_rawStart;
    m_end = m_raw.data() + m_rawEnd;
    return true;
  }
  Inflater& inflater = *m_inflater;
  while (!inflater.ended) {
    if (m_rawStart == m_rawEnd && !fillRaw())
      fail(WT_Result::End_Of_Input);
    z_stream& stream = inflater.stream;
    stream.next_in = m_raw.data() + m_rawStart;
    stream.avail_in = uInt(m_rawEnd - m_rawStart);
    stream.next_out = inflater.output.data();
    stream.avail_out = uInt(inflater.output.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    // A round that neither takes input nor gives output would loop forever, so it counts as
    // corrupt.
    const bool consumed = stream.avail_in < m_rawEnd - m_rawStart;
    m_rawStart = m_rawEnd - stream.avail_in;
    const std::size_t produced = inflater.output.size() - stream.avail_out;
    inflater.inflated += produced;
    if (status == Z_STREAM_END)
      inflater.ended = true;
    else if (status != Z_OK || (!consumed && produced == 0))
      fail(WT_Result::Corrupt_Input);
    // Checked after each round, so at most one output buffer is produced beyond the limit.
    if (inflater.inflated > kMaxRunBytes)
      fail(WT_Result::Corrupt_Input);
    if (produced > 0) {
      m_next = inflater.output.data();
      m_end = m_next + produced;
      return true;
    }
  }
  endCompressedRun();
  // The brace may have been the last buffered byte; then plain reading has to fetch more.
  return m_next != m_end || fill();
}

// zlib may have been given bytes past the end of its stream. Those from m_rawStart on belong to
// the plain input again, and the first must be the brace that closes the run's opcode.
void W2dInput::endCompressedRun() {
  m_inflater.reset();
  m_next = m_raw.data() + m_rawStart;
  m_end = m_raw.data() + m_rawEnd;
  const int brace = get();
  if (brace != '}')
    fail(brace < 0 ? WT_Result::End_Of_Input : WT_Result::Corrupt_Input);
}

} // namespace lumdex::dwf

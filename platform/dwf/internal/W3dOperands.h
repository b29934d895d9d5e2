#pragma once
// The operands of one W3D opcode, read from the bytes the toolkit holds. A read past those bytes
// throws W3dNeedMore (the toolkit waits for more input); damaged operands throw W3dDamaged.

#include "platform/dwf/W3dToolkit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumdex::dwf {

struct W3dNeedMore {
  // The offset up to which bytes are wanted.
  std::size_t end;
};
struct W3dDamaged {};

class W3dOperands {
public:
  W3dOperands(const std::uint8_t* data, std::size_t size, std::size_t position)
      : m_data(data), m_size(size), m_position(position) {}

  [[noreturn]] static void damaged() { throw W3dDamaged{}; }

  std::size_t position() const { return m_position; }
  std::uint8_t uint8();
  std::uint16_t uint16();
  std::uint32_t uint32();
  std::int32_t int32() { return std::int32_t(uint32()); }
  float real();
  TK_Point point();
  // A 32-bit count, at most `maximum`.
  std::uint32_t count(std::uint32_t maximum = BStreamFileToolkit::kMaxCount);
  std::vector<TK_Point> points(std::uint32_t count);
  std::vector<float> reals(std::uint32_t count);
  std::vector<std::int32_t> int32s(std::uint32_t count);
  // A 32-bit byte count and the bytes.
  std::string string();
  void skip(std::uint32_t count);
  // Throws W3dNeedMore unless `bytes` more bytes are there.
  void need(std::uint64_t bytes) const;
  // The bytes up to the next line feed (which is read past).
  std::string line();

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position;
};

} // namespace lumdex::dwf

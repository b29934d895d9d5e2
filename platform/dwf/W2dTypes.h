#pragma once
// Value types of W2D streams: results, logical points and boxes (32-bit signed, as the format
// stores them), colours, strings and matrices.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// What reading a W2D stream gives. Success is 0 and alone means "go on".
enum class WT_Result : std::int32_t {
  Success = 0,
  // "(EndOfDWF)" was read: the stream is complete.
  End_Of_DWF = 1,
  // The stream ended before its "(EndOfDWF)", within an object or between two.
  End_Of_Input = 2,
  // Bytes that break the format's rules (a bad count, size, number or nesting).
  Corrupt_Input = 3,
  // An opcode or a form this reader does not read and cannot read past.
  Unsupported_Input = 4,
  // A stream action failed.
  Stream_Error = 5,
  // The file was used out of order (read before open, or not in read mode).
  Usage_Error = 6,
};

struct WT_Logical_Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const WT_Logical_Point&, const WT_Logical_Point&) = default;
};

struct WT_Logical_Box {
  WT_Logical_Point minpt;
  WT_Logical_Point maxpt;
  friend bool operator==(const WT_Logical_Box&, const WT_Logical_Box&) = default;
};

struct WT_Point2D {
  double x = 0;
  double y = 0;
  friend bool operator==(const WT_Point2D&, const WT_Point2D&) = default;
};

struct WT_RGBA32 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  // Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
  std::uint32_t rgba() const {
    return std::uint32_t(alpha) << 24 | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 |
           std::uint32_t(blue);
  }
  static WT_RGBA32 from_rgba(std::uint32_t word) {
    return {std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word),
            std::uint8_t(word >> 24)};
  }
  friend bool operator==(const WT_RGBA32&, const WT_RGBA32&) = default;
};

// Text of a W2D stream in UTF-16.
class WT_String {
public:
  WT_String() = default;
  WT_String(const char16_t* text) : m_text(text ? text : u"") {}
  WT_String(std::u16string text) : m_text(std::move(text)) {}

  const char16_t* unicode() const { return m_text.c_str(); }
  int length() const { return int(m_text.size()); }
  bool empty() const { return m_text.empty(); }
  // Every character below 128.
  bool is_ascii() const;
  const std::u16string& str() const { return m_text; }
  friend bool operator==(const WT_String&, const WT_String&) = default;

private:
  std::u16string m_text;
};

// A 4 x 4 matrix, elements row by row; the identity by default.
class WT_Matrix {
public:
  double operator()(int row, int column) const { return m_elements[row * 4 + column]; }
  double& operator()(int row, int column) { return m_elements[row * 4 + column]; }
  const std::array<double, 16>& elements() const { return m_elements; }
  friend bool operator==(const WT_Matrix&, const WT_Matrix&) = default;

private:
  std::array<double, 16> m_elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A 3 x 3 matrix, elements row by row; the identity by default.
class WT_Matrix2D {
public:
  double operator()(int row, int column) const { return m_elements[row * 3 + column]; }
  double& operator()(int row, int column) { return m_elements[row * 3 + column]; }
  const std::array<double, 9>& elements() const { return m_elements; }
  friend bool operator==(const WT_Matrix2D&, const WT_Matrix2D&) = default;

private:
  std::array<double, 9> m_elements{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

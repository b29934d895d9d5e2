#pragma once
// OdAnsiString: the engine's 8-bit text with the code page of its bytes, a copy-on-write handle to
// reference-counted data.

#include "runtime/OdTypes.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdFormatArg.h"

#include <cstddef>

class OdString;

// The header in front of the characters of an OdAnsiString: the string pointer minus 16 bytes.
struct OdAnsiStringData {
  // Number of sharing strings; negative for data that is never shared (the shared empty data).
  OdInt32 count;
  OdInt32 length;   // bytes, without the terminator
  OdInt32 capacity; // bytes the data holds, without the terminator
  OdInt32 codePage; // engine code-page id of the bytes; 0 when none is recorded
};
static_assert(sizeof(OdAnsiStringData) == 16, "the characters follow a 16-byte header");

class OdAnsiString {
public:
  // The shared empty data: no allocation.
  constexpr OdAnsiString() noexcept : m_pchData(s_emptyData.text) {}
  // A copy of a zero-terminated text (code page 0); null and empty give the shared empty data.
  OdAnsiString(const char* text);
  // A copy of a zero-terminated text in the given code page; null and empty give the shared
  // empty data, which records no code page.
  OdAnsiString(const char* text, OdCodePageIndex codePage);
  // The first `count` bytes, zero bytes included.
  OdAnsiString(const char* text, int count);
  // The same with the code page of the bytes; empty text records no code page.
  OdAnsiString(const char* text, int count, OdCodePageIndex codePage);
  OdAnsiString(char ch, int count);
  // Shares the data.
  OdAnsiString(const OdAnsiString& source);
  // The narrow form of wide text in an engine code-page id. A narrow form the wide string already
  // holds is shared when its code page matches or either code page is 0; otherwise the text is
  // converted, the result records code page 0 and becomes the wide string's cached narrow form.
  OdAnsiString(const OdString& text, int codePage);
  ~OdAnsiString();

  const char* chars() const { return m_pchData; }
  int length() const { return data()->length; }
  int capacity() const { return data()->capacity; }
  bool isEmpty() const { return data()->length == 0; }
  int codePage() const { return data()->codePage; }
  // Stores the code-page id of the bytes; data shared with other strings is copied first.
  void setCodePage(int codePage);

  OdAnsiString& operator=(const OdAnsiString& source);
  OdAnsiString& operator=(const char* text);
  // The wide string's narrow form when it has one, else its text in the current ANSI code page.
  OdAnsiString& operator=(const OdString& text);
  OdAnsiString& makeEmpty();

  OdAnsiString& operator+=(const char* text);
  OdAnsiString& operator+=(const OdAnsiString& text);
  OdAnsiString& operator+=(char ch);

  // Each returns how many occurrences were replaced.
  int replaceChar(char oldChar, char newChar);
  // Non-overlapping occurrences, left to right; a null new text removes them.
  int replaceSubstring(const char* oldText, const char* newText);
  // ASCII letters; the trail bytes of double-byte characters stay as they are.
  OdAnsiString& convertToLower();

  // Searching the zero-terminated bytes; -1 when absent.
  int findChar(char ch) const;
  int findChar(char ch, int start) const;
  int findSubstring(const char* text) const;
  int findSubstring(const char* text, int start) const;

  // Substrings keep the code page; a result equal to the whole string shares its data.
  OdAnsiString midPart(int start, int count) const;
  OdAnsiString midPart(int start) const;
  OdAnsiString leftPart(int count) const;

  // Direct buffer access: room for `minCapacity` bytes plus the terminator, owned by this string
  // alone; text and code page are kept.
  char* writableBuffer(int minCapacity);
  // -1: the zero-terminated length. A length outside [0, capacity] is OdError 28.
  int setLengthAfterWrite(int newLength = -1);
  // Length `newLength`, code page 0.
  char* writableBufferSetLength(int newLength);

  // printf-style formatting with typed arguments (runtime/text/OdFormatArg.h) into this string.
  // Wide arguments convert to the string's code page.
  template <class... A>
  OdAnsiString& formatPrintf(const char* fmt, const A&... args) {
    const auto captured = odFormatArgs(args...);
    return formatArgs(fmt, captured.data(), captured.size());
  }
  template <class... A>
  OdAnsiString& format(const char* fmt, const A&... args) {
    return formatPrintf(fmt, args...);
  }
  OdAnsiString& formatArgs(const char* fmt, const OdFormatArg* args, std::size_t count);
  template <std::size_t N>
  OdAnsiString& formatArgs(const char* fmt, const std::array<OdFormatArg, N>& args) {
    return formatArgs(fmt, args.data(), N);
  }
  // The bytes reserved for formatting `fmt` with these arguments, terminator excluded.
  template <class... A>
  static int estimateFormatLength(const char* fmt, const A&... args) {
    const auto captured = odFormatArgs(args...);
    return clampEstimate(odFormatEstimate(fmt, captured.data(), captured.size()));
  }

private:
  friend class OdString;
  friend class OdLiteralString;

  struct EmptyData {
    OdAnsiStringData header;
    char text[1];
  };
  static_assert(offsetof(EmptyData, text) == sizeof(OdAnsiStringData),
                "the characters follow the header directly");

  OdAnsiStringData* data() const { return dataOf(m_pchData); }
  static OdAnsiStringData* dataOf(const char* chars) {
    return reinterpret_cast<OdAnsiStringData*>(const_cast<char*>(chars)) - 1;
  }
  static char* emptyChars() { return s_emptyData.text; }
  bool isEmptyData() const { return m_pchData == s_emptyData.text; }

  // New data of exactly `capacity` bytes (count 1, length 0, code page 0); the shared empty
  // data for 0.
  static char* allocateData(int capacity);
  static char* newDataWith(const char* text, int count, int codePage);
  // A string holding one more reference to the data (a copy of data that is never shared).
  static OdAnsiString sharing(char* chars);
  static void releaseData(char* chars) noexcept;
  // New data (count 1, code page 0) holding `text` converted to the code page.
  static char* convertWide(const OdChar* text, int length, int codePage);
  static int clampEstimate(std::size_t estimate);
  void adoptData(char* chars) noexcept;
  void assignChars(const char* text, int count);
  void appendChars(const char* text, int count);
  void makeWritable();

  char* m_pchData;

  static EmptyData s_emptyData;
};

// Sum over the bytes of (index + 1) x byte, each product a wrapping 32-bit integer, summed in
// double.
double odrxStringChecksum(OdAnsiString text);

#pragma once
// OdString: the engine's UTF-16 text, a copy-on-write handle to a reference-counted block.
//
// Copies share one block until one of them writes. A string made from narrow text keeps only the
// narrow text and builds its UTF-16 form the first time it is read; a UTF-16 string caches the
// narrow form it hands out until it is written. Empty strings share one static block and
// OdLiteralString wraps static text without copying it.

#include "runtime/OdTypes.h"
#include "runtime/text/OdFormatArg.h"

#include <cstddef>

class OdAnsiString;

// The block an OdString points at. Counts change only through atomic operations.
struct OdStringBlock {
  // Number of sharing strings; kPinnedCount for a pinned block and the shared empty block,
  // kLiteralCount for the embedded block of an OdLiteralString.
  OdInt32 count;
  OdInt32 length;   // UTF-16 code units, without the terminator
  OdInt32 capacity; // code units the wide buffer holds, without the terminator
  OdChar* wide;     // zero-terminated at length; null while the block holds narrow text only
  char* narrow;     // characters of an OdAnsiString holding one reference to it, or null

  static constexpr OdInt32 kPinnedCount = -1;
  static constexpr OdInt32 kLiteralCount = -2;
};

class OdString {
public:
  // The shared empty block: no allocation.
  constexpr OdString() noexcept : m_pData(&s_emptyBlock) {}
  // A copy of a zero-terminated text; null and empty text give the empty string.
  OdString(const OdChar* text);
  // Exactly `count` code units, zero code units included.
  OdString(const OdChar* text, int count);
  // `count` copies of one code unit.
  OdString(OdChar ch, int count);
  // Shares the block; a pinned or literal source is copied up to its first zero code unit.
  OdString(const OdString& source) : m_pData(source.m_pData) {
    if (m_pData != &s_emptyBlock && !shareOnceMore(m_pData))
      copyUnshared();
  }
  // Narrow text in an engine code-page id; only the narrow form is kept until the UTF-16 form is
  // needed. Null text gives the empty string.
  OdString(const char* text, int codePage);
  OdString(const char* text, int count, int codePage);
  // Shares the narrow string's data as the narrow form.
  OdString(const OdAnsiString& text);
  ~OdString() {
    if (m_pData != &s_emptyBlock)
      releaseForward();
  }

  // Points at the shared empty block from program load on.
  static const OdString kEmpty;

  // Reading. Each builds the UTF-16 form first when the string holds narrow text only.
  const OdChar* wideChars() const {
    if (!publishedWide())
      buildWideFromAnsi();
    return m_pData->wide;
  }
  int length() const {
    if (!publishedWide())
      buildWideFromAnsi();
    return m_pData->length;
  }
  int capacity() const {
    if (!publishedWide())
      buildWideFromAnsi();
    return m_pData->capacity;
  }
  bool isEmpty() const;
  // Index within [0, length] (length reads the terminator); else OdError 28.
  OdChar charAt(int index) const {
    const OdChar* units = wideChars();
    if (index < 0 || index > m_pData->length)
      throwInvalidIndex();
    return units[index];
  }

  // Narrow side. The narrow form is made from the UTF-16 text in the current ANSI code page on
  // first request and cached until the string is written.
  const char* ansiChars() const;
  int ansiLength() const;
  // Byte order of the narrow form against a narrow text: -1, 0 or 1.
  int compareWithAnsi(const char* text) const;

  // Ordinal comparison by unsigned code units: -1, 0 or 1.
  int compare(const OdChar* text) const;
  int compare(const OdString& text) const { return compare(text.wideChars()); }
  // Comparison without regard to case: -1, 0 or 1.
  int compareIgnoringCase(const OdChar* text) const;
  int compareIgnoringCase(const OdString& text) const {
    return compareIgnoringCase(text.wideChars());
  }
  bool operator==(const OdChar* text) const { return compare(text) == 0; }
  bool operator==(const OdString& text) const { return compare(text) == 0; }
  bool operator!=(const OdChar* text) const { return compare(text) != 0; }
  bool operator!=(const OdString& text) const { return compare(text) != 0; }
  bool operator<(const OdString& text) const { return compare(text) < 0; }

  // Assignment.
  OdString& operator=(const OdString& source) {
    // An empty string takes a shared block without a block of its own to release.
    if (m_pData == &s_emptyBlock && source.m_pData != &s_emptyBlock &&
        shareOnceMore(source.m_pData)) {
      m_pData = source.m_pData;
      return *this;
    }
    return assignString(source);
  }
  OdString& operator=(const OdChar* text);
  OdString& operator=(OdChar ch);
  // Narrow text in the current ANSI code page; the result keeps the narrow form only.
  OdString& operator=(const char* text);
  OdString& operator=(const OdAnsiString& text);
  OdString& makeEmpty();

  // Appending.
  OdString& operator+=(const OdChar* text);
  OdString& operator+=(const OdString& text);
  // A zero character appends nothing.
  OdString& operator+=(OdChar ch);
  // Narrow text in the current ANSI code page.
  OdString& operator+=(const char* text);

  // Editing. Indexes are in code units; out-of-range indexes are clamped, not reported.
  // Index within [0, length), else OdError 28. Returns the index.
  int setCharAt(int index, OdChar ch);
  // Returns the new length.
  int insertChar(int index, OdChar ch);
  int insertText(int index, const OdChar* text);
  int removeRange(int index, int count);
  // Each returns how many code units were removed or replaced.
  int removeChar(OdChar ch);
  int replaceChar(OdChar oldChar, OdChar newChar);
  // Non-overlapping occurrences, left to right; a null new text removes them.
  int replaceSubstring(const OdChar* oldText, const OdChar* newText);
  OdString& convertToUpper();
  OdString& convertToLower();
  // U+0020 only.
  OdString& trimTrailingSpaces();
  OdString& trimLeadingSpaces();
  OdString& trimTrailingChar(OdChar ch);
  OdString& trimLeadingChar(OdChar ch);
  // A null or empty set changes nothing.
  OdString& trimTrailingSet(const OdChar* set);
  OdString& trimLeadingSet(const OdChar* set);

  // Searching the zero-terminated text; -1 when absent. Searching for the zero code unit finds
  // the terminator whenever the range is not empty.
  int findChar(OdChar ch) const;
  int findChar(OdChar ch, int start) const;
  int findLastChar(OdChar ch) const;
  // An empty text is found at the start.
  int findSubstring(const OdChar* text) const;
  int findSubstring(const OdChar* text, int start) const;
  int findAnyOf(const OdChar* set) const;

  // Substrings. A result equal to the whole string shares its block.
  OdString midPart(int start, int count) const;
  OdString midPart(int start) const;
  OdString leftPart(int count) const;
  OdString rightPart(int count) const;
  // The leading code units that are not in the set.
  OdString prefixBeforeAnyOf(const OdChar* set) const;

  // Direct buffer access. The buffer holds at least `minCapacity` code units plus the terminator
  // and belongs to this string alone; the cached narrow form is dropped.
  OdChar* writableBuffer(int minCapacity = 0);
  OdChar* writableBufferSetLength(int newLength);
  // -1: the zero-terminated length of the buffer. A length outside [0, capacity] is OdError 28.
  // Returns the length.
  int setLengthAfterWrite(int newLength = -1);
  // The block is never shared while pinned: copies take their own text.
  OdChar* pinBuffer();
  void unpinBuffer();

  // printf-style formatting with typed arguments (runtime/text/OdFormatArg.h) into this string. The
  // buffer is reserved from the length estimate; a longer result still fits.
  template <class... A>
  OdString& formatPrintf(const OdChar* fmt, const A&... args) {
    const auto captured = odFormatArgs(args...);
    return formatArgs(fmt, captured.data(), captured.size());
  }
  template <class... A>
  OdString& format(const OdChar* fmt, const A&... args) {
    return formatPrintf(fmt, args...);
  }
  OdString& formatArgs(const OdChar* fmt, const OdFormatArg* args, std::size_t count);
  template <std::size_t N>
  OdString& formatArgs(const OdChar* fmt, const std::array<OdFormatArg, N>& args) {
    return formatArgs(fmt, args.data(), N);
  }
  // The code units reserved for formatting `fmt` with these arguments, terminator excluded.
  template <class... A>
  static int estimateFormatLength(const OdChar* fmt, const A&... args) {
    const auto captured = odFormatArgs(args...);
    return clampEstimate(odFormatEstimate(fmt, captured.data(), captured.size()));
  }

protected:
  // For OdLiteralString, which points the string at its embedded block.
  OdStringBlock* m_pData;

private:
  friend class OdAnsiString;
  friend class OdSharedLiteral;

  explicit OdString(OdStringBlock* block) noexcept : m_pData(block) {}

  static int clampEstimate(std::size_t estimate);
  [[noreturn]] static void throwInvalidIndex();

  bool isEmptyBlock() const { return m_pData == &s_emptyBlock; }
  OdInt32 loadCount() const;
  // The UTF-16 form as another thread's buildWideFromAnsi published it, or null.
  OdChar* publishedWide() const { return __atomic_load_n(&m_pData->wide, __ATOMIC_ACQUIRE); }
  void buildWideFromAnsi() const;
  void cacheAnsi(char* narrowChars) const;
  void releaseForward() noexcept;
  // One more sharer of a shared block (count above 0); false, with the block untouched, for a
  // pinned, literal or empty one.
  static bool shareOnceMore(OdStringBlock* block) noexcept {
    if (__atomic_load_n(&block->count, __ATOMIC_SEQ_CST) <= 0)
      return false;
    __atomic_add_fetch(&block->count, 1, __ATOMIC_SEQ_CST);
    return true;
  }
  // The copy constructor's own text for a block it does not share (m_pData points at it).
  void copyUnshared();
  OdString& assignString(const OdString& source);
  void release() noexcept;
  void makeWritable();
  void makeLiteralPrivate();
  void assignChars(const OdChar* text, int count);
  void assignLiteral(const OdChar* text);
  void appendChars(const OdChar* text, int count);
  int insertUnits(int index, const OdChar* units, int count);
  void replaceBlock(OdStringBlock* block) noexcept;
  static OdString joinInto(const OdChar* first, int firstLength, const OdChar* second,
                           int secondLength);
  OdString copyRangeInto(int start, int count) const;
  bool pointsInto(const OdChar* text) const;

  static OdStringBlock* allocateBlock(int capacity);
  static void freeBlock(OdStringBlock* block) noexcept;

  friend OdString operator+(const OdString&, const OdString&);
  friend OdString operator+(const OdString&, const OdChar*);
  friend OdString operator+(const OdChar*, const OdString&);
  friend OdString operator+(const OdString&, OdChar);
  friend OdString operator+(OdChar, const OdString&);

  static OdStringBlock s_emptyBlock;
};

// New strings of exactly the joined length; a null text counts as empty, a character is one code
// unit (a zero character included).
OdString operator+(const OdString& left, const OdString& right);
OdString operator+(const OdString& left, const OdChar* right);
OdString operator+(const OdChar* left, const OdString& right);
OdString operator+(const OdString& left, OdChar right);
OdString operator+(OdChar left, const OdString& right);

inline bool operator!=(const OdChar* left, const OdString& right) {
  return right != left;
}
inline bool operator==(const OdChar* left, const OdString& right) {
  return right == left;
}

// Sum over the code units of (index + 1) x unit, each product a wrapping 32-bit integer, summed
// in double: a check that a text is unchanged.
double odrxStringChecksum(const OdString& text);

// A counted block over static UTF-16 text that strings share like any other block and never
// free: its count starts far above any number of sharers, so that no release reaches zero, and
// any write makes the writer a copy of its own. Constant names that many strings keep (class and
// variable names) are given without an allocation. Text and block must live as long as the
// program: static storage of the program, never of a module that is unloaded.
class OdSharedLiteral {
public:
  // `text` is not null (u"" for none).
  constexpr explicit OdSharedLiteral(const OdChar* text) noexcept
      : m_block{kSharers, lengthOf(text), lengthOf(text), const_cast<OdChar*>(text), nullptr} {}
  OdSharedLiteral(const OdSharedLiteral&) = delete;
  OdSharedLiteral& operator=(const OdSharedLiteral&) = delete;

  // A string sharing the block; the empty string for empty text.
  OdString string() noexcept;
  // Makes `target` share the block (or the empty string) without a temporary string.
  void shareInto(OdString& target) noexcept {
    if (target.m_pData == &OdString::s_emptyBlock) {
      // An empty text leaves an empty target as it is.
      if (m_block.length != 0) {
        __atomic_add_fetch(&m_block.count, 1, __ATOMIC_SEQ_CST);
        target.m_pData = &m_block;
      }
      return;
    }
    shareIntoOther(target);
  }
  const OdChar* text() const noexcept { return m_block.wide; }

private:
  void shareIntoOther(OdString& target) noexcept;

  static constexpr OdInt32 kSharers = 0x40000000;
  static constexpr OdInt32 lengthOf(const OdChar* text) {
    OdInt32 length = 0;
    while (text[length])
      ++length;
    return length;
  }

  OdStringBlock m_block;
};

// An OdString over static UTF-16 text that it does not copy or free: constant names are built
// without allocating. The text must outlive the object. Any write turns it into an ordinary
// string with its own copy; assigning another literal points it at that text instead.
class OdLiteralString : public OdString {
public:
  constexpr explicit OdLiteralString(const OdChar* text) noexcept
      : m_block{OdStringBlock::kLiteralCount, lengthOf(text ? text : u""), 0,
                const_cast<OdChar*>(text ? text : u""), nullptr} {
    m_pData = &m_block;
  }
  ~OdLiteralString();
  OdLiteralString(const OdLiteralString&) = delete;

  OdLiteralString& operator=(const OdLiteralString& source) {
    OdString::operator=(source);
    return *this;
  }
  using OdString::operator=;

private:
  static constexpr OdInt32 lengthOf(const OdChar* text) {
    OdInt32 length = 0;
    while (text[length])
      ++length;
    return length;
  }

  OdStringBlock m_block;
};

/*
 * Keeps 8-bit text as a pointer to characters that follow a 16-byte header, and lets strings share
 * one block until one of them changes it. A copy raises the count in the header; an edit first
 * checks that count and moves to a block of its own when others hold the data. New contents are
 * completed in a fresh block and then passed to adoptData, which releases the old block last, so
 * source text may lie inside the string being changed. Strings without a block of their own point
 * at one static empty block, which is neither counted nor freed.
 */
#include "runtime/text/OdAnsiString.h"

#include "runtime/containers/OdArray.h"
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdFormat.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The count is a plain integer in the header, so each access goes through atomic_ref; that needs a
// non-const object, hence the cast.
OdInt32 loadCountOf(const OdAnsiStringData* data) {
  return std::atomic_ref<OdInt32>(const_cast<OdAnsiStringData*>(data)->count).load();
}

OdInt32 incrementCount(OdAnsiStringData* data) {
  return std::atomic_ref<OdInt32>(data->count).fetch_add(1) + 1;
}

// Gives the count after the decrement, so 0 tells the caller that it dropped the last reference.
OdInt32 decrementCount(OdAnsiStringData* data) {
  return std::atomic_ref<OdInt32>(data->count).fetch_sub(1) - 1;
}

// A length that fits the 32-bit counts of the header; larger texts cannot be allocated.
int checkedLength(std::int64_t length) {
  // The limit leaves room for the terminator: INT_MAX - 1 bytes plus one still fit an int.
  if (length < 0 || length > INT_MAX - 1)
    odrxThrowOdError(eOutOfMemory);
  return static_cast<int>(length);
}

// Null counts as empty text, which lets callers pass it on without a test of their own.
int textLength(const char* text) {
  return text ? checkedLength(static_cast<std::int64_t>(std::strlen(text))) : 0;
}

// memmove, because source and target may overlap when a string is assigned a piece of its own
// text.
void copyBytes(char* target, const char* source, int count) {
  if (count > 0)
    std::memmove(target, source, static_cast<std::size_t>(count));
}

// The caller must know that patternLength bytes can be read at text; nothing here stops at a
// terminator.
bool matchesAt(const char* text, const char* pattern, int patternLength) {
  return std::memcmp(text, pattern, static_cast<std::size_t>(patternLength)) == 0;
}

// Compares addresses as integers, since ordering pointers into unrelated blocks has no defined
// result. The end is included: a pointer to the terminator at full capacity still lies in the
// data.
bool pointsInto(const char* text, const char* chars, const OdAnsiStringData* data) {
  if (!text)
    return false;
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const auto first = reinterpret_cast<std::uintptr_t>(chars);
  return address >= first && address <= first + static_cast<std::uintptr_t>(data->capacity);
}

} // namespace

// Constant initialisation makes this block ready before any dynamic initialiser runs, so global
// strings can use it. Count -1 keeps it out of sharing, and capacity 0 sends every non-empty store
// to a new block.
constinit OdAnsiString::EmptyData OdAnsiString::s_emptyData = {{-1, 0, 0, 0}, {0}};

// ---------------------------------------------------------------------------------------------
// Data

char* OdAnsiString::allocateData(int capacity) {
  // Callers must expect the static block here and must not write a header field or terminator
  // through it.
  if (capacity <= 0)
    return emptyChars();
  // Header, characters and terminator share one block: a capacity of 5 takes 16 + 5 + 1 = 22
  // bytes.
  void* block =
      odrxAllocateMemory(sizeof(OdAnsiStringData) + static_cast<std::size_t>(capacity) + 1);
  if (!block)
    odrxThrowOdError(eOutOfMemory);
  auto* data = static_cast<OdAnsiStringData*>(block);
  *data = {1, 0, capacity, 0};
  char* chars = reinterpret_cast<char*>(data + 1);
  chars[0] = 0;
  return chars;
}

void OdAnsiString::releaseData(char* chars) noexcept {
  // The static block has no reference to give back, and its storage did not come from the
  // allocator.
  if (chars == emptyChars())
    return;
  OdAnsiStringData* data = dataOf(chars);
  // The test is <= 0 so that a block with a negative count, which has a single holder, is freed as
  // well.
  if (decrementCount(data) <= 0)
    odrxFreeMemory(data);
}

// Takes over the caller's reference to chars without raising the count. The member is switched
// before the old block is released.
void OdAnsiString::adoptData(char* chars) noexcept {
  char* previous = m_pchData;
  m_pchData = chars;
  releaseData(previous);
}

char* OdAnsiString::newDataWith(const char* text, int count, int codePage) {
  char* chars = allocateData(count);
  // With nothing to copy, the static block is returned untouched, so the code page given is not
  // recorded.
  if (count > 0) {
    copyBytes(chars, text, count);
    chars[count] = 0;
    dataOf(chars)->length = count;
    dataOf(chars)->codePage = codePage;
  }
  return chars;
}

OdAnsiString OdAnsiString::sharing(char* chars) {
  OdAnsiString shared;
  // A positive count means the block may gain another holder. Otherwise the bytes up to the first
  // zero are copied, and the result is an ordinary block with count 1.
  if (loadCountOf(dataOf(chars)) > 0) {
    incrementCount(dataOf(chars));
    shared.m_pchData = chars;
  } else {
    shared.m_pchData = newDataWith(chars, textLength(chars), 0);
  }
  return shared;
}

// ---------------------------------------------------------------------------------------------
// Construction and assignment

OdAnsiString::OdAnsiString(const char* text) : OdAnsiString(text, textLength(text)) {}

OdAnsiString::OdAnsiString(const char* text, OdCodePageIndex codePage)
    : OdAnsiString(text, textLength(text), codePage) {}

OdAnsiString::OdAnsiString(const char* text, int count) : OdAnsiString(text, count, CP_UNDEFINED) {}

OdAnsiString::OdAnsiString(const char* text, int count, OdCodePageIndex codePage)
    : m_pchData(emptyChars()) {
  // Null text or a count that is not positive keeps the static empty block set above.
  if (text && count > 0)
    m_pchData = newDataWith(text, count, codePage);
}

OdAnsiString::OdAnsiString(char ch, int count) : m_pchData(emptyChars()) {
  if (count <= 0)
    return;
  // The block is filled and measured before the member points to it.
  char* chars = allocateData(count);
  std::memset(chars, ch, static_cast<std::size_t>(count));
  chars[count] = 0;
  dataOf(chars)->length = count;
  m_pchData = chars;
}

OdAnsiString::OdAnsiString(const OdAnsiString& source) : m_pchData(emptyChars()) {
  OdAnsiStringData* data = source.data();
  // An empty source with count -1 fails this test too; the copy below then has length 0 and yields
  // the static block again.
  if (loadCountOf(data) > 0) {
    incrementCount(data);
    m_pchData = source.m_pchData;
    return;
  }
  // Data that is never shared is copied up to its first zero byte.
  m_pchData = newDataWith(source.m_pchData, textLength(source.m_pchData), 0);
}

OdAnsiString::OdAnsiString(const OdString& text, int codePage) : m_pchData(emptyChars()) {
  OdStringBlock* block = text.m_pData;
  if (block->narrow) {
    // A narrow form made from the wide text records code page 0 and so serves every request.
    const int narrowCodePage = dataOf(block->narrow)->codePage;
    // The temporary from sharing holds one reference, the assignment adds this string's own, and
    // the temporary gives its reference back.
    if (narrowCodePage == codePage || narrowCodePage == 0 || codePage == 0) {
      *this = sharing(block->narrow);
      return;
    }
  }
  const OdChar* units = text.wideChars();
  const int unitCount = block->length;
  if (unitCount == 0)
    return;
  m_pchData = convertWide(units, unitCount, codePage);
  // The wide block needs a reference of its own, so new data goes from count 1 to 2. A narrow form
  // already there, in another code page, stays and this result is not cached.
  if (!block->narrow) {
    incrementCount(data());
    block->narrow = m_pchData;
  }
}

OdAnsiString::~OdAnsiString() {
  releaseData(m_pchData);
}

OdAnsiString& OdAnsiString::operator=(const OdAnsiString& source) {
  // Covers self-assignment and two strings that already share a block.
  if (m_pchData == source.m_pchData)
    return *this;
  // A block of this string's own with a negative count must stay in place, so the source's bytes
  // are copied into it where they fit. A source with a negative count is copied for the same rule.
  const bool neverSharedTarget = loadCountOf(data()) < 0 && !isEmptyData();
  if (neverSharedTarget || loadCountOf(source.data()) < 0) {
    assignChars(source.m_pchData, source.length());
    return *this;
  }
  // The new reference is taken before the old block is released.
  incrementCount(source.data());
  adoptData(source.m_pchData);
  return *this;
}

OdAnsiString& OdAnsiString::operator=(const char* text) {
  assignChars(text, textLength(text));
  return *this;
}

OdAnsiString& OdAnsiString::operator=(const OdString& text) {
  OdStringBlock* block = text.m_pData;
  // A narrow form is taken whatever code page it records.
  if (block->narrow)
    return *this = sharing(block->narrow);
  const OdChar* units = text.wideChars();
  // The temporary owns the converted block and frees it on return; assignChars copies from it.
  OdAnsiString converted;
  converted.m_pchData = convertWide(units, block->length, CP_CNT);
  assignChars(converted.m_pchData, converted.length());
  return *this;
}

void OdAnsiString::assignChars(const char* text, int count) {
  if (!text || count < 0)
    count = 0;
  OdAnsiStringData* current = data();
  // A block that is held once and large enough is reused, so a shorter text keeps the capacity for
  // later growth.
  if (loadCountOf(current) > 1 || current->capacity < count) {
    // The new data is filled before the old goes: the text may lie in it.
    adoptData(newDataWith(text, count, 0));
    return;
  }
  // Only a count of 0 gets here with the static block, as its capacity is 0, and there is nothing
  // to store.
  if (isEmptyData())
    return;
  copyBytes(m_pchData, text, count);
  current->length = count;
  m_pchData[count] = 0;
}

OdAnsiString& OdAnsiString::makeEmpty() {
  if (length() == 0)
    return *this;
  // A block with a negative count keeps its buffer and only its length drops to 0; other data is
  // let go.
  if (loadCountOf(data()) < 0)
    assignChars("", 0);
  else
    adoptData(emptyChars());
  return *this;
}

void OdAnsiString::setCodePage(int codePage) {
  // The static header serves all empty strings, so a private block of capacity 1 is made just to
  // hold the code page.
  if (isEmptyData())
    m_pchData = allocateData(1);
  // The code page describes this string's bytes only.
  makeWritable();
  data()->codePage = codePage;
}

char* OdAnsiString::convertWide(const OdChar* text, int length, int codePage) {
  OdAnsiCharArray bytes;
  odrxWideToNarrow(static_cast<OdCodePageIndex>(codePage), text, length, bytes);
  const OdAnsiCharArray& converted = bytes;
  assert(!converted.isEmpty() && "the conversion appends a terminator");
  // The terminator that the conversion appends is not part of the length.
  const int count = checkedLength(static_cast<std::int64_t>(converted.length()) - 1);
  return newDataWith(converted.asArrayPtr(), count, 0);
}

// ---------------------------------------------------------------------------------------------
// Appending and editing

void OdAnsiString::appendChars(const char* text, int count) {
  if (!text || count <= 0)
    return;
  OdAnsiStringData* current = data();
  // Added in 64 bits, so a sum beyond the int range reaches checkedLength as a large number and
  // not as a wrapped one.
  const std::int64_t total = static_cast<std::int64_t>(current->length) + count;
  if (!isEmptyData() && loadCountOf(current) <= 1 && total <= current->capacity) {
    copyBytes(m_pchData + current->length, text, count);
    current->length = static_cast<int>(total);
    m_pchData[current->length] = 0;
    return;
  }
  // Text that outgrows its own data grows by half again at least, so that a run of appends
  // copies each byte a bounded number of times; shared data is copied at its exact length.
  std::int64_t capacity = total;
  // With capacity 10 and a total of 11, half again gives 15 and the next four bytes fit without a
  // copy. A total of 40 exceeds 15 and is used as it is.
  if (!isEmptyData() && loadCountOf(current) <= 1)
    capacity = std::max<std::int64_t>(
        total,
        std::min<std::int64_t>(static_cast<std::int64_t>(current->capacity) * 3 / 2, INT_MAX - 1));
  char* joined = allocateData(checkedLength(capacity));
  copyBytes(joined, m_pchData, current->length);
  copyBytes(joined + current->length, text, count);
  joined[total] = 0;
  dataOf(joined)->length = static_cast<int>(total);
  dataOf(joined)->codePage = current->codePage;
  // Released only now, because text may point into the old block, as when a string is appended to
  // itself.
  adoptData(joined);
}

OdAnsiString& OdAnsiString::operator+=(const char* text) {
  appendChars(text, textLength(text));
  return *this;
}

OdAnsiString& OdAnsiString::operator+=(const OdAnsiString& text) {
  appendChars(text.m_pchData, text.length());
  return *this;
}

OdAnsiString& OdAnsiString::operator+=(char ch) {
  appendChars(&ch, 1);
  return *this;
}

void OdAnsiString::makeWritable() {
  // Counts of 1 and below pass unchanged, the static block included; callers that store a length
  // or terminator test for it themselves.
  if (loadCountOf(data()) < 2)
    return;
  adoptData(newDataWith(m_pchData, length(), codePage()));
}

int OdAnsiString::replaceChar(char oldChar, char newChar) {
  if (oldChar == newChar)
    return 0;
  // Done before the search, so shared data is copied even if oldChar turns out to be absent.
  makeWritable();
  int replaced = 0;
  for (int i = 0; i < length(); ++i) {
    if (m_pchData[i] == oldChar) {
      m_pchData[i] = newChar;
      ++replaced;
    }
  }
  return replaced;
}

int OdAnsiString::replaceSubstring(const char* oldText, const char* newText) {
  const int oldLength = textLength(oldText);
  if (oldLength == 0)
    return 0;
  const int newLength = textLength(newText);

  // The old text holds no zero byte, so no match spans one: one pass over the whole length
  // finds what a search segment by segment would.
  const int sourceLength = length();
  int matches = 0;
  // Counting first gives the exact result length and leaves the string, shared or not, untouched
  // when nothing matches. A match is skipped whole: "aa" occurs once in "aaa".
  for (int i = 0; i + oldLength <= sourceLength;) {
    if (matchesAt(m_pchData + i, oldText, oldLength)) {
      ++matches;
      i += oldLength;
    } else {
      ++i;
    }
  }
  if (matches == 0)
    return 0;

  // The texts may lie in this string's own data, which is about to change.
  OdAnsiString oldCopy, newCopy;
  if (pointsInto(oldText, m_pchData, data())) {
    oldCopy = OdAnsiString(oldText, oldLength);
    oldText = oldCopy.m_pchData;
  }
  if (pointsInto(newText, m_pchData, data())) {
    newCopy = OdAnsiString(newText, newLength);
    newText = newCopy.m_pchData;
  }

  makeWritable();
  // Replacing "X" by "yy" in "aXbX" gives 4 + 2 * (2 - 1) = 6 bytes.
  const int resultLength = checkedLength(static_cast<std::int64_t>(sourceLength) +
                                         static_cast<std::int64_t>(matches) *
                                             (static_cast<std::int64_t>(newLength) - oldLength));

  // Writing left to right over the source is safe while the text does not grow; otherwise the
  // result goes into new data or the source is read from a copy.
  OdAnsiString source;
  const char* bytes = m_pchData;
  char* target = m_pchData;
  char* grown = nullptr;
  // After makeWritable has copied shared data the capacity equals the length, so a growing result
  // takes this branch.
  if (capacity() < resultLength) {
    grown = allocateData(resultLength);
    dataOf(grown)->codePage = codePage();
    target = grown;
  } else if (newLength > oldLength) {
    // Growing in place would write ahead of the read position and overwrite bytes not yet
    // examined, so these are read from a copy.
    source = OdAnsiString(m_pchData, sourceLength);
    bytes = source.m_pchData;
  }

  int written = 0;
  for (int i = 0; i < sourceLength;) {
    // The length test comes first and keeps the comparison inside the source near its end.
    if (i + oldLength <= sourceLength && matchesAt(bytes + i, oldText, oldLength)) {
      copyBytes(target + written, newText, newLength);
      written += newLength;
      i += oldLength;
    } else {
      target[written++] = bytes[i++];
    }
  }
  assert(written == resultLength);
  if (grown) {
    dataOf(grown)->length = resultLength;
    grown[resultLength] = 0;
    adoptData(grown);
  } else if (!isEmptyData()) {
    data()->length = resultLength;
    m_pchData[resultLength] = 0;
  }
  return matches;
}

OdAnsiString& OdAnsiString::convertToLower() {
  makeWritable();
  const auto textCodePage = static_cast<OdCodePageIndex>(codePage());
  // Stops at the first zero byte, so bytes after an embedded zero keep their case. The static
  // empty block is never written, as the loop ends at once.
  for (char* byte = m_pchData; *byte; ++byte) {
    const auto value = static_cast<unsigned char>(*byte);
    // A trail byte may fall in A..Z: lowering it would change the double-byte character.
    if (value >= 0x80 && byte[1] && odrxIsLeadByte(value, textCodePage)) {
      ++byte;
      continue;
    }
    if (value >= 'A' && value <= 'Z')
      *byte = static_cast<char>(value - 'A' + 'a');
  }
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Searching and substrings

int OdAnsiString::findChar(char ch) const {
  return findChar(ch, 0);
}

int OdAnsiString::findChar(char ch, int start) const {
  start = std::max(start, 0);
  if (start >= length())
    return -1;
  // The terminator bounds the loop. As the match is tested first, looking for a zero byte in "abc"
  // gives 3 and not -1.
  for (int i = start;; ++i) {
    if (m_pchData[i] == ch)
      return i;
    if (!m_pchData[i])
      return -1;
  }
}

int OdAnsiString::findSubstring(const char* text) const {
  return findSubstring(text, 0);
}

int OdAnsiString::findSubstring(const char* text, int start) const {
  start = std::max(start, 0);
  // A start equal to the length is allowed: an empty or null pattern is then found at the end.
  if (start > length())
    return -1;
  const char* found = std::strstr(m_pchData + start, text ? text : "");
  return found ? static_cast<int>(found - m_pchData) : -1;
}

OdAnsiString OdAnsiString::midPart(int start, int count) const {
  const int textLength = length();
  start = std::max(start, 0);
  count = std::max(count, 0);
  if (start > textLength)
    return OdAnsiString();
  // For "hello", start 3 and count 10, the count becomes min(10, 2) = 2 and the part is "lo".
  count = std::min(count, textLength - start);
  if (start == 0 && count == textLength)
    return *this;
  OdAnsiString part;
  part.m_pchData = newDataWith(m_pchData + start, count, codePage());
  return part;
}

OdAnsiString OdAnsiString::midPart(int start) const {
  start = std::max(start, 0);
  // A start beyond the end makes the count negative; the call clamps it to 0 and returns an empty
  // string.
  return midPart(start, length() - start);
}

OdAnsiString OdAnsiString::leftPart(int count) const {
  count = std::max(count, 0);
  if (count >= length())
    return *this;
  OdAnsiString part;
  part.m_pchData = newDataWith(m_pchData, count, codePage());
  return part;
}

// "AB" gives 1 * 65 + 2 * 66 = 197. The unsigned char cast keeps bytes from 0x80 up positive
// before the multiplication.
double odrxStringChecksum(OdAnsiString text) {
  const char* bytes = text.chars();
  const int length = text.length();
  double sum = 0.0;
  for (int i = 0; i < length; ++i) {
    // A 32-bit product that wraps around, as a signed value.
    const OdUInt32 product =
        static_cast<OdUInt32>(i + 1) * static_cast<OdUInt32>(static_cast<unsigned char>(bytes[i]));
    sum += static_cast<double>(static_cast<OdInt32>(product));
  }
  return sum;
}

// ---------------------------------------------------------------------------------------------
// Direct buffer access

char* OdAnsiString::writableBuffer(int minCapacity) {
  minCapacity = std::max(minCapacity, 0);
  OdAnsiStringData* current = data();
  // Data with a negative count also stays where it is if it has the room. An empty string asked
  // for 0 bytes gets the static block, which must not be written.
  if (loadCountOf(current) <= 1 && current->capacity >= minCapacity)
    return m_pchData;
  // Never smaller than the present text, so a low request on shared data does not cut it.
  char* moved = allocateData(std::max(minCapacity, current->length));
  if (moved != emptyChars()) {
    copyBytes(moved, m_pchData, current->length);
    moved[current->length] = 0;
    dataOf(moved)->length = current->length;
    dataOf(moved)->codePage = current->codePage;
  }
  adoptData(moved);
  return m_pchData;
}

int OdAnsiString::setLengthAfterWrite(int newLength) {
  // May replace the block, so the header pointer is fetched after it.
  makeWritable();
  OdAnsiStringData* current = data();
  if (newLength == -1) {
    newLength = 0;
    // Bounded by the capacity, since the caller may have overwritten the terminator.
    while (newLength < current->capacity && m_pchData[newLength])
      ++newLength;
  }
  // Beyond the capacity the terminator would land outside the data.
  if (newLength < 0 || newLength > current->capacity)
    odrxThrowOdError(eInvalidIndex);
  if (!isEmptyData()) {
    current->length = newLength;
    m_pchData[newLength] = 0;
  }
  return newLength;
}

char* OdAnsiString::writableBufferSetLength(int newLength) {
  if (newLength < 0)
    odrxThrowOdError(eInvalidIndex);
  char* buffer = writableBuffer(newLength);
  // Still the static block only when newLength is 0, where length and terminator are already
  // right.
  if (!isEmptyData()) {
    data()->length = newLength;
    data()->codePage = 0;
    buffer[newLength] = 0;
  }
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// Formatting

int OdAnsiString::clampEstimate(std::size_t estimate) {
  // Clamps rather than throws, so an estimate too large for int is reported as INT_MAX.
  return estimate > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(estimate);
}

OdAnsiString& OdAnsiString::formatArgs(const char* fmt, const OdFormatArg* args,
                                       std::size_t count) {
  // Estimate and format before the buffer changes: an argument may be this string's text.
  const std::size_t estimate = odFormatEstimate(fmt, args, count);
  std::string formatted;
  // A string without a recorded code page formats in CP_CNT.
  odFormatNarrow(formatted, fmt, args, count, codePage() ? codePage() : CP_CNT);
  // The length ends at the first zero byte of the result, as for any zero-terminated text.
  const std::size_t terminator = formatted.find('\0');
  const std::size_t produced = terminator == std::string::npos ? formatted.size() : terminator;
  // The larger value is reserved, so the buffer holds the result even if the estimate was too low.
  const int reserve = checkedLength(static_cast<std::int64_t>(std::max(estimate, produced)));
  char* buffer = writableBuffer(reserve);
  if (!isEmptyData()) {
    copyBytes(buffer, formatted.data(), static_cast<int>(produced));
    data()->length = static_cast<int>(produced);
    buffer[produced] = 0;
  }
  return *this;
}

/*
 * Keeps UTF-16 text in reference-counted blocks that can hold a wide form, a narrow form or both,
 * and converts from one to the other when a reader asks for it. Copies share a block by raising
 * its count, while two special count values mark pinned blocks and literals, which are copied
 * instead of counted. An edit first gets a block of its own with wide text and drops the cached
 * narrow form, then moves units, sets the length and writes the terminator. These preparing steps
 * can replace the block, so block pointers and lengths are read after them. Empty text points at
 * one static block that is neither written nor freed.
 */
#include "runtime/text/OdString.h"

#include "runtime/containers/OdArray.h"
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdFormat.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace {

// The text of the shared empty block and of literals assigned null. Never written: writers
// leave the empty block before they write.
OdChar g_emptyText[1] = {0};

// The cast only satisfies atomic_ref, which needs a non-const object; the count is read, not
// changed.
OdInt32 loadCountOf(const OdStringBlock* block) {
  return std::atomic_ref<OdInt32>(const_cast<OdStringBlock*>(block)->count).load();
}

void storeCount(OdStringBlock* block, OdInt32 value) {
  std::atomic_ref<OdInt32>(block->count).store(value);
}

OdInt32 incrementCount(OdStringBlock* block) {
  return std::atomic_ref<OdInt32>(block->count).fetch_add(1) + 1;
}

// Returns the count after the decrement, so 0 tells the caller that it held the last reference and
// has to free the block.
OdInt32 decrementCount(OdStringBlock* block) {
  return std::atomic_ref<OdInt32>(block->count).fetch_sub(1) - 1;
}

// A length that fits the 32-bit counts of a block; larger texts cannot be allocated.
int checkedLength(std::int64_t length) {
  // INT_MAX itself is refused so that the length plus its terminator still fits an int.
  if (length < 0 || length > INT_MAX - 1)
    odrxThrowOdError(eOutOfMemory);
  return static_cast<int>(length);
}

// Null counts as empty text, which lets the callers pass their pointers on unchecked.
int textLength(const OdChar* text) {
  return text ? checkedLength(static_cast<std::int64_t>(std::char_traits<OdChar>::length(text)))
              : 0;
}

int textLength(const char* text) {
  return text ? checkedLength(static_cast<std::int64_t>(std::strlen(text))) : 0;
}

// The set's terminator ends the loop before it is compared, so a zero `ch` is in no set.
bool isInSet(const OdChar* set, OdChar ch) {
  for (; *set; ++set) {
    if (*set == ch)
      return true;
  }
  return false;
}

// Index of the first code unit of the zero-terminated text from `start` that equals `ch`
// (the terminator itself for a zero `ch`), or -1.
int scanForChar(const OdChar* text, int start, OdChar ch) {
  for (int i = start;; ++i) {
    if (text[i] == ch)
      return i;
    if (!text[i])
      return -1;
  }
}

// The comparison does not stop at a terminator: the caller must make sure that `patternLength`
// units can be read at `text`.
bool matchesAt(const OdChar* text, const OdChar* pattern, int patternLength) {
  return std::memcmp(text, pattern, static_cast<std::size_t>(patternLength) * sizeof(OdChar)) == 0;
}

// Uses memmove because the edits shift text within one buffer, where source and target overlap. A
// count of 0 returns before the pointers are used, so a null source is allowed with it.
void copyUnits(OdChar* target, const OdChar* source, int count) {
  if (count > 0)
    std::memmove(target, source, static_cast<std::size_t>(count) * sizeof(OdChar));
}

// Cuts the units that `trimmed` accepts from the end or from the start of a writable block.
template <class Trimmed>
void trimEnd(OdStringBlock* block, Trimmed trimmed) {
  // For "ab" followed by two spaces, `end` goes from 4 to 2 and the terminator lands at index 2.
  // When nothing is cut nothing is written, which keeps the shared empty text untouched.
  int end = block->length;
  while (end > 0 && trimmed(block->wide[end - 1]))
    --end;
  if (end != block->length) {
    block->length = end;
    block->wide[end] = 0;
  }
}

template <class Trimmed>
void trimStart(OdStringBlock* block, Trimmed trimmed) {
  int start = 0;
  while (start < block->length && trimmed(block->wide[start]))
    ++start;
  if (start > 0) {
    // The extra unit carries the terminator along. With two spaces before "ab", `start` is 2,
    // three units move to the front and the length drops from 4 to 2.
    copyUnits(block->wide, block->wide + start, block->length - start + 1);
    block->length -= start;
  }
}

} // namespace

// The pinned count keeps assignString from counting references on this block; code that acts on
// pinned blocks therefore has to exclude this one by its address.
constinit OdStringBlock OdString::s_emptyBlock = {OdStringBlock::kPinnedCount, 0, 0, g_emptyText,
                                                  nullptr};
constinit const OdString OdString::kEmpty;

// ---------------------------------------------------------------------------------------------
// Blocks

namespace {

// A block and its wide buffer are one allocation: the code units follow the block. A wide
// buffer made later (for a block that held narrow text only) is an allocation of its own.
OdChar* inlineUnits(OdStringBlock* block) noexcept {
  return reinterpret_cast<OdChar*>(block + 1);
}

// The capacity leaves out the terminator: capacity 5 reserves room for 6 units. Capacity 0 leaves
// `wide` null, which marks a block that has only narrow text so far. The block starts with one
// reference, owned by the caller.
OdStringBlock* newBlock(int capacity, char* narrowChars) {
  static_assert(sizeof(OdStringBlock) % alignof(OdChar) == 0, "units follow the block");
  // At least the terminator's room, also for narrow text: no buffer of its own is ever at the
  // address of the units that follow a block.
  const std::size_t units = static_cast<std::size_t>(capacity > 0 ? capacity : 0) + 1;
  void* memory = odrxAllocateMemory(sizeof(OdStringBlock) + units * sizeof(OdChar));
  if (!memory)
    odrxThrowOdError(eOutOfMemory);
  auto* block = new (memory) OdStringBlock{1, 0, capacity, nullptr, narrowChars};
  if (capacity > 0) {
    block->wide = inlineUnits(block);
    block->wide[0] = 0;
  }
  return block;
}

} // namespace

// The new block has length 0 and a terminator at index 0 only; the caller sets the real length and
// terminator after filling it.
OdStringBlock* OdString::allocateBlock(int capacity) {
  assert(capacity > 0 && "empty text uses the shared empty block");
  return newBlock(capacity, nullptr);
}

void OdString::freeBlock(OdStringBlock* block) noexcept {
  if (block->narrow)
    OdAnsiString::releaseData(block->narrow);
  // Units that follow the block go with the block's own allocation below. A buffer attached by
  // publishWide is a separate allocation and needs its own free.
  if (block->wide != inlineUnits(block))
    odrxFreeMemory(block->wide);
  block->~OdStringBlock();
  odrxFreeMemory(block);
}

OdInt32 OdString::loadCount() const {
  return loadCountOf(m_pData);
}

// Leaves m_pData pointing at the block it may just have freed, so the caller must re-point it or
// be finished with the string.
void OdString::releaseForward() noexcept {
  OdStringBlock* block = m_pData;
  if (!block || block == &s_emptyBlock)
    return;
  const OdInt32 count = loadCountOf(block);
  if (count == OdStringBlock::kLiteralCount)
    return;
  // A pinned block has one owner: releasing it frees it.
  if (count == OdStringBlock::kPinnedCount || decrementCount(block) <= 0)
    freeBlock(block);
}

void OdString::release() noexcept {
  releaseForward();
  m_pData = &s_emptyBlock;
}

// Takes over the caller's reference to `block` without counting it. `previous` adopts the old
// block the same way and releases it on leaving the scope, when m_pData already points at the new
// one.
void OdString::replaceBlock(OdStringBlock* block) noexcept {
  OdString previous(m_pData);
  m_pData = block;
}

// The address of the terminator counts as inside. Addresses are compared as integers because
// ordering pointers into unrelated objects has no specified result.
bool OdString::pointsInto(const OdChar* text) const {
  const OdStringBlock* block = m_pData;
  if (!text || !block->wide || block == &s_emptyBlock)
    return false;
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const auto first = reinterpret_cast<std::uintptr_t>(block->wide);
  const auto last = reinterpret_cast<std::uintptr_t>(block->wide + block->capacity);
  return address >= first && address <= last;
}

// ---------------------------------------------------------------------------------------------
// Construction

namespace {

// The block takes ownership of `narrowChars`. Its length stays 0 until buildWideFromAnsi runs, so
// the length field alone does not tell whether such a string is empty.
OdStringBlock* narrowOnlyBlock(char* narrowChars) {
  return newBlock(0, narrowChars);
}

} // namespace

OdString::OdString(const OdChar* text) : OdString(text, textLength(text)) {}

// Copies exactly `count` units, zero units among them included; the constructor above stops at the
// first zero because it measures the text.
OdString::OdString(const OdChar* text, int count) : m_pData(&s_emptyBlock) {
  if (!text || count <= 0)
    return;
  OdStringBlock* block = allocateBlock(count);
  copyUnits(block->wide, text, count);
  block->length = count;
  block->wide[count] = 0;
  m_pData = block;
}

OdString::OdString(OdChar ch, int count) : m_pData(&s_emptyBlock) {
  if (count <= 0)
    return;
  OdStringBlock* block = allocateBlock(count);
  std::fill_n(block->wide, count, ch);
  block->length = count;
  block->wide[count] = 0;
  m_pData = block;
}

void OdString::copyUnshared() {
  // Pinned, literal or empty: never shared.
  const OdStringBlock* block = m_pData;
  // The source's block is only borrowed here, so m_pData leaves it before the allocation. After
  // the swap the temporary holds the empty block and has nothing to release.
  m_pData = &s_emptyBlock;
  // The length is measured up to the first zero unit instead of taken from the block, since the
  // holder of a pinned buffer can write to it directly.
  OdString copy(block->wide, textLength(block->wide));
  std::swap(m_pData, copy.m_pData);
}

OdString::OdString(const char* text, int codePage) : OdString(text, textLength(text), codePage) {}

OdString::OdString(const char* text, int count, int codePage) : m_pData(&s_emptyBlock) {
  if (!text)
    return;
  OdAnsiString narrow(text, count, static_cast<OdCodePageIndex>(codePage));
  // The block now owns the characters, so the temporary is pointed at the empty text before its
  // destructor runs. If the block cannot be allocated, the temporary still owns them and releases
  // them.
  m_pData = narrowOnlyBlock(narrow.m_pchData);
  narrow.m_pchData = OdAnsiString::emptyChars();
}

OdString::OdString(const OdAnsiString& text) : m_pData(&s_emptyBlock) {
  if (text.isEmpty())
    return;
  OdAnsiString narrow(text);
  m_pData = narrowOnlyBlock(narrow.m_pchData);
  narrow.m_pchData = OdAnsiString::emptyChars();
}

OdString OdSharedLiteral::string() noexcept {
  if (m_block.length == 0)
    return OdString();
  // This increment is the returned string's reference, because the constructor from a block takes
  // one over without counting.
  incrementCount(&m_block);
  return OdString(&m_block);
}

void OdSharedLiteral::shareIntoOther(OdString& target) noexcept {
  // A target that already holds this block keeps its one reference; counting again would leave one
  // that nobody releases.
  if (target.m_pData == &m_block)
    return;
  if (m_block.length == 0) {
    target.release();
    return;
  }
  incrementCount(&m_block);
  if (target.isEmptyBlock())
    target.m_pData = &m_block;
  else
    target.replaceBlock(&m_block);
}

OdLiteralString::~OdLiteralString() {
  // The narrow form cached while the text was read; the literal text itself is not ours.
  if (m_block.narrow)
    OdAnsiString::releaseData(m_block.narrow);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool OdString::isEmpty() const {
  const OdStringBlock* block = m_pData;
  // Length 0 is not yet an answer, because a block with narrow text only keeps it until its wide
  // form is built.
  if (block->length != 0)
    return false;
  if (!block->narrow || OdAnsiString::dataOf(block->narrow)->length == 0)
    return true;
  // Narrow text only: its UTF-16 form decides, which can be empty (a text that starts with a zero
  // byte), so that isEmpty and length always agree.
  return length() == 0;
}

void OdString::throwInvalidIndex() {
  odrxThrowOdError(eInvalidIndex);
}

namespace {

// Threads reading one shared narrow-only string may each build its UTF-16 form: the first one
// published under this lock stays, its length set before it shows (publishedWide); a later one
// is freed.
std::mutex g_wideBuildLock;

// Takes ownership of `wide`, which must hold `length` + 1 units. The capacity is set to the
// length, so the terminator stays outside it as in newBlock.
void publishWide(OdStringBlock* block, OdChar* wide, int length) {
  {
    const std::lock_guard<std::mutex> guard(g_wideBuildLock);
    if (!block->wide) {
      block->length = length;
      block->capacity = length;
      std::atomic_ref<OdChar*>(block->wide).store(wide, std::memory_order_release);
      return;
    }
  }
  odrxFreeMemory(wide);
}

} // namespace

void OdString::buildWideFromAnsi() const {
  OdStringBlock* block = m_pData;
  assert(block->narrow && "a block without wide text holds narrow text");
  const OdAnsiStringData* narrow = OdAnsiString::dataOf(block->narrow);
  // ASCII without escapes or zero bytes converts unit for unit in every code page.
  const char* chars = block->narrow;
  const int length = narrow->length;
  int plain = 0;
  // The cast keeps bytes from 0x80 up from passing as negative values where char is signed. For a
  // three-byte text ending in a backslash `plain` stops at 2, and the whole text goes to the
  // conversion below, not just the rest.
  while (plain < length && static_cast<unsigned char>(chars[plain]) < 0x80 &&
         chars[plain] != '\\' && chars[plain] != 0)
    ++plain;
  if (plain == length && length > 0) {
    auto* wide = static_cast<OdChar*>(
        odrxAllocateMemory((static_cast<std::size_t>(length) + 1) * sizeof(OdChar)));
    if (!wide)
      odrxThrowOdError(eOutOfMemory);
    for (int i = 0; i < length; ++i)
      wide[i] = static_cast<OdChar>(chars[i]);
    wide[length] = 0;
    publishWide(block, wide, length);
    return;
  }
  OdWideCharArray conversion;
  odrxNarrowToWide(static_cast<OdCodePageIndex>(narrow->codePage), block->narrow, narrow->length,
                   conversion);
  const OdWideCharArray& converted = conversion;
  // The converted length includes the terminator: three letters give 4 units here and a published
  // length of 3.
  const int units = checkedLength(static_cast<std::int64_t>(converted.length()));
  assert(units >= 1 && "the conversion appends a terminator");
  auto* wide =
      static_cast<OdChar*>(odrxAllocateMemory(static_cast<std::size_t>(units) * sizeof(OdChar)));
  if (!wide)
    odrxThrowOdError(eOutOfMemory);
  copyUnits(wide, converted.asArrayPtr(), units);
  wide[units - 1] = 0;
  publishWide(block, wide, units - 1);
}

// Takes ownership of `narrowChars` in either case: they become the block's narrow form or are
// released at once. The empty block must not get here, because what is cached in it would show in
// every empty string.
void OdString::cacheAnsi(char* narrowChars) const {
  assert(m_pData != &s_emptyBlock);
  // Threads reading one shared string may both convert: the first form published stays.
  char* expected = nullptr;
  if (!std::atomic_ref<char*>(m_pData->narrow)
           .compare_exchange_strong(expected, narrowChars, std::memory_order_acq_rel))
    OdAnsiString::releaseData(narrowChars);
}

// The returned characters belong to the block and go away with the next edit of the string, which
// drops the narrow form.
const char* OdString::ansiChars() const {
  if (isEmptyBlock())
    return "";
  if (!std::atomic_ref<char*>(m_pData->narrow).load(std::memory_order_acquire)) {
    if (length() == 0)
      return "";
    cacheAnsi(OdAnsiString::convertWide(m_pData->wide, m_pData->length, CP_CNT));
  }
  // Read back from the block, because another thread's conversion may have been kept instead of
  // the one made here.
  return m_pData->narrow;
}

int OdString::ansiLength() const {
  // Called for its effect of caching the narrow form; if none is there afterwards, the text is
  // empty.
  ansiChars();
  return m_pData->narrow ? OdAnsiString::dataOf(m_pData->narrow)->length : 0;
}

int OdString::compareWithAnsi(const char* text) const {
  const int result = std::strcmp(ansiChars(), text ? text : "");
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Orders by code unit value, without regard to language. A text that is the start of another is
// the smaller one: "ab" against "abc" compares the terminator with 'c' and gives -1.
int OdString::compare(const OdChar* text) const {
  const OdChar* left = wideChars();
  const OdChar* right = text ? text : g_emptyText;
  while (*left && *left == *right) {
    ++left;
    ++right;
  }
  return *left < *right ? -1 : *left > *right ? 1 : 0;
}

int OdString::compareIgnoringCase(const OdChar* text) const {
  const int result = odrxCompareNoCase(wideChars(), text ? text : g_emptyText);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Adds up each unit times its position counted from 1: "AB" gives 1 * 65 + 2 * 66 = 197. Because
// of the position, swapped letters change the sum.
double odrxStringChecksum(const OdString& text) {
  const OdChar* units = text.wideChars();
  const int length = text.length();
  double sum = 0.0;
  for (int i = 0; i < length; ++i) {
    // A 32-bit product that wraps around, as a signed value.
    const OdUInt32 product = static_cast<OdUInt32>(i + 1) * static_cast<OdUInt32>(units[i]);
    // Unit 0x8000 at position 65536 gives 2147483648, which is added as -2147483648. The sum
    // itself is a double and does not wrap.
    sum += static_cast<double>(static_cast<OdInt32>(product));
  }
  return sum;
}

// ---------------------------------------------------------------------------------------------
// Assignment

void OdString::makeLiteralPrivate() {
  // The literal's own block stays as it is: it is not counted.
  const OdStringBlock* literal = m_pData;
  // Leaving the literal's block before the swap hands the temporary the empty block to release
  // instead of the literal's.
  m_pData = &s_emptyBlock;
  OdString copy(literal->wide, literal->length);
  std::swap(m_pData, copy.m_pData);
}

// Re-points the literal's block without copying, so `text` must outlive it. Only for targets that
// have the literal count.
void OdString::assignLiteral(const OdChar* text) {
  OdStringBlock* block = m_pData;
  const OdChar* target = text ? text : g_emptyText;
  if (block->wide == target)
    return;
  // A cached narrow form belongs to the previous text.
  if (block->narrow) {
    OdAnsiString::releaseData(block->narrow);
    block->narrow = nullptr;
  }
  // The cast does not make the text writable: edits move a literal to a private block before they
  // write.
  block->wide = const_cast<OdChar*>(target);
  block->length = textLength(target);
}

void OdString::assignChars(const OdChar* text, int count) {
  if (!text || count <= 0) {
    if (loadCount() == OdStringBlock::kLiteralCount)
      m_pData = &s_emptyBlock;
    release();
    return;
  }
  // Literal targets take a private copy: re-pointing them at text of unknown lifetime would
  // leave them dangling once that text is freed.
  if (loadCount() == OdStringBlock::kLiteralCount)
    m_pData = &s_emptyBlock;
  OdStringBlock* block = m_pData;
  // The pinned count also passes the `<= 1` test, so a pinned string is filled in place and its
  // buffer address holds as long as the text fits. With capacity 10, 4 units reuse the buffer,
  // while 11 go into a new block that is not pinned.
  if (block != &s_emptyBlock && block->wide && loadCount() <= 1 && block->capacity >= count) {
    if (block->narrow) {
      OdAnsiString::releaseData(block->narrow);
      block->narrow = nullptr;
    }
    // The text may lie in this same buffer, which copyUnits allows.
    copyUnits(block->wide, text, count);
    block->length = count;
    block->wide[count] = 0;
    return;
  }
  // The new block is filled before the old one goes: the text may lie in it.
  OdString copy(text, count);
  std::swap(m_pData, copy.m_pData);
}

OdString& OdString::assignString(const OdString& source) {
  // Covers self-assignment and two strings that already share a block.
  if (m_pData == source.m_pData)
    return *this;
  const OdInt32 sourceCount = loadCountOf(source.m_pData);
  // An empty string takes a shared block without a block of its own to release.
  if (m_pData == &s_emptyBlock && sourceCount > 0) {
    incrementCount(source.m_pData);
    m_pData = source.m_pData;
    return *this;
  }
  if (sourceCount == OdStringBlock::kLiteralCount) {
    // A literal given a literal is only re-pointed at the same static text; any other target
    // copies the units.
    if (loadCount() == OdStringBlock::kLiteralCount)
      assignLiteral(source.m_pData->wide);
    else
      assignChars(source.m_pData->wide, source.m_pData->length);
    return *this;
  }
  // A literal target becomes an ordinary string; its own block is not released.
  if (loadCount() == OdStringBlock::kLiteralCount)
    m_pData = &s_emptyBlock;
  // The empty block has the pinned count too but no buffer to keep, so it does not count as a
  // pinned target.
  const bool pinnedTarget = loadCount() == OdStringBlock::kPinnedCount && !isEmptyBlock();
  // A pinned source is copied because its block has a single owner, who may still be writing to
  // it.
  if (pinnedTarget || sourceCount < 0) {
    // The pinned block keeps its wide buffer, so a narrow-only source gives its wide text.
    const OdChar* text = source.wideChars();
    // The length is read after wideChars, because a source with narrow text only has length 0
    // until its wide form is built.
    assignChars(text, source.m_pData->length);
    return *this;
  }
  // Counted before the old block goes, since replaceBlock takes this reference over.
  incrementCount(source.m_pData);
  replaceBlock(source.m_pData);
  return *this;
}

OdString& OdString::operator=(const OdChar* text) {
  assignChars(text, textLength(text));
  return *this;
}

OdString& OdString::operator=(OdChar ch) {
  if (loadCount() == OdStringBlock::kLiteralCount)
    m_pData = &s_emptyBlock;
  assignChars(&ch, 1);
  return *this;
}

// The temporary holds narrow text only. An ordinary target then shares its block, so the wide form
// is built at the first read that needs it.
OdString& OdString::operator=(const char* text) {
  return *this = OdString(text, CP_CNT);
}

OdString& OdString::operator=(const OdAnsiString& text) {
  return *this = OdString(text);
}

OdString& OdString::makeEmpty() {
  // Narrow text has to be ruled out as well, because a block without wide text also has length 0.
  // A string that is already empty keeps its block and so its capacity.
  if (m_pData->length == 0 && !m_pData->narrow)
    return *this;
  if (loadCount() == OdStringBlock::kLiteralCount)
    assignLiteral(nullptr);
  else
    release();
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Concatenation

OdString OdString::joinInto(const OdChar* first, int firstLength, const OdChar* second,
                            int secondLength) {
  // Added in 64 bits, so that two lengths of 1500000000 fail as too large instead of wrapping to a
  // negative total.
  const int total = checkedLength(static_cast<std::int64_t>(firstLength) +
                                  static_cast<std::int64_t>(secondLength));
  if (total == 0)
    return OdString();
  // The capacity is exactly the total, so a later append to the result needs a new block.
  OdStringBlock* block = allocateBlock(total);
  copyUnits(block->wide, first, firstLength);
  copyUnits(block->wide + firstLength, second, secondLength);
  block->length = total;
  block->wide[total] = 0;
  return OdString(block);
}

void OdString::appendChars(const OdChar* text, int count) {
  if (!text || count <= 0)
    return;
  if (loadCount() == OdStringBlock::kLiteralCount)
    makeLiteralPrivate();
  // The wide text must exist before the length is read, otherwise the new units would replace the
  // narrow text instead of following it.
  if (!m_pData->wide)
    buildWideFromAnsi();
  OdStringBlock* block = m_pData;
  const std::int64_t total = static_cast<std::int64_t>(block->length) + count;
  // With length 3 and capacity 8, appending 4 units gives 7 and stays in place; appending 6 gives
  // 9 and needs a new block.
  if (block != &s_emptyBlock && loadCount() <= 1 && total <= block->capacity) {
    if (block->narrow) {
      OdAnsiString::releaseData(block->narrow);
      block->narrow = nullptr;
    }
    copyUnits(block->wide + block->length, text, count);
    block->length = static_cast<int>(total);
    block->wide[block->length] = 0;
    return;
  }
  // `text` may lie in the old block, which stays alive until `joined` is destroyed after the swap.
  OdString joined = joinInto(block->wide, block->length, text, count);
  std::swap(m_pData, joined.m_pData);
}

OdString& OdString::operator+=(const OdChar* text) {
  appendChars(text, textLength(text));
  return *this;
}

OdString& OdString::operator+=(const OdString& text) {
  const OdChar* units = text.wideChars();
  appendChars(units, text.m_pData->length);
  return *this;
}

OdString& OdString::operator+=(OdChar ch) {
  // A zero unit is ignored, so it does not lengthen the text.
  if (ch)
    appendChars(&ch, 1);
  return *this;
}

OdString& OdString::operator+=(const char* text) {
  const OdString wide(text, CP_CNT);
  return *this += wide;
}

OdString operator+(const OdString& left, const OdString& right) {
  const OdChar* leftUnits = left.wideChars();
  const OdChar* rightUnits = right.wideChars();
  return OdString::joinInto(leftUnits, left.length(), rightUnits, right.length());
}

OdString operator+(const OdString& left, const OdChar* right) {
  const OdChar* leftUnits = left.wideChars();
  return OdString::joinInto(leftUnits, left.length(), right, textLength(right));
}

OdString operator+(const OdChar* left, const OdString& right) {
  const OdChar* rightUnits = right.wideChars();
  return OdString::joinInto(left, textLength(left), rightUnits, right.length());
}

// Unlike +=, this joins a zero unit too and counts it in the length.
OdString operator+(const OdString& left, OdChar right) {
  const OdChar* leftUnits = left.wideChars();
  return OdString::joinInto(leftUnits, left.length(), &right, 1);
}

OdString operator+(OdChar left, const OdString& right) {
  const OdChar* rightUnits = right.wideChars();
  return OdString::joinInto(&left, 1, rightUnits, right.length());
}

// ---------------------------------------------------------------------------------------------
// Editing

void OdString::makeWritable() {
  // Leaves either a block of this string's own with wide text and no narrow form, or the shared
  // empty block. Callers must fetch m_pData again afterwards and must not write to the empty
  // block.
  if (loadCount() == OdStringBlock::kLiteralCount)
    makeLiteralPrivate();
  // Has to come before the narrow form is released below, because that can be the only copy of the
  // text.
  if (!m_pData->wide)
    buildWideFromAnsi();
  if (loadCount() >= 2) {
    OdString copy(m_pData->wide, m_pData->length);
    std::swap(m_pData, copy.m_pData);
  }
  // Other sharers keep their narrow form; this string's own one is about to go stale.
  if (m_pData->narrow) {
    OdAnsiString::releaseData(m_pData->narrow);
    m_pData->narrow = nullptr;
  }
}

int OdString::setCharAt(int index, OdChar ch) {
  makeWritable();
  // Refusing an index equal to the length protects the terminator. For empty text it refuses every
  // index, so the shared empty text is not written.
  if (index < 0 || index >= m_pData->length)
    throwInvalidIndex();
  m_pData->wide[index] = ch;
  return index;
}

int OdString::insertChar(int index, OdChar ch) {
  return insertUnits(index, &ch, 1);
}

int OdString::insertText(int index, const OdChar* text) {
  const int count = textLength(text);
  if (count == 0)
    return length();
  if (pointsInto(text)) {
    // insertUnits may shift or free the buffer that holds `text`, so the units are taken out
    // first.
    const OdString copy(text, count);
    return insertUnits(index, copy.m_pData->wide, count);
  }
  return insertUnits(index, text, count);
}

int OdString::insertUnits(int index, const OdChar* units, int count) {
  makeWritable();
  OdStringBlock* block = m_pData;
  const int oldLength = block->length;
  // An index outside the text moves to the nearer end: for length 4, -5 inserts at the start and 9
  // appends.
  index = std::clamp(index, 0, oldLength);
  const int newLength = checkedLength(static_cast<std::int64_t>(oldLength) + count);
  if (block->capacity < newLength) {
    OdStringBlock* grown = allocateBlock(newLength);
    // Start, inserted units and tail are copied in turn: "cd" put into "abef" at 2 copies 2, 2 and
    // 2 units for a new length of 6. The old block is let go only after that.
    copyUnits(grown->wide, block->wide, index);
    copyUnits(grown->wide + index, units, count);
    copyUnits(grown->wide + index + count, block->wide + index, oldLength - index);
    grown->length = newLength;
    grown->wide[newLength] = 0;
    replaceBlock(grown);
    return newLength;
  }
  // The tail has to move before the units are written, or they would overwrite it. For "cd" into
  // "abef" at 2, "ef" and the terminator move from index 2 to 4.
  copyUnits(block->wide + index + count, block->wide + index, oldLength - index + 1);
  copyUnits(block->wide + index, units, count);
  block->length = newLength;
  return newLength;
}

int OdString::removeRange(int index, int count) {
  if (index < 0)
    index = 0;
  const int oldLength = length();
  // Returns before makeWritable, so a call that removes nothing leaves the block shared and its
  // narrow form cached.
  if (count <= 0 || index >= oldLength)
    return oldLength;
  // With length 5 and index 3, a count of 10 becomes 2. Subtracting instead of adding index and
  // count cannot overflow.
  count = std::min(count, oldLength - index);
  makeWritable();
  OdStringBlock* block = m_pData;
  copyUnits(block->wide + index, block->wide + index + count, oldLength - index - count + 1);
  block->length = oldLength - count;
  return block->length;
}

int OdString::removeChar(OdChar ch) {
  makeWritable();
  OdStringBlock* block = m_pData;
  int kept = 0;
  // Compacts in place: `kept` does not pass `i`, so no unit is overwritten before it is read.
  // Removing 'a' from "banana" keeps "bnn" and returns 3.
  for (int i = 0; i < block->length; ++i) {
    if (block->wide[i] != ch)
      block->wide[kept++] = block->wide[i];
  }
  const int removed = block->length - kept;
  if (removed > 0) {
    block->length = kept;
    block->wide[kept] = 0;
  }
  return removed;
}

int OdString::replaceChar(OdChar oldChar, OdChar newChar) {
  if (oldChar == newChar || length() == 0)
    return 0;
  makeWritable();
  OdStringBlock* block = m_pData;
  int replaced = 0;
  for (int i = 0; i < block->length; ++i) {
    if (block->wide[i] == oldChar) {
      block->wide[i] = newChar;
      ++replaced;
    }
  }
  return replaced;
}

int OdString::replaceSubstring(const OdChar* oldText, const OdChar* newText) {
  const int oldLength = textLength(oldText);
  if (oldLength == 0)
    return 0;
  const int newLength = textLength(newText);

  // The old text holds no zero code unit, so no match spans one: one pass over the whole length
  // finds what a search segment by segment would.
  int matches = 0;
  {
    const OdChar* units = wideChars();
    const int textLen = m_pData->length;
    // Counts matches that do not overlap, from left to right: "aa" occurs twice in "aaaa" and once
    // in "aaa". The count sizes the result, and a text without a match is left as it is.
    for (int i = 0; i + oldLength <= textLen;) {
      if (matchesAt(units + i, oldText, oldLength)) {
        ++matches;
        i += oldLength;
      } else {
        ++i;
      }
    }
  }
  if (matches == 0)
    return 0;

  // The texts may lie in this string's own buffer, which is about to change.
  OdString oldCopy, newCopy;
  if (pointsInto(oldText)) {
    oldCopy = OdString(oldText, oldLength);
    oldText = oldCopy.m_pData->wide;
  }
  if (pointsInto(newText)) {
    newCopy = OdString(newText, newLength);
    newText = newCopy.m_pData->wide;
  }

  // Must follow the copies above, since it can free the buffer the arguments point into.
  makeWritable();
  const int sourceLength = m_pData->length;
  // The difference may be negative: 10 units with 2 matches of 3 units, each replaced by 1 unit,
  // give 10 + 2 * (1 - 3) = 6. A null new text has length 0 and deletes the matches.
  const int resultLength = checkedLength(static_cast<std::int64_t>(sourceLength) +
                                         static_cast<std::int64_t>(matches) *
                                             (static_cast<std::int64_t>(newLength) - oldLength));

  // Writing left to right over the source is safe while the text does not grow; otherwise the
  // result goes into a new block or the source is read from a copy.
  OdString source;
  OdChar* target = m_pData->wide;
  const OdChar* units = m_pData->wide;
  OdStringBlock* grown = nullptr;
  if (m_pData->capacity < resultLength) {
    grown = allocateBlock(resultLength);
    target = grown->wide;
  } else if (newLength > oldLength) {
    // In place, longer replacements would overtake the reading position: turning each 'a' of "aab"
    // into "xx" would overwrite the second 'a' before it is read.
    source = OdString(units, sourceLength);
    units = source.m_pData->wide;
  }

  int written = 0;
  // Has to find the same matches as the counting pass, because the target was sized from that
  // count.
  for (int i = 0; i < sourceLength;) {
    if (i + oldLength <= sourceLength && matchesAt(units + i, oldText, oldLength)) {
      copyUnits(target + written, newText, newLength);
      written += newLength;
      i += oldLength;
    } else {
      target[written++] = units[i++];
    }
  }
  assert(written == resultLength);
  target[resultLength] = 0;
  if (grown) {
    grown->length = resultLength;
    // Only now may the old block go, since `units` points into it during the pass.
    replaceBlock(grown);
  } else if (m_pData != &s_emptyBlock) {
    m_pData->length = resultLength;
  }
  return matches;
}

// Case mapping covers the zero-terminated text, as the system call it stands for does.
OdString& OdString::convertToUpper() {
  makeWritable();
  // Each unit is replaced by one unit, so the length stands. For empty text the loop ends at once
  // and the shared text is not written.
  for (OdChar* unit = m_pData->wide; *unit; ++unit)
    *unit = odrxToUpper(*unit);
  return *this;
}

OdString& OdString::convertToLower() {
  makeWritable();
  for (OdChar* unit = m_pData->wide; *unit; ++unit)
    *unit = odrxToLower(*unit);
  return *this;
}

// Only the unit U+0020 is trimmed; tabs and other blanks stay.
OdString& OdString::trimTrailingSpaces() {
  return trimTrailingChar(u' ');
}

OdString& OdString::trimLeadingSpaces() {
  return trimLeadingChar(u' ');
}

OdString& OdString::trimTrailingChar(OdChar ch) {
  makeWritable();
  trimEnd(m_pData, [ch](OdChar unit) { return unit == ch; });
  return *this;
}

OdString& OdString::trimLeadingChar(OdChar ch) {
  makeWritable();
  trimStart(m_pData, [ch](OdChar unit) { return unit == ch; });
  return *this;
}

// The set is copied first: it may lie in this string's own buffer.
OdString& OdString::trimTrailingSet(const OdChar* set) {
  if (!set || !*set)
    return *this;
  const OdString setCopy(set);
  makeWritable();
  trimEnd(m_pData, [&setCopy](OdChar unit) { return isInSet(setCopy.m_pData->wide, unit); });
  return *this;
}

OdString& OdString::trimLeadingSet(const OdChar* set) {
  if (!set || !*set)
    return *this;
  const OdString setCopy(set);
  makeWritable();
  trimStart(m_pData, [&setCopy](OdChar unit) { return isInSet(setCopy.m_pData->wide, unit); });
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Searching

int OdString::findChar(OdChar ch) const {
  // Calling length first also builds the wide text that is read below. Empty text gives -1 even
  // for a zero `ch`.
  if (length() == 0)
    return -1;
  return scanForChar(m_pData->wide, 0, ch);
}

int OdString::findChar(OdChar ch, int start) const {
  if (start < 0)
    start = 0;
  // A start at the terminator is already too far: in "abc" a zero unit is found at 3 from start 0,
  // but not from start 3.
  if (start >= length())
    return -1;
  return scanForChar(m_pData->wide, start, ch);
}

int OdString::findLastChar(OdChar ch) const {
  const int textLen = length();
  if (textLen == 0)
    return -1;
  // From the terminator down, so that the zero code unit finds it.
  for (int i = textLen; i >= 0; --i) {
    if (m_pData->wide[i] == ch)
      return i;
  }
  return -1;
}

int OdString::findSubstring(const OdChar* text) const {
  return findSubstring(text, 0);
}

int OdString::findSubstring(const OdChar* text, int start) const {
  if (start < 0)
    start = 0;
  // A start equal to the length is allowed, so that empty search text is found there.
  if (start > length())
    return -1;
  const int patternLength = textLength(text);
  if (patternLength == 0)
    return start;
  const OdChar* units = m_pData->wide;
  // Ends at the first zero unit, even when the stored length goes further.
  for (int i = start; units[i]; ++i) {
    int matched = 0;
    // The search text holds no zero unit, so the terminator of `units` stops the comparison and
    // nothing past it is read. "ab" in "aab" fails at 0 after one unit and matches at 1.
    while (matched < patternLength && units[i + matched] == text[matched])
      ++matched;
    if (matched == patternLength)
      return i;
  }
  return -1;
}

int OdString::findAnyOf(const OdChar* set) const {
  const OdChar* units = wideChars();
  if (!set)
    return -1;
  for (int i = 0; units[i]; ++i) {
    if (isInSet(set, units[i]))
      return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Substrings

OdString OdString::copyRangeInto(int start, int count) const {
  // The callers have limited the range to the text and built the wide form, so neither is checked
  // again.
  if (count <= 0)
    return OdString();
  return OdString(m_pData->wide + start, count);
}

OdString OdString::midPart(int start, int count) const {
  const int textLen = length();
  start = std::max(start, 0);
  count = std::max(count, 0);
  if (start > textLen)
    return OdString();
  // For length 5 and start 3, a count of 10 becomes 2. A start equal to the length leaves 0 units
  // and gives an empty string.
  count = std::min(count, textLen - start);
  if (start == 0 && count == textLen)
    return *this;
  return copyRangeInto(start, count);
}

OdString OdString::midPart(int start) const {
  start = std::max(start, 0);
  // A start beyond the text makes the count negative, which the other overload turns into an empty
  // result.
  return midPart(start, length() - start);
}

OdString OdString::leftPart(int count) const {
  const int textLen = length();
  count = std::max(count, 0);
  if (count >= textLen)
    return *this;
  return copyRangeInto(0, count);
}

OdString OdString::rightPart(int count) const {
  const int textLen = length();
  count = std::max(count, 0);
  if (count >= textLen)
    return *this;
  // For "abcde" and a count of 2, the copy starts at index 3.
  return copyRangeInto(textLen - count, count);
}

OdString OdString::prefixBeforeAnyOf(const OdChar* set) const {
  const OdChar* units = wideChars();
  int prefix = 0;
  // A null set stops at nothing, so the prefix runs to the first zero unit.
  while (units[prefix] && !(set && isInSet(set, units[prefix])))
    ++prefix;
  return leftPart(prefix);
}

// ---------------------------------------------------------------------------------------------
// Direct buffer access

OdChar* OdString::writableBuffer(int minCapacity) {
  minCapacity = std::max(minCapacity, 0);
  if (loadCount() == OdStringBlock::kLiteralCount)
    makeLiteralPrivate();
  if (!m_pData->wide)
    buildWideFromAnsi();
  OdStringBlock* block = m_pData;
  // The buffer moves when others share it or it is too small. Otherwise its address stays the
  // same, which pinBuffer's callers depend on.
  if (loadCount() >= 2 || block->capacity < minCapacity) {
    const int capacity = std::max(minCapacity, block->length);
    // Only a shared block of length 0 with no room asked for comes here. The string then takes the
    // empty block, whose text the caller must not write.
    if (capacity == 0) {
      release();
    } else {
      OdStringBlock* moved = allocateBlock(capacity);
      copyUnits(moved->wide, block->wide, block->length);
      moved->length = block->length;
      moved->wide[moved->length] = 0;
      replaceBlock(moved);
    }
  }
  // The caller may write anything through the returned pointer, so a cached narrow form could no
  // longer be relied on.
  if (m_pData->narrow) {
    OdAnsiString::releaseData(m_pData->narrow);
    m_pData->narrow = nullptr;
  }
  return m_pData->wide;
}

OdChar* OdString::writableBufferSetLength(int newLength) {
  if (newLength < 0)
    throwInvalidIndex();
  OdChar* buffer = writableBuffer(newLength);
  if (!isEmptyBlock()) {
    // When the text grows, the units between the old and the new length have no defined content
    // until the caller fills them.
    m_pData->length = newLength;
    buffer[newLength] = 0;
  }
  return buffer;
}

int OdString::setLengthAfterWrite(int newLength) {
  makeWritable();
  OdStringBlock* block = m_pData;
  // -1 asks for the length to be measured up to the first zero unit, but not beyond the capacity:
  // "abc" written into a buffer of capacity 8 gives 3.
  if (newLength == -1) {
    newLength = 0;
    while (newLength < block->capacity && block->wide[newLength])
      ++newLength;
  }
  // Beyond the capacity the terminator would land outside the buffer.
  if (newLength < 0 || newLength > block->capacity)
    throwInvalidIndex();
  if (block != &s_emptyBlock) {
    block->length = newLength;
    block->wide[newLength] = 0;
  }
  return newLength;
}

OdChar* OdString::pinBuffer() {
  // Makes this string the block's only owner before the mark replaces the count; references held
  // by others would otherwise be lost.
  OdChar* buffer = writableBuffer(0);
  if (!isEmptyBlock())
    storeCount(m_pData, OdStringBlock::kPinnedCount);
  return buffer;
}

void OdString::unpinBuffer() {
  // The empty block is left out because a count of 1 would make it look like an ordinary block to
  // be shared and counted.
  if (!isEmptyBlock() && loadCount() == OdStringBlock::kPinnedCount)
    storeCount(m_pData, 1);
}

// ---------------------------------------------------------------------------------------------
// Formatting

int OdString::clampEstimate(std::size_t estimate) {
  // Limits the value before the cast, which could otherwise turn a large estimate negative.
  return estimate > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(estimate);
}

OdString& OdString::formatArgs(const OdChar* fmt, const OdFormatArg* args, std::size_t count) {
  // Estimate and format before the buffer changes: an argument may be this string's text.
  const std::size_t estimate = odFormatEstimate(fmt, args, count);
  std::u16string formatted;
  odFormatWide(formatted, fmt, args, count);
  // The length ends at the first zero code unit of the result, as for any zero-terminated text.
  const std::size_t terminator = formatted.find(u'\0');
  const std::size_t produced = terminator == std::u16string::npos ? formatted.size() : terminator;
  // An estimate of 20 with 12 units produced reserves 21. The added 1 keeps the reserve above 0,
  // so the writes below do not reach the shared empty block.
  const int reserve = checkedLength(static_cast<std::int64_t>(std::max(estimate + 1, produced)));
  OdChar* buffer = writableBuffer(reserve);
  copyUnits(buffer, formatted.data(), static_cast<int>(produced));
  m_pData->length = static_cast<int>(produced);
  buffer[produced] = 0;
  return *this;
}

/*
 * Checks the copy-on-write array under two element policies, raw memory with ints and constructed
 * objects with Tracked, and the page list of the linked array. Checks written as templates run
 * once per policy through FOR_BOTH_POLICIES; make builds their input by appends, and values reads
 * a result back without unsharing it. Whether two arrays share is seen by comparing asArrayPtr on
 * const views, because non-const access may give the array a block of its own. Tracked counts in
 * static members, so a TrackedScope has to open before the first tracked element and close after
 * the last.
 */
#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdLinkedArray.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

// An element that counts its live instances, records the values it is destroyed with and can
// fail a chosen copy construction.
struct Tracked {
  static inline int live = 0;
  static inline int copies = 0;
  // Counts down on each copy: 2 lets two copies pass and makes the third throw. It then stays at
  // 0, so further copies throw as well until a test sets it back to -1.
  static inline int copiesBeforeThrow = -1; // -1: never throw
  // Borrowed from the running test, which keeps the vector alive while elements can still be
  // destroyed; null turns the recording off.
  static inline std::vector<int>* destroyed = nullptr;

  int value = 0;

  Tracked() { ++live; }
  Tracked(int v) : value(v) { ++live; }
  // The throw comes before the counters change: an object whose constructor throws gets no
  // destructor call, so counting it first would leave live one too high.
  Tracked(const Tracked& other) : value(other.value) {
    if (copiesBeforeThrow == 0)
      throw 42;
    if (copiesBeforeThrow > 0)
      --copiesBeforeThrow;
    ++copies;
    ++live;
  }
  // Assignment touches no counter, since the number of elements stays the same; copies therefore
  // counts copy constructions only.
  Tracked& operator=(const Tracked& other) = default;
  ~Tracked() {
    --live;
    if (destroyed)
      destroyed->push_back(value);
  }
  bool operator==(const Tracked& other) const { return value == other.value; }
};

// Resets the counters and checks that every element made in its scope was destroyed once.
struct TrackedScope {
  TrackedScope() {
    Tracked::live = 0;
    Tracked::copies = 0;
    Tracked::copiesBeforeThrow = -1;
    Tracked::destroyed = nullptr;
  }
  // Runs after the arrays declared later in the same block are gone, so a live count other than 0
  // means a missed or doubled destruction. The pointer is cleared because the vector it names,
  // declared after the scope, no longer exists by now.
  ~TrackedScope() {
    EXPECT_EQ(Tracked::live, 0);
    Tracked::copiesBeforeThrow = -1;
    Tracked::destroyed = nullptr;
  }
};

using IntArray = OdArray<int, OdMemoryAllocator<int>>;
using TrackedArray = OdArray<Tracked>;

// With its overload for Tracked, lets the templated checks compare elements of either policy as
// plain ints.
int valueOf(int v) {
  return v;
}
int valueOf(const Tracked& t) {
  return t.value;
}

// Appends one value at a time, so the capacity follows the growth rule and not the number of
// values: two values end in 3 slots, four values in 9. Several checks assert these capacities
// before they rely on them.
template <class Arr>
Arr make(std::initializer_list<int> values) {
  Arr array;
  for (int v : values)
    array.append(typename Arr::value_type(v));
  return array;
}

// Reads through constAt, which leaves a shared buffer shared, so it can be called between two
// comparisons of buffer pointers.
template <class Arr>
std::vector<int> values(const Arr& array) {
  std::vector<int> result;
  for (typename Arr::size_type i = 0; i < array.length(); ++i)
    result.push_back(valueOf(array.constAt(i)));
  return result;
}

// The buffer is static and other arrays may hold it too, so tests compare this count with an
// earlier reading and not with a fixed number.
OdInt32 emptyBufferCount() {
  return OdArrayBuffer::s_emptyBuffer.m_nRefCounter.load();
}

// Expects a plain OdError with the code, not the OdError_InvalidIndex type.
void expectPlainError(const std::function<void()>& action, OdResult code) {
  // The handler for OdError_InvalidIndex has to stand first: handlers are tried in order, and the
  // one for the general error would take the special type as well and accept it on its code alone.
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const OdError_InvalidIndex&) {
    ADD_FAILURE() << "OdError_InvalidIndex where a plain OdError is due";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), code);
  }
}

// A plain OdError is not caught here; it leaves the helper and fails the test as an unexpected
// exception.
void expectInvalidIndex(const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const OdError_InvalidIndex& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

// Runs a check for the memory policy over ints and the objects policy over tracked elements.
#define FOR_BOTH_POLICIES(check)                                                                   \
  do {                                                                                             \
    {                                                                                              \
      SCOPED_TRACE("memory policy");                                                               \
      check<IntArray>();                                                                           \
    }                                                                                              \
    {                                                                                              \
      SCOPED_TRACE("objects policy");                                                              \
      TrackedScope scope;                                                                          \
      check<TrackedArray>();                                                                       \
    }                                                                                              \
  } while (false)

TEST(Array, EmptyArraysShareTheStaticBuffer) {
  EXPECT_EQ(OdArrayBuffer::s_emptyBuffer.m_nGrowBy, -200);
  EXPECT_EQ(OdArrayBuffer::s_emptyBuffer.m_nAllocated, 0u);
  EXPECT_EQ(OdArrayBuffer::s_emptyBuffer.m_nLength, 0u);
  EXPECT_GE(emptyBufferCount(), 2);

  const OdInt32 before = emptyBufferCount();
  {
    IntArray a;
    TrackedArray b;
    IntArray c(a);
    // Default construction and copying an empty array each add one holder, and both element
    // policies count on the same buffer, hence three more than before.
    EXPECT_EQ(emptyBufferCount(), before + 3);
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(a.physicalLength(), 0u);
    EXPECT_EQ(a.growLength(), -200);
    // Reading and iterating an empty array touches nothing.
    EXPECT_EQ(a.begin(), nullptr);
    EXPECT_EQ(a.end(), nullptr);
    EXPECT_EQ(static_cast<const IntArray&>(a).asArrayPtr(), nullptr);
    EXPECT_EQ(emptyBufferCount(), before + 3);
  }
  EXPECT_EQ(emptyBufferCount(), before);
}

// The rows sit on both sides of each growth. From empty the capacities run 1, 3, 9, 27: the first
// append asks for 1 while 200% of nothing is 0, then 1 + 2 = 3, 3 + 6 = 9 and 9 + 18 = 27.
template <class Arr>
void checkGrowthFromEmpty() {
  struct Row {
    int appends;
    OdUInt32 capacity;
  };
  // Default grow-by -200: three times the length, at least the size asked for.
  const Row rows[] = {{1, 1}, {2, 3}, {3, 3}, {4, 9}, {9, 9}, {10, 27}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.appends);
    Arr array;
    for (int i = 0; i < row.appends; ++i)
      array.append(typename Arr::value_type(i));
    EXPECT_EQ(array.length(), OdUInt32(row.appends));
    EXPECT_EQ(array.physicalLength(), row.capacity);
    EXPECT_EQ(valueOf(array.last()), row.appends - 1);
  }
}

TEST(Array, GrowsFromEmptyToThreeTimesTheLength) {
  FOR_BOTH_POLICIES(checkGrowthFromEmpty);
}

TEST(Array, CapacityRuleOfTheGrowBy) {
  struct Row {
    const char* name;
    OdUInt32 capacity;
    int growBy;
    OdUInt32 length; // grown to, one append at a time
    int growLength;
    OdUInt32 expectedCapacity;
  };
  // Traced: with grow-by 8 the 11th element rounds 11 up to 16; with 5 the first append gives 5
  // slots and the sixth 10; at -100 a full buffer of 4 becomes 4 + 4 = 8; at -50 an empty one
  // would gain nothing, so the 1 slot asked for wins.
  const Row rows[] = {
      {"grow-by 0 becomes 8", 10, 0, 11, 8, 16},
      {"positive grow-by rounds up", 0, 5, 7, 5, 10},
      {"exact fit needs no growth", 10, 5, 10, 5, 10},
      {"negative grow-by is a percentage of the length", 4, -100, 5, -100, 8},
      {"capacity zero, percentage of length zero", 0, -50, 1, -50, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The constructor reserves the slots without adding elements, so the appends below start at
    // length 0 and the first growth comes only after row.capacity of them.
    IntArray array(row.capacity, row.growBy);
    EXPECT_EQ(array.physicalLength(), row.capacity);
    EXPECT_EQ(array.growLength(), row.growLength);
    EXPECT_EQ(array.length(), 0u);
    for (OdUInt32 i = 0; i < row.length; ++i)
      array.append(int(i));
    EXPECT_EQ(array.physicalLength(), row.expectedCapacity);
  }
  // The base of a percentage is the length, not the capacity: a buffer of 100 slots holding 2
  // grows by 200% of 2 when asked for 101.
  IntArray array(100, -200);
  array.resize(2);
  array.resize(101);
  EXPECT_EQ(array.physicalLength(), 101u);
  // The length is now 101 and the buffer is full, so the percentage applies to 101: 101 + 202 =
  // 303.
  array.resize(102);
  EXPECT_EQ(array.physicalLength(), 303u);
}

TEST(Array, CapacityRuleComputesBeyond32BitProducts) {
  // 200% of 30 million overflows 32-bit arithmetic; the rule stays exact and caps at the count
  // range.
  EXPECT_EQ(OdArrayBuffer::grownCapacity(-200, 30000000u, 30000001u), 90000000u);
  // Three times 0x80000000 is beyond 32 bits, so the result stops at the largest count. The next
  // line reaches the same cap by rounding, as the next multiple of 8 would be 2^32.
  EXPECT_EQ(OdArrayBuffer::grownCapacity(-200, 0x80000000u, 0x80000001u), 0xFFFFFFFFu);
  EXPECT_EQ(OdArrayBuffer::grownCapacity(8, 0, 0xFFFFFFFFu), 0xFFFFFFFFu);
  // Called directly, a grow-by of 0 gives just the size asked for; it is an array constructed with
  // 0 that turns it into 8.
  EXPECT_EQ(OdArrayBuffer::grownCapacity(0, 5, 6), 6u);
}

template <class Arr>
void checkCopyOnWrite() {
  Arr source = make<Arr>({1, 2});
  ASSERT_EQ(source.physicalLength(), 3u);
  Arr copy(source);
  // Overloads are chosen by the constness of the object: the reads below go through this view
  // because the same calls on copy itself would unshare it.
  const Arr& constCopy = copy;
  EXPECT_EQ(constCopy.asArrayPtr(), static_cast<const Arr&>(source).asArrayPtr());
  // Reading never copies.
  EXPECT_EQ(valueOf(constCopy[1]), 2);
  EXPECT_EQ(valueOf(constCopy.last()), 2);
  EXPECT_EQ(constCopy.asArrayPtr(), static_cast<const Arr&>(source).asArrayPtr());

  // The non-const at has to unshare before it returns a reference, as it cannot know whether the
  // caller will write through it.
  copy.at(0) = typename Arr::value_type(7);
  EXPECT_EQ(values(source), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(copy), (std::vector<int>{7, 2}));
  // The copy asks for the old capacity: 2 + 200% of 2.
  EXPECT_EQ(copy.physicalLength(), 6u);
  EXPECT_EQ(source.physicalLength(), 3u);

  // Every writer unshares: last, begin, operator[].
  Arr second(source);
  second.last() = typename Arr::value_type(9);
  Arr third(source);
  *third.begin() = typename Arr::value_type(8);
  Arr fourth = source;
  fourth[1] = typename Arr::value_type(5);
  EXPECT_EQ(values(source), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(second), (std::vector<int>{1, 9}));
  EXPECT_EQ(values(third), (std::vector<int>{8, 2}));
  EXPECT_EQ(values(fourth), (std::vector<int>{1, 5}));

  // Assignment shares; self-assignment is harmless.
  Arr assigned;
  assigned = source;
  assigned = assigned;
  EXPECT_EQ(static_cast<const Arr&>(assigned).asArrayPtr(),
            static_cast<const Arr&>(source).asArrayPtr());
}

TEST(Array, CopiesShareUntilOneWrites) {
  FOR_BOTH_POLICIES(checkCopyOnWrite);
}

TEST(Array, BadIndexesRaiseTheirErrors) {
  IntArray array = make<IntArray>({10, 20, 30});
  // The second holder makes an early unshare visible: if a failing call copied the buffer before
  // checking its arguments, the pointer comparison at the end of the test would differ.
  IntArray sharer(array);
  const IntArray& constArray = array;
  const IntArray empty;
  IntArray writableEmpty;

  expectInvalidIndex([&] { (void)array.at(3); });
  expectInvalidIndex([&] { (void)constArray.constAt(3); });
  expectInvalidIndex([&] { (void)constArray[7]; });
  expectInvalidIndex([&] { (void)empty.last(); });
  expectInvalidIndex([&] { (void)writableEmpty.last(); });
  expectInvalidIndex([&] { array.removeAt(3); });
  // The 99 shows whether a failing search writes to its output. A start equal to the length is
  // already out of range for an array that has elements, though an empty array accepts any start.
  OdUInt32 found = 99;
  expectInvalidIndex([&] { constArray.find(10, found, 3); });

  // Errors differ by kind of call: access and removal by a single index raise
  // OdError_InvalidIndex, while insertAt, removeSubArray, erase and insertCopies raise a plain
  // OdError with the same code, and insertRange reports eInvalidInput.
  expectPlainError([&] { array.insertAt(4, 1); }, eInvalidIndex);
  expectPlainError([&] { array.removeSubArray(3, 3); }, eInvalidIndex);
  expectPlainError([&] { array.removeSubArray(2, 1); }, eInvalidIndex);
  // A last index at or beyond the length would run past the elements.
  expectPlainError([&] { array.removeSubArray(1, 3); }, eInvalidIndex);
  // The largest index guards against wrap-around: in 32 bits last + 1 would be 0, which a
  // comparison with the length would let through.
  expectPlainError([&] { array.removeSubArray(0, 0xFFFFFFFFu); }, eInvalidIndex);
  // Positions are taken from constArray because begin on the writable array would unshare the
  // buffer and spoil the final comparison.
  expectPlainError([&] { array.erase(constArray.begin() + 2, constArray.begin() + 1); },
                   eInvalidIndex);
  expectPlainError([&] { array.erase(constArray.begin() + 2, constArray.begin() + 4); },
                   eInvalidIndex);
  // A position outside the array would write outside the buffer.
  expectPlainError([&] { array.insertCopies(constArray.begin() + 4, 2, 5); }, eInvalidIndex);
  expectPlainError([&] { array.insertCopies(constArray.begin() - 1, 2, 5); }, eInvalidIndex);

  const int outside[] = {1, 2};
  expectPlainError([&] { array.insertRange(constArray.begin() + 4, outside, outside + 2); },
                   eInvalidInput);
  expectPlainError([&] { array.insertRange(constArray.begin(), outside + 2, outside); },
                   eInvalidInput);
  // A range that starts among the elements may not run past them.
  expectPlainError(
      [&] { array.insertRange(constArray.begin(), constArray.begin() + 1, constArray.end() + 1); },
      eInvalidInput);

  // Nothing changed, and a failed write left the buffer shared.
  EXPECT_EQ(values(array), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(constArray.asArrayPtr(), static_cast<const IntArray&>(sharer).asArrayPtr());
  EXPECT_EQ(found, 99u);
}

TEST(Array, Find) {
  const IntArray array = make<IntArray>({4, 5, 4, 6});
  OdUInt32 index = 99;
  EXPECT_TRUE(array.find(4, index));
  EXPECT_EQ(index, 0u);
  // The start index is inclusive: from 1 the search passes over the 4 at index 0 and finds the one
  // at index 2. The next search misses, as the only 5 lies before its start, and leaves index at
  // 2.
  EXPECT_TRUE(array.find(4, index, 1));
  EXPECT_EQ(index, 2u);
  EXPECT_FALSE(array.find(5, index, 2));
  EXPECT_EQ(index, 2u);

  // With no elements a search simply finds nothing, even for a start that would raise an error on
  // a filled array.
  const IntArray empty;
  for (OdUInt32 start : {0u, 1u, 1000u}) {
    SCOPED_TRACE(start);
    EXPECT_FALSE(empty.find(4, index, start));
  }
}

template <class Arr>
void checkInsertAt() {
  Arr array = make<Arr>({1, 2});
  array.insertAt(2, typename Arr::value_type(3)); // at the length: an append
  array.insertAt(0, typename Arr::value_type(0));
  // Before this call the array is {0, 1, 2, 3}; the elements from index 2 on move up one slot and
  // 9 takes the gap.
  array.insertAt(2, typename Arr::value_type(9));
  EXPECT_EQ(values(array), (std::vector<int>{0, 1, 9, 2, 3}));

  Arr shared(array);
  shared.insertAt(1, typename Arr::value_type(7));
  EXPECT_EQ(values(array), (std::vector<int>{0, 1, 9, 2, 3}));
  EXPECT_EQ(values(shared), (std::vector<int>{0, 7, 1, 9, 2, 3}));
}

TEST(Array, InsertAtMovesTheTailUp) {
  FOR_BOTH_POLICIES(checkInsertAt);
}

// The inserted value is a reference into the array itself, so growing could free it and moving the
// tail could overwrite it. The rows cover the separate paths: a new block for a full buffer, a
// move in place with spare room, and an unshare for a shared buffer, with and without room.
template <class Arr>
void checkSelfInsertion() {
  struct Row {
    const char* name;
    OdUInt32 capacity;
    bool shared;
  };
  const Row rows[] = {
      {"full buffer", 3, false},
      {"spare capacity", 10, false},
      {"shared buffer", 3, true},
      {"shared buffer with spare capacity", 10, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // {10, 20, 30} with the row's capacity, shared with `holder` when the row says so.
    auto prepare = [&row](Arr& holder) {
      Arr array = make<Arr>({10, 20, 30});
      array.setCapacity(row.capacity);
      if (row.shared)
        holder = array;
      return array;
    };
    // Values are taken through const views, which leave a shared buffer shared.
    Arr holders[5];
    Arr one = prepare(holders[0]);
    const Arr& constOne = one;
    // With spare room the elements move up first, after which slot 2 holds 20; reading the
    // reference only then would insert 20 in place of 30.
    one.insertAt(0, constOne[2]);
    EXPECT_EQ(values(one), (std::vector<int>{30, 10, 20, 30}));

    Arr last = prepare(holders[1]);
    const Arr& constLast = last;
    last.insertAt(3, constLast[0]);
    EXPECT_EQ(values(last), (std::vector<int>{10, 20, 30, 10}));

    Arr copies = prepare(holders[2]);
    const Arr& constCopies = copies;
    copies.insertCopies(constCopies.begin(), 2, constCopies[1]);
    EXPECT_EQ(values(copies), (std::vector<int>{20, 20, 10, 20, 30}));

    // The range straddles the insertion point.
    Arr range = prepare(holders[3]);
    const Arr& constRange = range;
    // The 10 lies before the insertion point and stays put, while 20 and 30 move up three slots
    // during the insertion; the copied range must still read 10, 20, 30.
    range.insertRange(constRange.begin() + 1, constRange.begin(), constRange.end());
    EXPECT_EQ(values(range), (std::vector<int>{10, 10, 20, 30, 20, 30}));

    Arr tail = prepare(holders[4]);
    const Arr& constTail = tail;
    tail.resize(5, constTail[0]);
    // The source length has to be fixed before the array grows: the five elements are appended
    // once, giving ten.
    tail.append(tail);
    EXPECT_EQ(values(tail), (std::vector<int>{10, 20, 30, 10, 10, 10, 20, 30, 10, 10}));

    for (const Arr& holder : holders)
      EXPECT_EQ(values(holder), row.shared ? (std::vector<int>{10, 20, 30}) : std::vector<int>{});
  }
}

TEST(Array, SelfInsertionInsertsTheValueAsItWasAtTheCall) {
  FOR_BOTH_POLICIES(checkSelfInsertion);
}

template <class Arr>
void checkRangeInsertion() {
  const Arr source = make<Arr>({7, 8});
  Arr array;
  array.insertRange(nullptr, source.begin(), source.end()); // empty: position null
  EXPECT_EQ(values(array), (std::vector<int>{7, 8}));
  // Positions are taken afresh from this view for each call, since an insertion may move the
  // elements to another block and leave older pointers dangling.
  const Arr& view = array;
  array.insertRange(view.end(), source.begin(), source.end()); // at the length: appends
  array.insertRange(view.begin() + 1, source.begin(), source.begin() + 1);
  array.insertRange(view.begin(), source.begin(), source.begin()); // empty range
  EXPECT_EQ(values(array), (std::vector<int>{7, 7, 8, 7, 8}));
  array.append(source);
  EXPECT_EQ(values(array), (std::vector<int>{7, 7, 8, 7, 8, 7, 8}));

  // Returns the first inserted copy in the block the array has afterwards, so a caller can go on
  // without its old position.
  typename Arr::value_type* first = array.insertCopies(view.begin() + 2, 3, 1);
  EXPECT_EQ(first, view.begin() + 2);
  EXPECT_EQ(values(array), (std::vector<int>{7, 7, 1, 1, 1, 8, 7, 8, 7, 8}));
  array.insertCopies(view.end(), 1, 4);
  array.insertCopies(view.begin(), 0, 4);
  EXPECT_EQ(values(array), (std::vector<int>{7, 7, 1, 1, 1, 8, 7, 8, 7, 8, 4}));
  EXPECT_EQ(values(source), (std::vector<int>{7, 8}));
}

TEST(Array, InsertsRangesAndCopies) {
  FOR_BOTH_POLICIES(checkRangeInsertion);
}

template <class Arr>
void checkRemoval() {
  Arr array = make<Arr>({0, 1, 2, 3, 4, 5});
  Arr shared(array);

  // Removing the last element of a shared buffer leaves the other holder's elements alone.
  shared.removeAt(5);
  EXPECT_EQ(values(shared), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(values(array), (std::vector<int>{0, 1, 2, 3, 4, 5}));

  Arr middle(array);
  middle.removeAt(1);
  EXPECT_EQ(values(middle), (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_EQ(values(array), (std::vector<int>{0, 1, 2, 3, 4, 5}));

  Arr sub(array);
  // Both bounds are inclusive, so indexes 1, 2 and 3 go. This differs from erase below, whose end
  // position is exclusive.
  sub.removeSubArray(1, 3);
  EXPECT_EQ(values(sub), (std::vector<int>{0, 4, 5}));
  EXPECT_EQ(values(array), (std::vector<int>{0, 1, 2, 3, 4, 5}));

  const Arr& view = array;
  // The result points at the element after the removed ones: the end here, then 1 once the leading
  // 0 is gone. An empty range removes nothing and gives back its own position, and erasing
  // everything gives null, as begin does for an array with no elements.
  typename Arr::value_type* next = array.erase(view.begin() + 4, view.end());
  EXPECT_EQ(next, view.end());
  next = array.erase(view.begin(), view.begin() + 1);
  EXPECT_EQ(valueOf(*next), 1);
  next = array.erase(view.begin() + 1, view.begin() + 1);
  EXPECT_EQ(valueOf(*next), 2);
  EXPECT_EQ(values(array), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(array.erase(view.begin(), view.end()), nullptr);
  EXPECT_TRUE(array.isEmpty());
}

TEST(Array, RemovalKeepsOtherHoldersIntact) {
  FOR_BOTH_POLICIES(checkRemoval);
}

template <class Arr>
void checkLengthAndCapacity() {
  Arr array = make<Arr>({1, 2, 3, 4});
  ASSERT_EQ(array.physicalLength(), 9u);
  array.clear();
  EXPECT_EQ(array.length(), 0u);
  EXPECT_EQ(array.physicalLength(), 9u);

  array = make<Arr>({1, 2, 3, 4});
  // Cuts the array down to its first two elements. The capacity is taken exactly as given, without
  // the growth rule, as the 5 further down shows too.
  array.setCapacity(2);
  EXPECT_EQ(array.physicalLength(), 2u);
  EXPECT_EQ(values(array), (std::vector<int>{1, 2}));

  // The same capacity changes nothing, even on a shared buffer.
  Arr sharer(array);
  array.setCapacity(2);
  EXPECT_EQ(static_cast<const Arr&>(array).asArrayPtr(),
            static_cast<const Arr&>(sharer).asArrayPtr());
  array.setCapacity(5);
  EXPECT_EQ(array.physicalLength(), 5u);
  EXPECT_EQ(values(array), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(sharer), (std::vector<int>{1, 2}));

  // Capacity 0 returns to the shared empty buffer.
  const OdInt32 before = emptyBufferCount();
  // The array leaves its block of 5 and becomes one more holder of the static buffer, with that
  // buffer's length, capacity and grow-by.
  array.setCapacity(0);
  EXPECT_EQ(emptyBufferCount(), before + 1);
  EXPECT_EQ(array.length(), 0u);
  EXPECT_EQ(array.physicalLength(), 0u);
  EXPECT_EQ(array.growLength(), -200);

  // asArrayPtr leaves the empty buffer for a block of its own even with nothing in it.
  EXPECT_EQ(array.asArrayPtr(), nullptr);
  EXPECT_EQ(emptyBufferCount(), before);
  EXPECT_EQ(array.physicalLength(), 0u);

  Arr sized;
  sized.resize(3);
  // The first call lengthens the array to 5 and returns the array itself, so the second can
  // shorten it to 2 in the same expression.
  sized.setLogicalLength(5).setLogicalLength(2);
  EXPECT_EQ(sized.length(), 2u);
  // The fill value goes only into the slots that are new, here 2 and 3.
  sized.resize(4, typename Arr::value_type(6));
  EXPECT_EQ(valueOf(sized[3]), 6);
  Arr shrunk(sized);
  shrunk.resize(1);
  EXPECT_EQ(shrunk.length(), 1u);
  EXPECT_EQ(sized.length(), 4u);
}

TEST(Array, LengthAndCapacityChanges) {
  FOR_BOTH_POLICIES(checkLengthAndCapacity);
}

template <class Arr>
void checkResizeToTheLength() {
  Arr array = make<Arr>({1, 2, 3, 4});
  ASSERT_EQ(array.physicalLength(), 9u);
  const Arr sharer(array);
  array.resize(4);
  // The fill value is ignored because there is no new slot to put it in, so the shared buffer
  // needs no copy either.
  array.resize(4, typename Arr::value_type(7));
  // Still shared, the capacity as it was, nothing written.
  EXPECT_EQ(static_cast<const Arr&>(array).asArrayPtr(), sharer.asArrayPtr());
  EXPECT_EQ(array.physicalLength(), 9u);
  EXPECT_EQ(values(array), (std::vector<int>{1, 2, 3, 4}));
}

TEST(Array, ResizeToTheLengthChangesNothing) {
  FOR_BOTH_POLICIES(checkResizeToTheLength);
}

TEST(Array, ObjectsPolicyConstructsAndDestroysExactly) {
  TrackedScope scope;
  std::vector<int> destroyed;
  {
    TrackedArray array;
    array.resize(3);
    EXPECT_EQ(Tracked::live, 3);
    for (int i = 0; i < 3; ++i)
      array[i].value = i + 1;

    TrackedArray sharer(array);
    EXPECT_EQ(Tracked::copies, 0);
    // Recording starts only now, so the list holds just the destructions caused by the calls
    // below.
    Tracked::destroyed = &destroyed;
    array.resize(1); // shared: the first element is copied, the others stay with the sharer
    EXPECT_EQ(Tracked::copies, 1);
    EXPECT_TRUE(destroyed.empty());
    // Three elements remain in the sharer's block and one copy sits in the new block.
    EXPECT_EQ(Tracked::live, 4);

    sharer.resize(6); // a new block: the old one's elements go last to first
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
    destroyed.clear();
    // The sharer holds 1, 2, 3 and three default elements of value 0; the four beyond the new
    // length are destroyed from the last backwards.
    sharer.resize(2);
    EXPECT_EQ(destroyed, (std::vector<int>{0, 0, 0, 3}));
    destroyed.clear();
    sharer.removeSubArray(0, 0);
    // The removal assigns the 2 over the 1 and then destroys the vacated last slot, so the
    // recorded value is 2 although the element removed was 1.
    EXPECT_EQ(destroyed, (std::vector<int>{2}));
    EXPECT_EQ(values(sharer), (std::vector<int>{2}));
    destroyed.clear();

    TrackedArray full = make<TrackedArray>({5, 6, 7});
    // Building the array destroyed temporaries and outgrown blocks, which were recorded as well;
    // they are dropped so that only the release by the assignment counts.
    destroyed.clear();
    full = TrackedArray();
    EXPECT_EQ(destroyed, (std::vector<int>{7, 6, 5}));
    destroyed.clear();
  }
  // Locals go in reverse order of declaration: full is empty by then, the sharer gives up its 2
  // and array its 1.
  EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
}

TEST(Array, EmplaceLastConstructsInPlaceAlsoFromAnElementThroughAGrowth) {
  TrackedScope scope;
  TrackedArray array = make<TrackedArray>({1, 2, 3});
  ASSERT_EQ(array.physicalLength(), 3u);
  // Full: the new block is made while the argument still lives in the old one.
  EXPECT_EQ(array.emplaceLast(array[0]).value, 1);
  EXPECT_EQ(values(array), (std::vector<int>{1, 2, 3, 1}));
  array.setCapacity(8);
  // With room for eight the element is built from the int directly in its slot, so neither the
  // copy count nor the block may change.
  const int copies = Tracked::copies;
  const Tracked* first = static_cast<const TrackedArray&>(array).asArrayPtr();
  array.emplaceLast(5);
  EXPECT_EQ(Tracked::copies, copies);
  EXPECT_EQ(static_cast<const TrackedArray&>(array).asArrayPtr(), first);

  // A sharer keeps its elements.
  const TrackedArray sharer(array);
  array.emplaceLast(6);
  EXPECT_EQ(values(sharer), (std::vector<int>{1, 2, 3, 1, 5}));
  EXPECT_EQ(values(array), (std::vector<int>{1, 2, 3, 1, 5, 6}));

  // A constructor that throws adds nothing, with room and through a growth.
  Tracked::copiesBeforeThrow = 0;
  EXPECT_THROW(array.emplaceLast(array[1]), int);
  Tracked::copiesBeforeThrow = -1;
  TrackedArray full = make<TrackedArray>({7, 8});
  full.setCapacity(2);
  // Growing takes three copies, two for the old elements and one for the new, so a limit of 2
  // makes the last of them fail in whatever order they run.
  Tracked::copiesBeforeThrow = 2;
  EXPECT_THROW(full.emplaceLast(full[0]), int);
  Tracked::copiesBeforeThrow = -1;
  EXPECT_EQ(values(array), (std::vector<int>{1, 2, 3, 1, 5, 6}));
  EXPECT_EQ(values(full), (std::vector<int>{7, 8}));

  IntArray numbers;
  numbers.emplaceLast(4);
  numbers.emplaceLast(numbers[0]);
  EXPECT_EQ(values(numbers), (std::vector<int>{4, 4}));
}

TEST(Array, FailedCopyDuringInsertionLeavesTheArrayAsItWas) {
  TrackedScope scope;
  TrackedArray array = make<TrackedArray>({1, 2, 3});
  ASSERT_EQ(array.physicalLength(), 3u);
  // The reallocation copies the first element, then fails on the second.
  Tracked::copiesBeforeThrow = 1;
  EXPECT_THROW(array.insertAt(0, array[2]), int);
  Tracked::copiesBeforeThrow = -1;
  EXPECT_EQ(values(array), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(array.physicalLength(), 3u);
  // The copy already made in the abandoned block has been destroyed again; only the three
  // originals are left.
  EXPECT_EQ(Tracked::live, 3);

  TrackedArray sharer(array);
  // Unsharing copies three elements and the third copy fails. The array must keep its place on the
  // shared buffer, and the two finished copies must be gone.
  Tracked::copiesBeforeThrow = 2;
  EXPECT_THROW((void)array.at(0), int);
  Tracked::copiesBeforeThrow = -1;
  EXPECT_EQ(static_cast<const TrackedArray&>(array).asArrayPtr(),
            static_cast<const TrackedArray&>(sharer).asArrayPtr());
  EXPECT_EQ(Tracked::live, 3);
}

TEST(Array, CountOverflowIsOutOfMemory) {
  IntArray array = make<IntArray>({1});
  // One element plus 0xFFFFFFFF copies is 0 in 32-bit arithmetic; the overflow has to be noticed
  // before any block is sized from the sum.
  expectPlainError([&] { array.insertCopies(array.end(), 0xFFFFFFFFu, 0); }, eOutOfMemory);
  EXPECT_EQ(values(array), (std::vector<int>{1}));
}

// A list whose test subclass links pages the way the owning containers do.
class PagedIds : public OdLinkedArray<int, OdMemoryAllocator<int>> {
public:
  PagedIds() : OdLinkedArray(4) {}
  // Adds a page at the tail and counts used elements in it without writing them, which is enough
  // for ints. The value may not exceed the page size of 4. The list owns the page from here on, so
  // clear or the destructor frees it.
  void addPage(OdUInt32 used) {
    Page* page = newPage();
    page->m_nCount = used;
    page->m_pPrev = m_pLastPage;
    if (m_pLastPage)
      m_pLastPage->m_pNext = page;
    else
      m_pFirstPage = page;
    m_pLastPage = page;
    ++m_nPageCount;
    m_nCount += used;
  }
};

TEST(Array, LinkedArrayClearFreesEveryPage) {
  PagedIds list;
  list.clear();
  EXPECT_EQ(list.pageSize(), 4u);
  EXPECT_EQ(list.pageCount(), 0u);

  list.addPage(4);
  // A page with no elements in use still has to be freed, so clear must follow the links and not
  // the element count: three pages here but 4 + 0 + 2 = 6 elements.
  list.addPage(0);
  list.addPage(2);
  EXPECT_EQ(list.pageCount(), 3u);
  EXPECT_EQ(list.size(), 6u);
  list.clear(); // a leak or a double free shows under the address sanitizer
  EXPECT_EQ(list.firstPage(), nullptr);
  EXPECT_EQ(list.lastPage(), nullptr);
  EXPECT_EQ(list.pageCount(), 0u);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.pageSize(), 4u);
  list.addPage(1); // freed by the destructor
}

} // namespace

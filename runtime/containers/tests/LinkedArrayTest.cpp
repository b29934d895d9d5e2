// The paged list of the entity containers: insertion and removal rules, spare pages, and a long
// random walk checked against a plain vector.

#include "runtime/containers/OdLinkedArray.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using List = OdLinkedArray<std::uintptr_t, OdMemoryAllocator<std::uintptr_t>>;

// The entries walked forward and, reversed, backward from the end.
std::vector<std::uintptr_t> forward(const List& list) {
  std::vector<std::uintptr_t> values;
  for (List::Position position = list.begin(); !List::isDone(position); list.moveForward(position))
    values.push_back(List::at(position));
  return values;
}

std::vector<std::uintptr_t> backward(const List& list) {
  std::vector<std::uintptr_t> values;
  List::Position position = list.end();
  List::moveBackward(position);
  for (; !List::isDone(position); List::moveBackward(position))
    values.insert(values.begin(), List::at(position));
  return values;
}

std::vector<OdUInt32> pageCounts(const List& list) {
  std::vector<OdUInt32> counts;
  for (List::Page* page = list.firstPage(); page; page = page->m_pNext) {
    counts.push_back(page->m_nCount);
    if (page == list.lastPage())
      break;
  }
  return counts;
}

List::Position positionOf(const List& list, std::uintptr_t value) {
  return list.find(value);
}

TEST(LinkedArray, AppendingPastAPageMakesTheNextPage) {
  List list(16);
  for (std::uintptr_t value = 1; value <= 17; ++value)
    list.insertAt(list.end(), value);
  EXPECT_EQ(list.pageCount(), 2u);
  EXPECT_EQ(pageCounts(list), (std::vector<OdUInt32>{16, 1}));
  EXPECT_EQ(list.size(), 17u);
}

TEST(LinkedArray, InsertingIntoAFullPageUsesThePageBefore) {
  List list(4);
  for (std::uintptr_t value = 1; value <= 4; ++value)
    list.insertAt(list.end(), value);
  // At the front of a full first page: nothing moves, a new page in front takes the value.
  const List::Position front = list.insertAt(list.begin(), 100);
  EXPECT_EQ(front.m_pPage, list.firstPage());
  EXPECT_EQ(pageCounts(list), (std::vector<OdUInt32>{1, 4}));
  EXPECT_EQ(forward(list), (std::vector<std::uintptr_t>{100, 1, 2, 3, 4}));
  // In the middle of the full second page: the two entries before move to the page before,
  // which has room for three.
  list.insertAt(positionOf(list, 3), 200);
  EXPECT_EQ(pageCounts(list), (std::vector<OdUInt32>{4, 2}));
  EXPECT_EQ(forward(list), (std::vector<std::uintptr_t>{100, 1, 2, 200, 3, 4}));
  // Not enough room before (index 1 needs 2 slots, the page before is full): a new page.
  list.insertAt(positionOf(list, 1), 300);
  EXPECT_EQ(forward(list), (std::vector<std::uintptr_t>{100, 300, 1, 2, 200, 3, 4}));
  EXPECT_EQ(backward(list), forward(list));
}

TEST(LinkedArray, RemovingTheOnlyEntryOfAPageFreesIt) {
  List list(2);
  for (std::uintptr_t value = 1; value <= 5; ++value)
    list.insertAt(list.end(), value);
  EXPECT_EQ(list.pageCount(), 3u);
  EXPECT_EQ(list.removeAt(positionOf(list, 5)), 5u);
  EXPECT_EQ(list.pageCount(), 2u);
  EXPECT_EQ(list.removeAt(positionOf(list, 1)), 1u);
  EXPECT_EQ(list.removeAt(positionOf(list, 2)), 2u);
  EXPECT_EQ(list.pageCount(), 1u);
  EXPECT_EQ(forward(list), (std::vector<std::uintptr_t>{3, 4}));
  try {
    list.removeAt(list.end());
    ADD_FAILURE() << "no error for the end position";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  EXPECT_EQ(list.removeLast(), 4u);
  EXPECT_EQ(list.removeLast(), 3u);
  EXPECT_EQ(list.removeLast(), 0u); // an empty list answers the null value
  EXPECT_EQ(list.pageCount(), 0u);
}

TEST(LinkedArray, ShrinkingKeepsSparePagesThatGrowingRefills) {
  List list(4);
  for (std::uintptr_t value = 1; value <= 10; ++value)
    list.insertAt(list.end(), value);
  EXPECT_EQ(list.pageCount(), 3u);
  list.resize(3);
  EXPECT_EQ(list.pageCount(), 3u);
  EXPECT_EQ(forward(list), (std::vector<std::uintptr_t>{1, 2, 3}));
  // A search never enters the spare pages behind the last page.
  EXPECT_EQ(list.find(9), list.end());
  EXPECT_TRUE(List::isDone(list.find(9)));
  list.resize(9);
  EXPECT_EQ(list.pageCount(), 3u);
  EXPECT_EQ(pageCounts(list), (std::vector<OdUInt32>{4, 4, 1}));
  list.clear();
  EXPECT_EQ(list.pageCount(), 0u);
}

TEST(LinkedArray, BackwardFromTheFirstEntryIsDone) {
  List list(4);
  list.insertAt(list.end(), 7);
  List::Position position = list.begin();
  List::moveBackward(position);
  EXPECT_EQ(position.m_nIndex, 0xFFFFFFFFu);
  EXPECT_TRUE(List::isDone(position));
}

// Random appends, inserts, removals and resizes agree with a vector after every step.
TEST(LinkedArray, RandomWalkAgreesWithAVector) {
  std::mt19937 random(20261214);
  for (const OdUInt32 pageSize : {8u, 16u}) {
    SCOPED_TRACE(pageSize);
    List list(pageSize);
    std::vector<std::uintptr_t> model;
    std::uintptr_t next = 1;
    for (int step = 0; step < 10000; ++step) {
      const unsigned operation = random() % 10;
      if (operation < 4 || model.empty()) {
        list.insertAt(list.end(), next);
        model.push_back(next++);
      } else if (operation < 6) {
        const std::size_t index = random() % model.size();
        list.insertAt(positionOf(list, model[index]), next);
        model.insert(model.begin() + std::ptrdiff_t(index), next++);
      } else if (operation < 8) {
        const std::size_t index = random() % model.size();
        ASSERT_EQ(list.removeAt(positionOf(list, model[index])), model[index]);
        model.erase(model.begin() + std::ptrdiff_t(index));
      } else if (operation < 9) {
        ASSERT_EQ(list.removeLast(), model.back());
        model.pop_back();
      } else {
        // Shrinking only: grown entries have no value until written.
        const std::size_t size = random() % (model.size() + 1);
        list.resize(OdUInt32(size));
        model.resize(size);
      }
      ASSERT_EQ(list.size(), model.size());
      if (step % 97 == 0) {
        ASSERT_EQ(forward(list), model);
        ASSERT_EQ(backward(list), model);
        ASSERT_TRUE(List::isDone(list.find(0))); // absent, spare pages or not
      }
    }
    EXPECT_EQ(forward(list), model);
  }
}

} // namespace

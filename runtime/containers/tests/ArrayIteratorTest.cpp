/*
 * Checks that an array iterator walks its own copy of an object array in order, stays done once it
 * is past the end, and is done from the start for an empty array.
 */
#include "runtime/containers/RxArrayIterator.h"

#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Item : public OdRxObject {
public:
  int m_value = 0;
};

TEST(ArrayIterator, WalksASharedCopyOfTheArray) {
  OdRxObjectPtrArray objects;
  for (int value : {1, 2, 3}) {
    const OdSmartPtr<Item> item = OdRxObjectImpl<Item>::createObject();
    item->m_value = value;
    objects.append(OdRxObjectPtr(item.get()));
  }
  const OdRxIteratorPtr iterator = odrxCreateArrayIterator(objects);
  // The iterator keeps its own copy: the caller's array may change.
  objects.clear();
  std::vector<int> seen;
  for (; !iterator->isDone(); iterator->advance())
    seen.push_back(static_cast<Item*>(iterator->object().get())->m_value);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // Past the end the iterator still answers: object gives a null pointer and advance keeps
  // returning false, and neither throws.
  EXPECT_TRUE(iterator->object().isNull());
  EXPECT_FALSE(iterator->advance());

  const OdRxIteratorPtr empty = odrxCreateArrayIterator(OdRxObjectPtrArray());
  EXPECT_TRUE(empty->isDone());
  EXPECT_TRUE(empty->object().isNull());
  EXPECT_FALSE(empty->advance());
}

} // namespace

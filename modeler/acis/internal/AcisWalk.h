#pragma once
// Walks along next references so that corrupt data cannot loop: a walk stops at a null link, at an
// element it has met before, or after as many steps as the file has records.

#include <cstddef>
#include <unordered_set>

namespace ACIS {

template <class T, class Next, class Visit>
void acisWalkChain(T* first, Next next, std::size_t limit, Visit visit) {
  std::unordered_set<const T*> seen;
  for (T* item = first; item != nullptr && seen.size() < limit && seen.insert(item).second;
       item = next(item))
    visit(item);
}

// One step of the brep traversal over a chain or ring of records: with no start the first
// member; otherwise the member after the cursor (after the start without a cursor), or the first
// again where the chain ends. The member given becomes the cursor.
template <class Record, class Interface, class Next>
Interface* acisTraversalStep(Record* first, Interface* start, Interface*& current, Next next) {
  if (start == nullptr) {
    current = first;
    return first;
  }
  Record* after = dynamic_cast<Record*>(current ? current : start);
  Record* following = after ? next(after) : nullptr;
  current = following ? following : first;
  return current;
}

} // namespace ACIS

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

} // namespace ACIS

#pragma once
// A doubly linked list of values, for records that are inserted and removed in the middle while
// others keep pointing at them (the MText fragment list). Its length limit fails as the standard
// list does ("list<T> too long").

#include <list>

template <class T>
using OdList = std::list<T>;

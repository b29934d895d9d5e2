# Copy-on-write arrays and the named dictionaries.
list(APPEND RUNTIME_HEADERS
  containers/OdArray.h
  containers/OdLinkedArray.h
  containers/OdList.h
  containers/RxArrayIterator.h
  containers/RxIterator.h
  containers/RxDictionary.h
  containers/RxDictionaryImpl.h
  containers/OdBaseDictionaryImpl.h
)
list(APPEND RUNTIME_SOURCES
  containers/OdArray.cpp
  containers/RxArrayIterator.cpp
  containers/RxDictionary.cpp
)
list(APPEND RUNTIME_TESTS
  containers/tests/DictionaryTest.cpp
  containers/tests/ArrayTest.cpp
  containers/tests/ArrayIteratorTest.cpp
  containers/tests/LinkedArrayTest.cpp
)

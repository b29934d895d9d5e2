# Wide and narrow strings, code pages, case folding, printf-style formatting, number text and the
# standard names.
list(APPEND RUNTIME_HEADERS
  text/OdCaseFold.h
  text/OdCharFitsCodePage.h
  text/OdCodePage.h
  text/OdCodePageCharCursor.h
  text/OdFormat.h
  text/OdFormatArg.h
  text/OdDToStr.h
  text/OdFormatDouble.h
  text/OdString.h
  text/OdAnsiString.h
  text/OdUtf8Text.h
  text/OdStandardNames.h
  text/OdStandardNames.def
)
list(APPEND RUNTIME_SOURCES
  text/OdCaseFold.cpp
  text/OdCharFitsCodePage.cpp
  text/OdCodePage.cpp
  text/OdCodePageCharCursor.cpp
  text/OdCodePageTables.cpp
  text/OdCodePageTables.h
  text/OdFormat.cpp
  text/OdDToStr.cpp
  text/OdFormatDouble.cpp
  text/OdString.cpp
  text/OdAnsiString.cpp
  text/OdUtf8Text.cpp
  text/OdStandardNames.cpp
)
list(APPEND RUNTIME_TESTS
  text/tests/CodePageTest.cpp
  text/tests/CodePageCursorTest.cpp
  text/tests/StringTest.cpp
  text/tests/AnsiStringTest.cpp
  text/tests/FormatTest.cpp
  text/tests/NumberTextTest.cpp
)

# Linetypes: the simple linetype applier and linetyper (with lightweight polylines and their
# width evaluators), the complex linetyper with its stroke-pattern applier, dashes and symbols,
# and the redirector that switches between the two.
list(APPEND GIVEC_HEADERS
  linetype/OdGiDgLinetyper.h
  linetype/OdGiDgLinetyperImpl.h
  linetype/OdGiDgStrokeGeometry.h
  linetype/OdGiDgSymbols.h
  linetype/OdGiLinetypeApplier.h
  linetype/OdGiLinetypeRedir.h
  linetype/OdGiLinetypeWidth.h
  linetype/OdGiLinetyper.h
  linetype/OdGiLinetyperImpl.h)
list(APPEND GIVEC_SOURCES
  linetype/OdGiDgDashes.cpp
  linetype/OdGiDgLinetypeApplier.cpp
  linetype/OdGiDgLinetyper.cpp
  linetype/OdGiDgSymbols.cpp
  linetype/OdGiLinetypeApplier.cpp
  linetype/OdGiLinetypeRedir.cpp
  linetype/OdGiLinetypeWidth.cpp
  linetype/OdGiLinetyper.cpp
  linetype/OdGiLinetyperPline.cpp)
list(APPEND GIVEC_TESTS
  linetype/tests/DgLinetypeApplierTest.cpp
  linetype/tests/DgLinetyperTest.cpp
  linetype/tests/DgSymbolsTest.cpp
  linetype/tests/LinetypeApplierTest.cpp
  linetype/tests/LinetypeTestSupport.h
  linetype/tests/LinetyperTest.cpp
  linetype/tests/PlineLinetypeTest.cpp)

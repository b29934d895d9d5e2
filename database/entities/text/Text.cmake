# Text: single-line text, attributes and their definitions, multi-line attributes, MText with its
# format-code iterator, layout, columns, code pages and round trip, shapes, arc-aligned text and
# reactive text.
list(APPEND DBENTITIES_HEADERS
  text/OdDbArcAlignedText.h
  text/OdDbArcAlignedTextImpl.h
  text/OdDbMText.h
  text/OdDbMTextImpl.h
  text/OdDbMTextRoundTrip.h
  text/OdDbRText.h
  text/OdDbRTextImpl.h
  text/OdDbStrikeThroughRoundTrip.h
  text/OdDbText.h
  text/OdDbTextImpl.h
  text/OdMTextCodePages.h
  text/OdMTextIterator.h
  text/OdMTextLayout.h
  text/OdMTextPlacedFragment.h)
list(APPEND DBENTITIES_SOURCES
  text/OdDbArcAlignedText.cpp
  text/OdDbAttribute.cpp
  text/OdDbAttributeFiling.cpp
  text/OdDbMText.cpp
  text/OdDbMTextConversion.cpp
  text/OdDbMTextFiling.cpp
  text/OdDbMTextRoundTrip.cpp
  text/OdDbMultilineAttribute.cpp
  text/OdDbRText.cpp
  text/OdDbShape.cpp
  text/OdDbStrikeThroughRoundTrip.cpp
  text/OdDbText.cpp
  text/OdDbTextFiling.cpp
  text/OdDbTextGeometry.cpp
  text/OdMTextCodePages.cpp
  text/OdMTextColumns.cpp
  text/OdMTextIterator.cpp
  text/OdMTextLayout.cpp
  text/OdMTextMeasure.cpp
  text/OdMTextPlacement.cpp)
list(APPEND DBENTITIES_TESTS
  text/tests/ArcAlignedTextTest.cpp
  text/tests/AttributeTest.cpp
  text/tests/MTextExplodeTest.cpp
  text/tests/MTextFilingTest.cpp
  text/tests/MTextFragmentTest.cpp
  text/tests/MTextLayoutTest.cpp
  text/tests/MTextPlacementTest.cpp
  text/tests/MTextTest.cpp
  text/tests/ReactiveTextTest.cpp
  text/tests/ShapeTest.cpp
  text/tests/TextFilingTest.cpp
  text/tests/TextTest.cpp)

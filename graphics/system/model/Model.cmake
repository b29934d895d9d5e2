# The model: the base model with its support data and accessor stub, and the stub queries the
# cache makes through the database.
list(APPEND GSSYS_HEADERS
  model/OdGiLayerTraitsTakerView.h
  model/OdGsBaseModel.h
  model/OdGsBaseModelLocalIds.h
  model/OdGsCheckDrawableTraits.h
  model/OdGsIndirectEntityAccessorStubImpl.h
  model/OdGsModelSupport.h
  model/OdGsPathNodeFromCache.h
  model/OdGsStubQueries.h)
list(APPEND GSSYS_SOURCES
  model/OdGiLayerTraitsTakerView.cpp
  model/OdGsBaseModel.cpp
  model/OdGsBaseModelHighlight.cpp
  model/OdGsBaseModelLocalIds.cpp
  model/OdGsIndirectEntityAccessorStubImpl.cpp
  model/OdGsModelSupport.cpp
  model/OdGsStubQueries.cpp)
list(APPEND GSSYS_TESTS
  model/tests/GsHighlightTest.cpp
  model/tests/GsLocalIdsTest.cpp
  model/tests/GsModelTest.cpp
  model/tests/GsStubQueriesTest.cpp)

# Extents: the node that accumulates the box of what is drawn into it.
list(APPEND GIVEC_HEADERS
  extents/OdGiExtAccum.h)
list(APPEND GIVEC_SOURCES
  extents/OdGiExtAccum.cpp)

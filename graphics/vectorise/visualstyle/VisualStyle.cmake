# Visual style: the face, edge and display parts and the visual style with its typed setters,
# bit sets, copying, comparison and the defaults of the style types. Its tests need a storage
# and live with the graphics system's data container.
list(APPEND GIVEC_HEADERS
  visualstyle/OdGiVisualStyle.h
  visualstyle/OdGiVisualStyleDefaults.h)
list(APPEND GIVEC_SOURCES
  visualstyle/OdGiVisualStyle.cpp)

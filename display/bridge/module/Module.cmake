# The bridge's module object and its start on the file engine.
list(APPEND GIBRIDGE_HEADERS
  module/OdGsBridgeModule.h)
list(APPEND GIBRIDGE_SOURCES
  module/OdGsBridgeModule.cpp)

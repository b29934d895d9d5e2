# Stream buffers, memory and file streams, path names.
list(APPEND RUNTIME_HEADERS
  streams/OdStreamBuf.h
  streams/MemoryStream.h
  streams/MemoryStreamImpl.h
  streams/OdBlob.h
  streams/OdFlatMemStream.h
  streams/OdFileBuf.h
  streams/OdPath.h
  streams/OdSeekTarget.h
)
list(APPEND RUNTIME_SOURCES
  streams/OdStreamBuf.cpp
  streams/MemoryStream.cpp
  streams/MemoryStreamImpl.cpp
  streams/OdFlatMemStream.cpp
  streams/OdFileBuf.cpp
  streams/OdPath.cpp
)
list(APPEND RUNTIME_TESTS
  streams/tests/StreamTest.cpp
  streams/tests/PathTest.cpp
  streams/tests/FileStreamTest.cpp
)

/*
 * Registers the abstract memory stream class and builds its paged form, setting the page size
 * while no pages exist.
 */
#include "runtime/streams/MemoryStream.h"

#include "runtime/objects/RxClass.h"
#include "runtime/streams/MemoryStreamImpl.h"

OD_RX_DEFINE_CLASS(OdMemoryStream, OdStreamBuf, nullptr)

OdSmartPtr<OdMemoryStream> OdMemoryStream::createWithPageSize(OdUInt32 pageSize) {
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  stream->setPageSize(pageSize);
  return stream;
}

/*
 * Defines OdMemoryStream's class members and creates streams whose page size is set before the
 * caller receives them.
 */
#include "runtime/MemoryStream.h"

#include "runtime/MemoryStreamImpl.h"
#include "runtime/RxClass.h"

ODRX_DEFINE_MEMBERS(OdMemoryStream, OdStreamBuf, nullptr)

OdSmartPtr<OdMemoryStream> OdMemoryStream::createWithPageSize(OdUInt32 pageSize) {
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  stream->setPageSize(pageSize);
  return stream;
}

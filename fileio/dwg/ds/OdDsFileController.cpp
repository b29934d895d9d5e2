#include "fileio/dwg/ds/OdDsFileController.h"

#include "database/core/objects/OdDbMemoryFilers.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

namespace {

OdRxObjectPtr newFileController() {
  return OdRxObjectImpl<OdDs::FileController>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDs::FileController, OdRxObject, newFileController)

void OdDs::FileController::read(OdDbDatabase*, OdStreamBuf* stream) {
  const OdFlatFilerPtr filer = OdFlatFiler::createObject(stream);
  stream->seek(0, OdDb::kSeekFromStart);
  m_fileHeader.read(filer);
  stream->seek(m_fileHeader.segmentIndexOffset(), OdDb::kSeekFromStart);
  m_segmentIndexHeader.read(filer);
}

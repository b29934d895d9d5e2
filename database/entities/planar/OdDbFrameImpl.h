#pragma once
// Implementations of the OLE frames.

#include "database/core/host/OdOleItemHandler.h"
#include "database/core/values/OdBinaryData.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/text/OdString.h"

OD_DB_DECLARE_LEAST_IMPL(OdDbFrameImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbOleFrameImpl, OdDbFrameImpl)

class OdDbOle2Frame;

class OdDbOle2FrameImpl : public OdDbOleFrameImpl {
public:
  // Makes the item handler: OdError 254 when its class is not registered.
  OdDbOle2FrameImpl();
  static OdDbOle2FrameImpl* getImpl(const OdDbOle2Frame* frame);

  // The OLE block: two header bytes, the corners (upper left, upper right, lower right, lower
  // left) as three doubles each, two int16, an int32 model-space flag, the handler's block.
  void writeOleData(OdStreamBuf& stream) const;
  // OdError 46 when the block ends early.
  void readOleData(OdStreamBuf& stream);
  // The OLE block in a buffer.
  OdBinaryData oleData() const;
  bool isInModelSpace() const;
  void createHandler();

  OdInt32 m_oleVersion = 2;
  OdString m_userType;
  OdInt32 m_dwgValue = 0;
  OdUInt8 m_headerByte1 = 0x80;
  OdUInt8 m_headerByte2 = 0x55;
  OdUInt8 m_objectType = 0;
  OdUInt8 m_trailerFlag = 1;
  // Upper left, upper right, lower right, lower left.
  OdGePoint3d m_corners[4];
  OdInt16 m_headerValue1 = 0;
  OdInt16 m_headerValue2 = 0;
  OdSmartPtr<OdOleItemHandler> m_itemHandler;
};

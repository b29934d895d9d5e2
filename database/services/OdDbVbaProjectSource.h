#pragma once
// OdDbVbaProjectSource: a file loader that keeps the drawing's macro project in a section of
// its own ("AcDb:VBAProject", files of AC1018 and later). The project object, reading its
// record through such a loader, asks it for its bytes.

#include "database/core/values/OdBinaryData.h"
#include "runtime/OdTypes.h"

class OdDbVbaProjectSource {
public:
  virtual ~OdDbVbaProjectSource() = default;
  // `size` bytes of the section after its 16-byte head into `destination`; nothing for 0.
  // OdError 169 when the section is missing or too short.
  virtual void loadVbaProject(OdUInt32 size, OdBinaryData& destination) = 0;
};

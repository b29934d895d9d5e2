#pragma once
// OdDbXrecordImpl: the implementation of OdDbXrecord.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdResBuf.h"

class OdDbXrecordImpl : public OdDbObjectImpl {
public:
  OdInt32 m_mergeStyle = 1;
  OdResBufPtr m_pData; // private copy; never handed out
};

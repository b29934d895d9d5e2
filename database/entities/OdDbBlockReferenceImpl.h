#pragma once
// Implementations of block references and marker entities.

#include "database/entities/OdDbEntityImpl.h"
#include "runtime/text/OdString.h"

class OdDbBlockBeginImpl : public OdDbEntityImpl {
public:
  OdString m_name; // empty at construction
};

ODDB_DECLARE_LEAST_IMPL(OdDbBlockEndImpl, OdDbEntityImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbSequenceEndImpl, OdDbEntityImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbBlockReferenceImpl, OdDbEntityImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbMInsertBlockImpl, OdDbBlockReferenceImpl)

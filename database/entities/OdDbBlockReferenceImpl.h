#pragma once
// Implementations of block references and marker entities.

#include "database/entities/OdDbEntityImpl.h"
#include "runtime/text/OdString.h"

class OdDbBlockBeginImpl : public OdDbEntityImpl {
public:
  OdString m_name; // empty at construction
};

OD_DB_DECLARE_LEAST_IMPL(OdDbBlockEndImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbSequenceEndImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbBlockReferenceImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbMInsertBlockImpl, OdDbBlockReferenceImpl)

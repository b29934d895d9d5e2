#pragma once
// OdGiContextForDbDatabase: a drawing context bound to a database, for drawing and measuring
// outside a graphics view (text measuring, explode). It keeps the database it is given.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "graphics/vectorise/OdGiContext.h"

class OdGiContextForDbDatabase : public OdGiContext {
public:
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }
  OdDbDatabase* getDatabase() const { return m_pDatabase; }
  OdRxObject* database() const override { return m_pDatabase; }

private:
  OdDbDatabase* m_pDatabase = nullptr;
};

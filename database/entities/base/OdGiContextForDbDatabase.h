#pragma once
// OdGiContextForDbDatabase: a drawing context bound to a database, for drawing and measuring
// outside a graphics view (text measuring, explode). It keeps the database it is given and the
// drawing's background colour, which background fills in that colour take, and opens the
// layers, materials and blocks the vectoriser asks for by id.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "graphics/vectorise/OdGiContext.h"

class OdGiContextForDbDatabase : public OdGiContext {
public:
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }
  OdDbDatabase* getDatabase() const { return m_pDatabase; }
  OdRxObject* database() const override { return m_pDatabase; }
  // The object of an id of this context's database, opened for read; null when it cannot be
  // opened or belongs to another database.
  OdGiDrawablePtr openDrawable(OdDbStub* id) override;
  // LWDEFAULT of the database's host services; 0 without a database.
  OdDb::LineWeight hostSettingA() const override;
  // The drawing's background colour: red in bits 0-7, green in 8-15, blue in 16-23.
  void setBackgroundColor(OdUInt32 color) { m_backgroundColor = color; }
  OdUInt32 backgroundColor() const { return m_backgroundColor; }

private:
  OdDbDatabase* m_pDatabase = nullptr;
  OdUInt32 m_backgroundColor = 0;
};

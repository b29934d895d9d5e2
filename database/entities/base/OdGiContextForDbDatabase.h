#pragma once
// OdGiContextForDbDatabase: a drawing context bound to a database, for drawing and measuring
// outside a graphics view (text measuring, explode). It keeps the database it is given and the
// drawing's background colour, which background fills in that colour take, and opens the
// layers, materials and blocks the vectoriser asks for by id. It keeps whether the drawing is
// made for a plot and the graphics model a view hints at.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "graphics/vectorise/OdGiDefaultContext.h"

class OdGiContextForDbDatabase : public OdGiDefaultContext {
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
  bool isPlotGeneration() const override { return m_plotGeneration; }
  void setPlotGeneration(bool plotGeneration) override { m_plotGeneration = plotGeneration; }
  OdGsModel* gsModelHint() const override { return m_pModelHint; }
  void setGsModelHint(OdGsModel* model) override { m_pModelHint = model; }

private:
  OdDbDatabase* m_pDatabase = nullptr;
  OdUInt32 m_backgroundColor = 0;
  bool m_plotGeneration = false;
  OdGsModel* m_pModelHint = nullptr;
};

#pragma once
// Entities for tests: OdTestEntity, a concrete entity over the common entity data whose
// implementation can keep a thickness, points it draws as a polyline, and an entity container
// of the test's choosing; OdTestEntityContainer, a container that logs what it is handed; and
// OdTestPlaceHolder, registered under the place holder's class name for the plot-style
// dictionary.

#include "database/core/objects/OdDbObjectParts.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3dArray.h"

#include <string>
#include <vector>

class OdTestEntityImpl : public OdDbEntityImpl {
public:
  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  OdEntityContainer* entityContainer() override { return m_pContainer; }
  void writeProxyGraphics(const OdDbEntity*, OdBinaryData& buffer,
                          OdDb::DwgVersion) const override {
    buffer = m_proxyGraphics;
  }
  // A block-reference context's position becomes the only point.
  void applyContextData(OdDbEntity* entity, const OdDbObjectContextData* context,
                        const OdDbObjectContextData* defaultContext) override;

  double m_thickness = 0.0;
  // Drawn as one polyline when not empty (segment by segment with m_drawSegments); filed in DWG
  // after the common data.
  OdGePoint3dArray m_points;
  bool m_drawSegments = false;
  // Whether transformBy moves the points (else the entity keeps the base's answer).
  bool m_transformable = false;
  // What writeProxyGraphics hands out.
  OdBinaryData m_proxyGraphics;
  OdEntityContainer* m_pContainer = nullptr; // not owned
};

class OdTestEntity : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdTestEntity)

public:
  // "OdTestEntity" (parent "AcDbEntity", DXF "TESTENTITY").
  static void registerClass();
  static void unregisterClass();

  // No gate: tests set the data directly.
  OdTestEntityImpl* testImpl() const { return static_cast<OdTestEntityImpl*>(m_pImpl); }

  // The common data, then the transform flag and the points.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;

protected:
  explicit OdTestEntity(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdTestEntityPtr = OdSmartPtr<OdTestEntity>;

// Logs each pass-on and call as "name" (the id, value or kind is kept where it matters).
class OdTestEntityContainer : public OdEntityContainer {
public:
  std::vector<std::string> m_log;
  OdDbObjectId m_lastId;
  const OdEntityContainer* m_copiedFrom = nullptr;
  OdDbObjectImpl* m_pOwnerImpl = nullptr; // not owned

  OdTestEntityContainer() noexcept : OdEntityContainer(8) {}
  OdDbObjectImpl* ownerImpl() const override { return m_pOwnerImpl; }
  bool isAllowedEntityClass(const OdRxClass*) const override { return true; }
  void ownerChanged(OdDbObject*) override { m_log.push_back("ownerChanged"); }
  OdDbObjectId appendEntity(OdDbObject* entity) override;
  void copyFrom(const OdEntityContainer* source) override;
  void convertChainToList() override { m_log.push_back("convertChainToList"); }
  void setColorIndex(OdUInt16) override { m_log.push_back("setColorIndex"); }
  void setColor(const OdCmColor&) override { m_log.push_back("setColor"); }
  void setTransparency(const OdCmPackedTransparency&) override {
    m_log.push_back("setTransparency");
  }
  void setDatabaseDefaults(OdDbDatabase*) override { m_log.push_back("setDatabaseDefaults"); }
  void setColorObjectId(const OdDbObjectId& id) override { note("setColorObjectId", id); }
  void setLayer(const OdDbObjectId& id) override { note("setLayer", id); }
  void setLinetype(const OdDbObjectId& id) override { note("setLinetype", id); }
  void setMaterial(const OdDbObjectId& id) override { note("setMaterial", id); }
  void setVisualStyle(const OdDbObjectId& id, OdInt32) override { note("setVisualStyle", id); }
  void setPlotStyleName(OdDb::PlotStyleNameType, const OdDbObjectId& id) override {
    note("setPlotStyleName", id);
  }
  void setMaterialMapper(const OdGiMapper*) override { m_log.push_back("setMaterialMapper"); }
  void setLinetypeScale(double) override { m_log.push_back("setLinetypeScale"); }
  void setVisibility(OdDb::Visibility) override { m_log.push_back("setVisibility"); }
  void setLineWeight(OdDb::LineWeight) override { m_log.push_back("setLineWeight"); }
  void setPropertiesFrom(const OdDbEntity*) override { m_log.push_back("setPropertiesFrom"); }

private:
  void note(const char* name, const OdDbObjectId& id) {
    m_log.push_back(name);
    m_lastId = id;
  }
};

OD_DB_DECLARE_LEAST_CLASS(OdTestPlaceHolder, OdDbObject)

#pragma once
// OdDbSectionImpl: the data of OdDbSection.

#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbSection;
class OdDbSectionSettings;

class OdDbSectionImpl : public OdDbEntityImpl {
public:
  // The flag word.
  enum Flags : OdUInt32 { kLiveOn = 1, kViewAlongNormal = 4 };

  OdDbSectionImpl();

  static OdDbSectionImpl* getImpl(const OdDbSection* section);

  OdInt32 m_state = 1;
  OdString m_name;
  OdGeVector3d m_upDirection;
  OdCmColor m_planeColor;
  OdInt32 m_planeTransparency = 70;
  OdInt32 m_frontVertexCount = 0;
  OdArray<OdGePoint3d> m_points;
  double m_heightAbove = 5.0;
  double m_heightBelow = 5.0;
  OdDbObjectId m_settingsId;
  bool m_liveOn = false;
  bool m_viewAlongNormal = true;
  // Run-time caches: the geometry that cuts entities and the section's own visual style.
  OdModelerGeometryPtr m_toolGeometry;
  OdDbObjectId m_visualStyleId;

  OdUInt32 flags() const;
  void setFlags(OdUInt32 flags);
  // The front vertices that are stored: min(frontVertexCount, points), not below 0.
  OdUInt32 storedFrontCount() const;
  // The up direction crossed with the normalised first segment; the zero vector with fewer than
  // two points, a first segment not longer than 1e-10 or one parallel to the up direction.
  OdGeVector3d planeNormal() const;
  // The settings id, making the settings object (owned by the section) when it is null and the
  // section is in a database.
  OdDbObjectId settingsId(OdDbSection* section);
  // The section's visual style "AcSection" + its upper-case hexadecimal handle in the drawing's
  // visual-style dictionary; made there (with the dictionary) when absent and `create` is set.
  OdDbObjectId sectionVisualStyleId(bool create);
  // Gives every entity the database defaults and, unless the current type is the live type 1,
  // the settings' layer, plot style, linetype, line weight, linetype scale and colour of the
  // kind for the current type.
  static void applySettingsTo(const OdDbEntityPtrArray& entities, OdDbSectionSettings* settings,
                              OdInt32 geometryKind);
};

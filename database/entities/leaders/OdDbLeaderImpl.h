#pragma once
// The data of a leader: its style link, annotation link, path kind and its own (default)
// per-scale data.

#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/context/OdDbObjectContextDataImpl.h"
#include "database/entities/dimensions/DimStyleRef.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbLeader;
class OdDbObjectContextData;
class OdGiCommonDraw;

class OdDbLeaderImpl : public DimStyleRef<OdDbCurveImpl> {
public:
  OdDbLeaderImpl();
  static OdDbLeaderImpl* getImpl(const OdDbLeader* leader);

  // The data that the accessors act on: the default data of a leader that is not annotative,
  // else its data of the annotation scale (the collection's current one without a draw, for
  // the extents pass or with TILEMODE on; else the viewport's), with its scale ratio set;
  // the default data when that scale has none or it is the default one. OdError 63 without the
  // object-context extension or for a current context that is no annotation scale.
  OdDbLeaderObjectContextDataImpl* currentContextData(const OdDbLeader* leader,
                                                      const OdGiCommonDraw* draw = nullptr);
  // The hook-line flag from the data: MText or frame, straight, two vertices and the last
  // segment at more than 15 and less than 165 degrees to the x direction.
  void updateHookLineFlag(const OdDbLeaderObjectContextDataImpl& data);
  // Detaches the annotation in use; then, for an id, attaches it on the data (OdError 5 for an
  // id that does not open or a wrong class, 28 for a block reference without a vertex).
  void setAnnotation(OdDbLeader* leader, OdDbLeaderObjectContextDataImpl& data,
                     const OdDbObjectId& annotationId);
  // Brings the data's last vertex, x direction and hook side, and the annotation's size, up to
  // date from the annotation (an MText may get a middle attachment on the side away from the
  // leader). 4 for an annotation of another kind or plane, or an MText without size; 147 for an
  // MText or frame annotation with fewer than two vertices.
  OdResult updateFromAnnotation(OdDbLeaderObjectContextDataImpl& data, OdDbObject* annotation,
                                const OdDbLeader* leader);
  // Copies a leader context data's geometry into the default data (OdError 63 for another class).
  void copyFromContextData(const OdDbObjectContextData* context);

  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // Leaves the annotation's size to be measured on first use (an MText is measured by laying it
  // out with its fonts, which a read does not need).
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Measures the annotation's size when a load left it to be measured: an MText's actual height
  // and width, a frame's box; an annotation that does not open or measure keeps the size read.
  // Every reader of the size calls it first (a draw, which threads may share, measures into its
  // own values instead); every writer clears m_annoSizePending.
  void measureAnnotationIfPending() const;
  // The measure itself, into the two values (left as they are where it fails).
  void measureAnnotation(double& height, double& width) const;

  // The annotation's size, filled in by measureAnnotationIfPending (also on a leader open for
  // read).
  mutable double m_annoHeight = 0.0;
  mutable double m_annoWidth = 0.0;
  mutable bool m_annoSizePending = false;
  OdUInt16 m_byBlockColor = 0xFFFF;
  OdDbObjectId m_annotationId;
  OdGePoint3d m_planeOrigin;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdUInt8 m_annoType = 3;
  bool m_bSplined = false;
  bool m_bArrowHeadEnabled = true;
  bool m_bHasHookLine = false;
  // Flags of the DWG record the leader does not use, written back as they were read.
  bool m_fileFlags[5] = {false, false, false, false, false};
  OdInt16 m_fileShort = 0;
  OdDbLeaderObjectContextDataImpl m_defaultData;
};

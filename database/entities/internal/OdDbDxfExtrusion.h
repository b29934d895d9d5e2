#pragma once
// DXF groups that planar curves share: the extrusion (210/220/230) and R12 points read one
// coordinate a group.

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbDxfFiler;
class OdDbObjectId;

// Writes the extrusion as group 210: always to a bag filer, else only when it is not +Z.
void oddbWriteDxfExtrusion(OdDbDxfFiler* filer, const OdGeVector3d& normal);

// Reads the extrusion at group 210, validated as oddbValidateNormal does.
OdGeVector3d oddbReadDxfExtrusion(OdDbDxfFiler* filer, const OdDbObjectId& objectId);

// Reads group `groupCode` into `point` when it is `firstCode` (10, 11 ...), or 10 or 20 above it.
// A bag filer hands the whole point at `firstCode`, a file one coordinate a group; `hasZ` is set
// once a Z is read. False when the group is not the point's.
bool oddbReadR12PointGroup(OdDbDxfFiler* filer, int groupCode, int firstCode, bool bag,
                           OdGePoint3d& point, bool& hasZ);

// Gathers an R12 extrusion from groups 210/220/230, as oddbReadR12PointGroup gathers a point.
class OdDbR12ExtrusionReader {
public:
  // Reads `groupCode` when it is one of the extrusion's; false leaves it to the caller.
  bool readGroup(OdDbDxfFiler* filer, int groupCode, bool bag);
  // Sets `normal` to the validated extrusion, unless none or a zero vector was read.
  void applyTo(OdGeVector3d& normal, OdDbDxfFiler* filer, const OdDbObjectId& objectId) const;

private:
  OdGeVector3d m_normal{0.0, 0.0, 0.0};
  bool m_found = false;
};

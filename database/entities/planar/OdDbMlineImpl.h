#pragma once
// The data of a multiline, its derived-geometry computations and its drawing helpers.

#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

#include <limits>
#include <vector>

class OdDbMline;
class OdDbMlineStyleBase;
class OdCmColor;
class OdGiWorldDraw;

// The parameters of one style element at one vertex: the first element parameter is the
// distance along the miter to the element's line, the others cut it into dashes along the
// segment direction; area fill parameters are kept and filed only.
struct OdDbMlineElementParams {
  OdArray<double> areaFillParams;
  OdArray<double> elementParams;
};

struct OdDbMlineVertex {
  OdGePoint3d position;
  OdGeVector3d direction; // of the segment that starts here
  OdGeVector3d miter;     // towards the side of positive offsets
  OdArray<OdDbMlineElementParams> elements;
};

class OdDbMlineImpl : public OdDbEntityImpl {
public:
  static OdDbMlineImpl* getImpl(const OdDbMline* mline);

  static constexpr double kNotComputed = std::numeric_limits<double>::max();

  // Justification, style and element count checks.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // The entity base's conversion, then for AC1009 and older an anonymous block in its place.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // The "Standard" entry of the multiline-style dictionary, else its first entry.
  void assignDefaultStyle();
  // The element count of the style; resets the justification-offset cache.
  void takeElementCountFromStyle();
  // The style opened for read: OdError_WithId for a failed open, 63 for another class.
  OdSmartPtr<OdDbMlineStyleBase> openStyle() const;
  // Offset of the justification line from the style's zero line (cached).
  double justificationOffset();
  // All directions and miters, then the missing element parameters.
  void recomputeGeometry();
  // After vertex `index` moved: OdError 4 without vertices, 28 for an index out of range.
  void updateAroundVertex(OdInt32 index);
  // Element records for every vertex that has none.
  void fillMissingElementParams(const OdDbMlineStyleBase* style);

  bool isClosed() const { return (m_flags & 0x2) != 0; }

  double m_justificationOffsetCache = kNotComputed;
  double m_scale = 1.0;
  OdGePoint3d m_basePoint;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdInt16 m_flags = 0;
  OdUInt8 m_justification = 1;
  OdUInt8 m_elementCount = 0;
  OdArray<OdDbMlineVertex> m_vertices;
  OdDbObjectId m_styleId;

private:
  // Runs assignDefaultStyle for a null style and opens the style.
  OdSmartPtr<OdDbMlineStyleBase> preparedStyle();
  // Directions and miters of all vertices; false without vertices.
  bool recomputeDirections(const OdDbMlineStyleBase* style);
};

// The miter between incoming direction a and outgoing direction b about normal n, unit, on the
// left of b.
OdGeVector3d oddbMlineMiterDirection(const OdGeVector3d& a, const OdGeVector3d& b,
                                     const OdGeVector3d& n);

// One style element as the drawing uses it.
struct OdDbMlineDrawElement {
  double offset = 0.0;
  OdCmPackedColor color;
  OdDbObjectId linetypeId;
};

// The points of one element run: one polyline, or two-point pieces in explode mode.
void oddbMlineDrawRun(OdGiWorldDraw* worldDraw, std::vector<OdGePoint3d>& run,
                      const OdDbMlineDrawElement& element, const OdGeVector3d& normal,
                      bool explodeMode);

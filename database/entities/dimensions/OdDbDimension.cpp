/*
 * Implements the dimension entities: their stored points, text, style and block, and how they are
 * drawn, moved, cloned, exploded and saved. The public methods check the open mode and then work
 * on fields of OdDbDimensionImpl, which the kinds share and give different meanings. Where a
 * dimension has annotation scales, text position, dimension line and block may instead come from
 * the context data of the current scale; setters in the default context write both places so that
 * they agree. Drawing does not compute geometry here: it finds the block for the context, has it
 * rebuilt if there is none, and draws it under the block transform. Definition points are held in
 * world coordinates, while the text position, block insertion point and angles are relative to the
 * plane of the normal.
 */
#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbKeptGraphics.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/tables/OdDbField.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

// The third argument pairs a concrete kind with the implementation class it is created with. The
// unchecked casts in getImpl, arcImplOf and the kArcLength case of transformBy rely on this
// pairing, so a new kind needs an implementation derived from OdDbDimensionImpl.
OD_DB_DEFINE_CLASS(OdDbDimension, OdDbEntity, .dwgVersion = 19, .className = u"AcDbDimension")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbOrdinateDimension, OdDbDimension, OdDbOrdinateDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRotatedDimension, OdDbDimension, OdDbRotatedDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbAlignedDimension, OdDbDimension, OdDbAlignedDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3PointAngularDimension, OdDbDimension,
                            OdDb3PointAngularDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb2LineAngularDimension, OdDbDimension, OdDb2LineAngularDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRadialDimension, OdDbDimension, OdDbRadialDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbDiametricDimension, OdDbDimension, OdDbDiametricDimensionImpl)

OD_RX_DEFINE_CLASS(OdDbArcDimension, OdDbDimension, &OdDbArcDimension::pseudoConstructor,
                   .dwgVersion = 25, .maintVersion = 0, .proxyFlags = 0x401,
                   .dxfName = u"ARC_DIMENSION", .appName = u"ObjectDBX Classes",
                   .customFlags = 0x83, .className = u"AcDbArcDimension")
void OdDbArcDimension::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbArcDimension, OdDbArcDimensionImpl)

OD_RX_DEFINE_CLASS(OdDbRadialDimensionLarge, OdDbDimension,
                   &OdDbRadialDimensionLarge::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0x401, .dxfName = u"LARGE_RADIAL_DIMENSION",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x83,
                   .className = u"AcDbRadialDimensionLarge")
void OdDbRadialDimensionLarge::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbRadialDimensionLarge, OdDbRadialDimensionLargeImpl)

namespace {

// A block rotation of greater magnitude than this counts as 0. blockTransform and transformBy must
// apply the same limit, otherwise a moved dimension would be turned by an angle it was never drawn
// with.
constexpr double kAngleLimit = 1e10;
// A dimension on this layer is skipped by subWorldDraw, cannot be exploded and is not rebuilt by
// drawBlock; subViewportDraw draws a restyled copy of it for the viewport.
const OdChar kConstraintsLayer[] = u"*ADSK_CONSTRAINTS";

} // namespace

// ---------------------------------------------------------------------------------------------
// Implementation

OdDbDimensionImpl* OdDbDimensionImpl::getImpl(const OdDbDimension* dimension) {
  return static_cast<OdDbDimensionImpl*>(OdDbObjectImpl::getImpl(dimension));
}

// A real block id replaces the in-memory block, so the two do not compete. A null id leaves the
// in-memory block in place: to drop both, setInMemoryBlock must be called with null as well, as
// subViewportDraw does for its copy.
void OdDbDimensionImpl::setDimBlockId(const OdDbObjectId& blockId) {
  m_dimBlockId = blockId;
  if (!blockId.isNull())
    m_inMemoryBlock.release();
}

// Without a database the id could not lead to a block of this dimension, so it is cleared. With a
// database the id stays, and blockForDrawing prefers it as long as it opens as a block.
void OdDbDimensionImpl::setInMemoryBlock(const OdRxObjectPtr& block) {
  m_inMemoryBlock = block;
  if (!database())
    m_dimBlockId.setNull();
}

// Places the block in the world. The factors apply from right to left: turn about Z, scale, shift
// in the plane, then plane to world. With the normal along Z, rotation 90 degrees, scale 2,
// insertion point (5, 2) and text elevation 1, the block point (1, 0, 0) goes to (0, 1, 0), (0, 2,
// 0) and finally (5, 4, 1).
OdGeMatrix3d OdDbDimensionImpl::blockTransform() const {
  const double rotation = std::fabs(m_group54Value) > kAngleLimit ? 0.0 : m_group54Value;
  return OdGeMatrix3d::planeToWorld(m_normal) *
         OdGeMatrix3d::translation(
             OdGeVector3d(m_cloneInsertionPoint.x, m_cloneInsertionPoint.y, m_textPosition.z)) *
         OdGeMatrix3d::scaling(OdGeScale3d(m_blockScale[0], m_blockScale[1], m_blockScale[2])) *
         OdGeMatrix3d::rotation(rotation, OdGeVector3d::kZAxis);
}

// The id is followed only when the dimension is in a database. If it opens nothing, or something
// that is not a block record, the in-memory block is the fallback, and the result may be null.
OdRxObjectPtr OdDbDimensionImpl::blockForDrawing() const {
  if (database()) {
    OdDbObjectPtr block = m_dimBlockId.openObjectOrNull();
    if (!OdDbBlockTableRecord::cast(block.get()).isNull())
      return block;
  }
  return m_inMemoryBlock;
}

// Same lookup as blockForDrawing, but on the block id and cached block of the given scale. There
// is no fall back to the dimension's own block, so a null result means this scale has no block
// yet, which is what makes drawBlock rebuild.
OdRxObjectPtr
OdDbDimensionImpl::blockForContext(const OdDbDimensionObjectContextData* context) const {
  if (!context)
    return blockForDrawing();
  if (database()) {
    OdDbObjectPtr block = context->blockId().openObjectOrNull();
    if (!OdDbBlockTableRecord::cast(block.get()).isNull())
      return block;
  }
  return OdRxObjectPtr(context->cachedBlock().get());
}

// Null when the dimension has no data for the current scale; callers then use the dimension's own
// fields.
OdDbDimensionObjectContextDataPtr
OdDbDimensionImpl::currentContext(const OdDbDimension* dimension) {
  const OdDbObjectContextDataPtr data = getImpl(dimension)->getCurrentContextData(dimension);
  if (data.isNull())
    return OdDbDimensionObjectContextDataPtr();
  return OdDbDimensionObjectContextData::castChecked(data.get());
}

// Getters use this one: for the default context it returns null, so they read the dimension's own
// fields, which the setters keep in step with the default context. Setters use currentContext
// instead, because they have to write the default context too.
OdDbDimensionObjectContextDataPtr
OdDbDimensionImpl::nonDefaultContext(const OdDbDimension* dimension) {
  OdDbDimensionObjectContextDataPtr data = currentContext(dimension);
  if (!data.isNull() && data->isDefaultContext())
    data.release();
  return data;
}

// Only the id is stored. The persistent reactors that OdDbDimension::setDimensionStyle moves
// between the styles are not touched here.
void OdDbDimensionImpl::setDimensionStyleByName(const OdString& name, OdDbDatabase* database) {
  if (!database)
    throw OdError(eNoDatabase);
  m_dimStyleId = oddbDimStyleIdByName(database, name);
}

// Gives an empty name when the style id is null or does not open as a symbol table record.
OdString OdDbDimensionImpl::dimensionStyleName() const {
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(m_dimStyleId.openObjectOrNull().get());
  return record.isNull() ? OdString() : record->getName();
}

// Answers a null id, without throwing, when there is no database or its style table does not open.
// setDimensionStyleByName therefore checks the database itself before calling.
OdDbObjectId oddbDimStyleIdByName(OdDbDatabase* database, const OdString& name) {
  if (!database)
    return OdDbObjectId();
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrNull());
  return table.isNull() ? OdDbObjectId() : table->getAt(name);
}

// Takes m_arcPoint as plane coordinates and replaces it with the world point. For a normal along Z
// both systems coincide and nothing is done. It must run once per point: a second call would map
// an already converted point again.
void oddbR12ArcPointToWorld(OdDbDimensionImpl* impl) {
  if (impl->m_normal != OdGeVector3d::kZAxis)
    impl->m_arcPoint.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
}

// Moves the fields by three rules: world points by the transform itself, plane coordinates by the
// map from the old plane to the new one, and angles by mapping their direction. With `copy` set,
// the horizontal rotation of some kinds is mapped as well. The block of a dimension in a database
// is not moved here.
OdResult OdDbDimensionImpl::transformBy(const OdGeMatrix3d& transform, bool copy) {
  const OdGeVector3d oldNormal = m_normal;
  OdGeVector3d newNormal = m_normal;
  newNormal.transformBy(transform);
  // Tested before a field is changed, so a transform that collapses the normal leaves the
  // dimension as it was.
  if (newNormal.isZeroLength(OdGeTol(1e-10)))
    return eCannotTransformByNonUniformScalingMatrix;
  newNormal.normalize(OdGeTol(1e-10));
  // Read from right to left: old plane coordinates to world, the transform, then world to the new
  // plane. It needs the old normal, so it is built before m_normal is replaced.
  const OdGeMatrix3d planeMap =
      OdGeMatrix3d::worldToPlane(newNormal) * transform * OdGeMatrix3d::planeToWorld(oldNormal);
  // Angle of a direction in the old plane, mapped into the new one.
  const auto mapAngle = [&planeMap](double angle) {
    // A vector is mapped, so the shift of the transform has no effect, and the result lies between
    // -pi and pi. Mirroring X with the normal along Z turns 30 degrees into 150; a turn by 90
    // degrees turns 0 into 90.
    OdGeVector3d direction(std::cos(angle), std::sin(angle), 0.0);
    direction.transformBy(planeMap);
    return std::atan2(direction.y, direction.x);
  };
  const OdUInt8 type = dimensionType();
  // Radial kinds: the leader's far end follows the geometry.
  OdGePoint3d leaderEnd;
  // The far end of the leader is not stored, only its length. It has to be worked out from the old
  // points, before m_dimLinePoint and the curve point move.
  const bool radial = type == kRadial || type == kDiametric;
  if (radial) {
    // The leader runs along the line from the curve point to m_dimLinePoint, the centre of a
    // radial or the opposite point of a diametric dimension. If the two coincide there is no
    // direction to normalise, and the horizontal rotation, stored with its sign reversed, supplies
    // one.
    OdGeVector3d direction = m_dimLinePoint - m_definitionPoints[2];
    if (direction.isZeroLength(OdGeTol(1e-10)))
      direction =
          OdGeVector3d(std::cos(-m_horizontalRotation), std::sin(-m_horizontalRotation), 0.0);
    else
      direction.normalize();
    leaderEnd = m_definitionPoints[2] + direction * m_leaderLength;
  }

  m_normal = newNormal;
  // Done here for all kinds, since each one keeps a world point in this field. The cases below
  // must not move it again.
  m_dimLinePoint.transformBy(transform);
  // The text position is held in plane coordinates, with the elevation as its z, so it takes the
  // plane map and not the transform.
  m_textPosition.transformBy(planeMap);
  // Without a database the placement of the block is moved along with the points, so that the
  // in-memory block is drawn in the new place.
  if (!database()) {
    OdGePoint3d insertion(m_cloneInsertionPoint.x, m_cloneInsertionPoint.y, 0.0);
    insertion.transformBy(planeMap);
    m_cloneInsertionPoint.set(insertion.x, insertion.y);
    // The limit comes first, so an out-of-range angle is mapped as 0 and the stored result is an
    // ordinary angle again.
    m_group54Value = mapAngle(std::fabs(m_group54Value) > kAngleLimit ? 0.0 : m_group54Value);
    // The lengths of the transformed axes are the scale factors: under a scaling by 2 a block
    // scale of 1.5 becomes 3.
    m_blockScale[0] *= transform.getXAxis().length();
    m_blockScale[1] *= transform.getYAxis().length();
    m_blockScale[2] *= transform.getZAxis().length();
  }

  switch (type) {
  case kRotated: {
    m_definitionPoints[0].transformBy(transform);
    m_definitionPoints[1].transformBy(transform);
    // An oblique angle of 0 stands for extension lines at a right angle to the dimension line. It
    // is made explicit for the mapping and turned back into 0 afterwards. With rotation 15 degrees
    // and oblique 0, a turn by 30 degrees maps 15 to 45 and 105 to 135; the difference is 90, so 0
    // is stored.
    const double oblique = std::fabs(m_obliqueAngle) <= 1e-10 ? M_PI_2 : m_obliqueAngle;
    const double rotation = mapAngle(m_rotation);
    // The oblique angle is relative to the rotation, so the absolute direction of the extension
    // lines is mapped and the new rotation taken off again.
    double newOblique = mapAngle(m_rotation + oblique) - rotation;
    if (std::fabs(newOblique - M_PI_2) <= 1e-10)
      newOblique = 0.0;
    m_rotation = rotation;
    m_obliqueAngle = newOblique;
    break;
  }
  case kAligned:
  case kThreePointAngular:
  case kOrdinate:
    for (OdGePoint3d& point : m_definitionPoints)
      point.transformBy(transform);
    break;
  // The arc point of this kind is a world point outside the definition points array and has to be
  // moved separately.
  case kTwoLineAngular:
    for (OdGePoint3d& point : m_definitionPoints)
      point.transformBy(transform);
    m_arcPoint.transformBy(transform);
    break;
  // The two leader points exist only in the arc length implementation. The cast holds because the
  // type has just been tested.
  case kArcLength: {
    auto* arc = static_cast<OdDbArcDimensionImpl*>(this);
    for (OdGePoint3d& point : m_definitionPoints)
      point.transformBy(transform);
    m_arcPoint.transformBy(transform);
    arc->m_leader1.transformBy(transform);
    arc->m_leader2.transformBy(transform);
    break;
  }
  case kJoggedRadius:
    for (OdGePoint3d& point : m_definitionPoints)
      point.transformBy(transform);
    m_arcPoint.transformBy(transform);
    break;
  case kRadial:
  case kDiametric: {
    // The curve point and the saved leader end are both moved before the distance between them is
    // taken, so the length follows the scale of the transform.
    m_definitionPoints[2].transformBy(transform);
    leaderEnd.transformBy(transform);
    const double length = leaderEnd.distanceTo(m_definitionPoints[2]);
    // A distance has no sign, so a negative leader length gets its sign back: -3 under a scaling
    // by 2 becomes -6.
    m_leaderLength = m_leaderLength < 0.0 ? -length : length;
    break;
  }
  default:
    break;
  }
  // Only subGetTransformedCopy asks for this; subTransformBy leaves the horizontal rotation alone.
  // The field holds the negated angle, hence the two minus signs: a turn by 30 degrees about Z
  // takes 0 to -30 degrees.
  if (copy && (type == kRadial || type == kDiametric || type == kOrdinate || type == kJoggedRadius))
    m_horizontalRotation = -mapAngle(-m_horizontalRotation);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Common data

namespace {

OdDbDimensionImpl* implOf(const OdDbDimension* dimension) {
  return OdDbDimensionImpl::getImpl(dimension);
}

} // namespace

// A non-default scale supplies x and y only. The elevation is common to all scales and comes from
// the dimension, after which the point goes from the plane to the world.
OdGePoint3d OdDbDimension::textPosition() const {
  requireOpenForRead();
  const OdDbDimensionImpl* impl = implOf(this);
  OdGePoint3d position = impl->m_textPosition;
  if (const OdDbDimensionObjectContextDataPtr context =
          OdDbDimensionImpl::nonDefaultContext(this)) {
    const OdGePoint2d location = context->textPosition();
    position.x = location.x;
    position.y = location.y;
  }
  return position.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
}

// The world point is first brought into the plane. In a non-default scale the dimension itself
// takes only the elevation, and x and y go to the context; in the default one both places are
// written, so textPosition can read the dimension's own field.
void OdDbDimension::setTextPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbDimensionImpl* impl = implOf(this);
  OdGePoint3d inPlane = position;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(this);
  if (context.isNull() || context->isDefaultContext())
    impl->m_textPosition = inPlane;
  else
    impl->m_textPosition.z = inPlane.z;
  if (!context.isNull())
    context->setTextPosition(OdGePoint2d(inPlane.x, inPlane.y));
}

bool OdDbDimension::isUsingDefaultTextPosition() const {
  requireOpenForRead();
  if (const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::nonDefaultContext(this))
    return context->defaultTextPosition();
  return !implOf(this)->isUserPositioned();
}

// Marks the text as placed by the user without moving it. In a non-default scale only that scale's
// flag changes; useDefaultTextPosition is the exact reverse.
void OdDbDimension::useSetTextPosition() {
  requireOpenForWrite();
  const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(this);
  if (context.isNull() || context->isDefaultContext())
    implOf(this)->setUserPositioned(true);
  if (!context.isNull())
    context->setDefaultTextPosition(false);
}

void OdDbDimension::useDefaultTextPosition() {
  requireOpenForWrite();
  const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(this);
  if (context.isNull() || context->isDefaultContext())
    implOf(this)->setUserPositioned(false);
  if (!context.isNull())
    context->setDefaultTextPosition(true);
}

OdGeVector3d OdDbDimension::normal() const {
  requireOpenForRead();
  return implOf(this)->m_normal;
}

// Stores a unit vector and throws eInvalidInput for a zero one. The plane coordinates are kept as
// they are, so the text position and the block change their place in the world; the world points
// do not.
void OdDbDimension::setNormal(const OdGeVector3d& normal) {
  requireOpenForWrite();
  OdGeVector3d unit = normal;
  if (unit.isZeroLength())
    throw OdError(eInvalidInput);
  implOf(this)->m_normal = unit.normalize();
}

// The same z serves as the height of the block in blockTransform, and resetBlockInsertion sets it
// to 0.
double OdDbDimension::elevation() const {
  requireOpenForRead();
  return implOf(this)->m_textPosition.z;
}

// Makes a getter and setter pair on one implementation field. The setter stores the value as
// given, without a range check, and neither looks at the annotation contexts: these values are the
// same for all scales.
#define OD_DIMENSION_VALUE(Type, getter, setter, field)                                            \
  Type OdDbDimension::getter() const {                                                             \
    requireOpenForRead();                                                                          \
    return implOf(this)->field;                                                                    \
  }                                                                                                \
  void OdDbDimension::setter(Type value) {                                                         \
    requireOpenForWrite();                                                                         \
    implOf(this)->field = value;                                                                   \
  }

OD_DIMENSION_VALUE(double, textRotation, setTextRotation, m_textRotation)
OD_DIMENSION_VALUE(double, horizontalRotation, setHorizontalRotation, m_horizontalRotation)
OD_DIMENSION_VALUE(double, measurement, setMeasurement, m_measurement)
OD_DIMENSION_VALUE(OdInt32, textAttachment, setTextAttachment, m_attachment)
OD_DIMENSION_VALUE(OdInt32, textLineSpacingStyle, setTextLineSpacingStyle, m_lineSpacingStyle)
OD_DIMENSION_VALUE(double, textLineSpacingFactor, setTextLineSpacingFactor, m_lineSpacingFactor)

OdString OdDbDimension::dimensionText() const {
  requireOpenForRead();
  return implOf(this)->m_dimensionText;
}

void OdDbDimension::setDimensionText(const OdString& text) {
  requireOpenForWrite();
  implOf(this)->m_dimensionText = text;
}

bool OdDbDimension::dimBlockOwn() const {
  requireOpenForRead();
  return implOf(this)->isOwnBlock();
}

OdDbObjectId OdDbDimension::dimensionStyle() const {
  requireOpenForRead();
  return implOf(this)->m_dimStyleId;
}

// The dimension is a persistent reactor of its style, so a change of style moves that link: off
// the old style, while m_dimStyleId still names it, and onto the new one. An unchanged id or a new
// object skips this, and a style that does not open is passed over.
void OdDbDimension::setDimensionStyle(const OdDbObjectId& styleId) {
  OdDbDimensionImpl* impl = implOf(this);
  if (styleId != impl->m_dimStyleId && !isNewObject()) {
    if (const OdDbObjectPtr old = impl->m_dimStyleId.openObjectOrNull(OdDb::kForWrite))
      old->removePersistentReactor(objectId());
    if (const OdDbObjectPtr style = styleId.openObjectOrNull(OdDb::kForWrite))
      style->addPersistentReactor(objectId());
  }
  requireOpenForWrite();
  impl->m_dimStyleId = styleId;
}

// ---------------------------------------------------------------------------------------------
// The block

OdDbObjectId OdDbDimension::dimBlockId() const {
  // The current scale's block wins over the dimension's own, and this includes the default
  // context. That is why setDimBlockId writes the id to both.
  requireOpenForRead();
  if (const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(this))
    return context->blockId();
  return implOf(this)->m_dimBlockId;
}

// `own` says whether the block belongs to this dimension alone; dimBlock opens it for change only
// then. The flag is kept on the dimension, not per scale. A non-null id also drops the in-memory
// block.
void OdDbDimension::setDimBlockId(const OdDbObjectId& blockId, bool own) {
  requireOpenForWrite();
  OdDbDimensionImpl* impl = implOf(this);
  impl->setDimBlockId(blockId);
  impl->setOwnBlock(own);
  if (const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(this))
    context->setBlockId(blockId);
}

OdGeMatrix3d OdDbDimension::blockTransform() const {
  requireOpenForRead();
  return implOf(this)->blockTransform();
}

// Leaves only the plane-to-world part in blockTransform, as suits a block made in plane
// coordinates. The text keeps its x and y but loses its elevation. With the normal along Z the
// transform becomes the identity and drawBlock pushes nothing.
void OdDbDimension::resetBlockInsertion() {
  requireOpenForWrite();
  OdDbDimensionImpl* impl = implOf(this);
  impl->m_cloneInsertionPoint = OdGePoint2d::kOrigin;
  impl->m_textPosition.z = 0.0;
  impl->m_blockScale[0] = impl->m_blockScale[1] = impl->m_blockScale[2] = 1.0;
  impl->m_group54Value = 0.0;
}

// Opens the block. For reading, it returns what there is, possibly null. For writing, it makes
// sure of a block that this dimension may change, and creates one if needed; in a database this
// goes into the block table, otherwise it is held in memory.
OdDbObjectPtr OdDbDimension::dimBlock(OdDb::OpenMode mode) {
  OdDbDimensionImpl* impl = implOf(this);
  // Null passes through, since a missing block is an ordinary case; an id that leads to another
  // kind of object throws.
  const auto asBlock = [](const OdDbObjectPtr& object) {
    if (!object.isNull() && OdDbBlockTableRecord::cast(object.get()).isNull())
      throw OdError(eNotThatKindOfClass);
    return object;
  };
  OdDbDatabase* db = database();
  if (db) {
    if (mode != OdDb::kForWrite)
      return asBlock(impl->m_dimBlockId.openObjectOrNull(OdDb::kForRead));
    // Erased blocks are opened too, so that the dimension's own erased block can be brought back
    // below and used again.
    OdDbObjectPtr block = asBlock(impl->m_dimBlockId.openObjectOrNull(OdDb::kForWrite, true));
    if (!block.isNull() && impl->isOwnBlock()) {
      if (block->isErased())
        block->erase(false);
      return block;
    }
    // Reached when there is no block or it is not the dimension's own. A shared block is not
    // changed: the dimension gets a new one, and the old one stays as it is for its other users.
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr created = OdDbBlockTableRecord::createObject();
    created->setName(OdString(u"*D"));
    const OdDbObjectId id = table->add(created.get());
    // Marks the new block as owned, so the next call for writing finds and reuses it. It also
    // updates the current scale and drops a block held in memory.
    setDimBlockId(id, true);
    created->openBlockBegin(OdDb::kForRead);
    created->openBlockEnd(OdDb::kForRead);
    return created;
  }
  if (mode == OdDb::kForWrite) {
    OdDbObjectPtr block = OdDbObject::cast(impl->inMemoryBlock().get());
    if (!block.isNull() && impl->isOwnBlock() && block->database())
      return block;
    const OdDbBlockTableRecordPtr created = OdDbBlockTableRecord::createObject();
    created->setName(OdString(u"*D"));
    setInMemoryDimBlock(created.get());
    return created;
  }
  // Without a database the stored id is still tried first for reading, and the in-memory block is
  // the fallback.
  OdDbObjectPtr block = asBlock(impl->m_dimBlockId.openObjectOrNull(OdDb::kForRead));
  return block.isNull() ? OdDbObject::cast(impl->inMemoryBlock().get()) : block;
}

void OdDbDimension::setInMemoryDimBlock(OdDbBlockTableRecord* block) {
  requireOpenForWrite();
  implOf(this)->setInMemoryBlock(OdRxObjectPtr(block));
}

// Puts a copy of the dimension's text field on the target in place of the field it had. Throws
// eInvalidInput when the dimension has no such field, before the target is touched.
void OdDbDimension::copyTextFieldTo(OdDbObject* target) {
  requireOpenForWrite();
  const OdChar kTextField[] = u"TEXT";
  const OdDbFieldPtr field = OdDbField::cast(openField(kTextField, OdDb::kForWrite).get());
  if (field.isNull())
    throw OdError(eInvalidInput);
  target->removeFieldByName(kTextField);
  const OdDbFieldPtr copy = OdDbField::castChecked(field->cloneObject().get());
  target->setField(kTextField, copy.get());
  // The children are read from the source field and cloned one by one under the copy. A child that
  // does not open is left out.
  for (OdUInt32 index = 0; index < field->childCount(); ++index) {
    const OdDbFieldPtr child = field->openChild(index, OdDb::kForRead);
    if (!child.isNull())
      copy->setField(OdString(), OdDbField::castChecked(child->cloneObject().get()).get());
  }
}

// Looks through the persistent reactors and stops at the first match. The class is compared by
// name, so this code needs no type for it. Reactors that do not open are passed over.
bool oddbHasAssocDependency(const OdDbObject* object) {
  const OdString kDependency(u"AcDbAssocDependency");
  for (const OdDbObjectId& id : object->getPersistentReactors()) {
    const OdDbObjectPtr reactor = id.openObjectOrNull();
    if (!reactor.isNull() && (reactor->getRxClass()->dxfClassName() == kDependency ||
                              oddbIsKindOrProxyOf(reactor.get(), kDependency)))
      return true;
  }
  return false;
}

// False when the layer cannot be opened, so such a dimension is treated as an ordinary one.
bool OdDbDimension::isOnConstraintsLayer() const {
  const OdDbSymbolTableRecordPtr layer =
      OdDbSymbolTableRecord::cast(layerId().openObjectOrNull().get());
  return !layer.isNull() && layer->getName() == OdString(kConstraintsLayer);
}

// ---------------------------------------------------------------------------------------------
// Drawing and geometry

bool OdDbDimension::isPlanar() const {
  return true;
}

// The plane goes through m_dimLinePoint, which is a different point in each kind: the centre of a
// radial dimension, for example, or the origin of an ordinate one.
OdResult OdDbDimension::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDbDimensionImpl* impl = implOf(this);
  plane.set(impl->m_dimLinePoint, impl->m_normal);
  planarity = 1;
  return eOk;
}

OdUInt32 OdDbDimension::subSetAttributes(OdGiDrawableTraits* traits) const {
  return OdDbEntity::subSetAttributes(traits) | kDrawableIsEntity | kDrawableIsCompoundObject |
         0x80;
}

// Draws the block of the given scale, or the dimension's own when `context` is null. With
// `rebuild`, a missing block is made first. If there is still none, nothing is drawn and no error
// is raised.
void OdDbDimension::drawBlock(OdGiGeometry& geometry, const OdDbDimensionObjectContextData* context,
                              bool rebuild) const {
  const OdDbDimensionImpl* impl = implOf(this);
  OdRxObjectPtr block = impl->blockForContext(context);
  if (block.isNull() && rebuild && !isOnConstraintsLayer()) {
    oddbRebuildDimensionForDrawing(this);
    // Looked up again, because the rebuild stores its result in the dimension or its context and
    // does not return it.
    block = impl->blockForContext(context);
  }
  const OdGiDrawable* drawable = dynamic_cast<const OdGiDrawable*>(block.get());
  if (!drawable)
    return;
  const OdGeMatrix3d placement = impl->blockTransform();
  const bool push = !placement.isEqualTo(OdGeMatrix3d::kIdentity);
  if (!push) {
    geometry.draw(drawable);
    return;
  }
  geometry.pushModelTransform(placement);
  // The destructor pops the transform, so the stack of the geometry is balanced again even if
  // drawing the block throws.
  struct Pop {
    OdGiGeometry& geometry;
    ~Pop() { geometry.popModelTransform(); }
  } pop{geometry};
  geometry.draw(drawable);
}

// False asks for a call of subViewportDraw per viewport, which a constraint dimension needs
// because its text size depends on the pixel density. Other dimensions are finished here.
bool OdDbDimension::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  if (isOnConstraintsLayer())
    return false;
  const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(this);
  drawBlock(worldDraw->geometry(), context.get());
  return true;
}

void OdDbDimension::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  if (!isOnConstraintsLayer()) {
    // The scale data come from the viewport and not from the current scale of the dimension, so
    // each viewport can show its own. A dimension not visible in the viewport ends here; one
    // without data is drawn from its own block.
    OdDbObjectContextDataPtr data;
    if (!oddbAnnotationVisibleInViewport(viewportDraw, this, data))
      return;
    OdDbDimensionObjectContextDataPtr context;
    if (!data.isNull())
      context = OdDbDimensionObjectContextData::castChecked(data.get());
    drawBlock(viewportDraw->geometry(), context.get());
    return;
  }
  // A constraint dimension: a grey copy whose text stands 12 pixels high.
  OdDbDimensionPtr copy;
  try {
    OdGePoint2d density;
    viewportDraw->viewport().getPixelDensity(OdGePoint3d::kOrigin, density);
    // All changes below go to a clone, so drawing does not alter the dimension in the drawing.
    copy = OdDbDimension::castChecked(cloneObject().get());
    const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
    // The record starts with the dimension's present values and serves as a scratch style. It is
    // not added to a style table: the changed values are applied to the copy alone, which keeps
    // its style id.
    getDimstyleData(record.get());
    OdCmColor grey;
    grey.setRGB(186, 186, 186);
    record->setDimclrd(grey);
    record->setDimclre(grey);
    record->setDimclrt(grey);
    record->setDimtad(1);
    record->setDimsah(false);
    record->setDimblk(oddbFindOrCreateArrowBlock(u"_ClosedBlank", database()));
    record->setDimatfit(2);
    oddbSetDimStyleData(implOf(copy.get())->dimStyleId(), copy.get(), record.get());
    copy->useDefaultTextPosition();
    // An empty text stands for the measured value and must stay empty. With the font prefix alone
    // it would count as a text of its own and hide the measurement.
    if (!copy->dimensionText().isEmpty())
      copy->setDimensionText(OdString(u"\\Fsimplex.shx;") + copy->dimensionText());
    const double textHeight = copy->dimtxt();
    // The 12 pixels are turned into drawing units and divided by the text height. At 4 pixels per
    // unit and height 0.5 that is 12 / 4 = 3 units and a scale of 3 / 0.5 = 6. The test above
    // avoids a division by zero and then leaves the scale unchanged.
    if (density.x > 0.0 && textHeight > 0.0)
      copy->setDimscale((12.0 / density.x) / textHeight);
    // The copy gets a block of its own from the recompute extension; without one the stored
    // block is drawn.
    const OdDbDimensionRecomputePEPtr extension = copy->recomputePE();
    if (extension.isNull()) {
      copy.release();
    } else {
      // The clone still refers to the block of the original. Both the id and the in-memory block
      // are cleared before the recompute, so that it fills a new block; clearing the id alone
      // would keep the in-memory one.
      OdDbDimensionImpl* copyImpl = implOf(copy.get());
      copyImpl->setDimBlockId(OdDbObjectId());
      copyImpl->setInMemoryBlock(OdRxObjectPtr());
      extension->recomputeDimBlock(copy.get(), nullptr);
    }
  } catch (const OdError&) {
    // A copy that cannot be styled: the stored block as it is.
    copy.release();
  }
  // No rebuild in either case: the copy has just been recomputed, and the stored block is shown as
  // it is or not at all.
  if (copy.isNull())
    drawBlock(viewportDraw->geometry(), nullptr, false);
  else
    copy->drawBlock(viewportDraw->geometry(), nullptr, false);
}

// The entities are gathered by a drawer that is given the dimension. Constraint dimensions are
// refused with eInvalidInput and leave the array as it was.
OdResult OdDbDimension::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  if (isOnConstraintsLayer())
    return eInvalidInput;
  OdGiDrawObjectForExplodeDimension drawer;
  return drawer.explode(this, entities);
}

void OdDbDimension::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject,
                                  OdDbIdMapping& idMap) {
  OdDbEntity::appendToOwner(idPair, ownerObject, idMap);
  if (idMap.cloneContext() != OdDb::kDcDeepClone)
    return;
  // In a deep clone, the new dimension owns its block only if the source owned one and that block
  // was cloned in the same operation. Otherwise source and clone refer to the same block, and
  // ownership by both would let a change of one alter the other. It also stays false when the
  // source does not open.
  bool own = false;
  if (const OdDbDimensionPtr source =
          OdDbDimension::cast(idPair.key().openObjectOrNull(OdDb::kForRead))) {
    OdDbIdPair blockPair(implOf(source.get())->dimBlockId());
    own = !blockPair.key().isNull() && idMap.lookup(blockPair) && blockPair.isCloned() &&
          implOf(source.get())->isOwnBlock();
  }
  implOf(this)->setOwnBlock(own);
  if (!own && isWriteEnabled())
    requireOpenForWrite();
}

// Handles one clash of names: if the dimension shows a named block and the destination already has
// a block of that name, the clone gives up the block, so it does not show the destination's
// different content. Marked as owning, it gets a block of its own later. Anonymous blocks and
// clones within one database are left alone.
OdDbObjectPtr OdDbDimension::subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const {
  const OdDbObjectPtr clone = OdDbEntity::subWblockClone(idMap, owner);
  const OdInt32 context = idMap.cloneContext();
  if (clone.isNull() || !(context == OdDb::kDcMove || (context >= 8 && context <= 11)))
    return clone;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(implOf(this)->dimBlockId().openObjectOrNull(OdDb::kForRead));
  OdDbDatabase* destination = idMap.destinationDatabase();
  if (block.isNull() || block->isAnonymous() || !destination || destination == database())
    return clone;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(destination->getBlockTableId().openObjectOrNull(OdDb::kForRead));
  if (!table.isNull() && table->has(block->getName())) {
    OdDbDimensionImpl* cloneImpl = implOf(OdDbDimension::castChecked(clone.get()));
    cloneImpl->setDimBlockId(OdDbObjectId());
    cloneImpl->setOwnBlock(true);
  }
  return clone;
}

OdResult OdDbDimension::explodeGeometry(OdRxObjectPtrArray& entities) const {
  return explode(entities);
}

OdResult OdDbDimension::subTransformBy(const OdGeMatrix3d& transform) {
  // Angles and lengths are stored as single numbers and would have no meaning under unequal
  // scaling. The refusal comes before the dimension is opened for writing.
  if (!transform.isUniformOrthogonal(OdGeTol(1e-10)))
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  const OdResult result = implOf(this)->transformBy(transform, false);
  if (result != eOk)
    return result;
  // The data of every annotation scale follow.
  if (OdDbContextDataSubManager* contexts = implOf(this)->annotationScaleContexts()) {
    // The data of all scales are moved, not only the current one, otherwise text and dimension
    // line would stay behind when another scale becomes current.
    for (OdUInt32 index = 0; index < contexts->contextCount(); ++index) {
      const OdDbObjectContextDataPtr data = contexts->dataAt(index);
      if (!data.isNull())
        OdDbDimensionObjectContextData::castChecked(data.get())->transformBy(transform);
    }
  }
  transformJogBy(transform);
  transformXDataBy(transform);
  return eOk;
}

// The dimension itself is only read. `copy` is set only on success; on an error the clone is
// dropped and the caller's pointer keeps its value.
OdResult OdDbDimension::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                              OdSmartPtr<OdDbEntity>& copy) const {
  if (!transform.isUniformOrthogonal(OdGeTol(1e-10)))
    return eCannotTransformByNonUniformScalingMatrix;
  const OdDbDimensionPtr clone = OdDbDimension::castChecked(cloneObject().get());
  const OdResult result = implOf(clone.get())->transformBy(transform, true);
  if (result != eOk)
    return result;
  clone->transformXDataBy(transform);
  copy = clone;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// The kinds' points

#define OD_DIMENSION_POINT(Class, getter, setter, expr)                                            \
  OdGePoint3d Class::getter() const {                                                              \
    requireOpenForRead();                                                                          \
    const OdDbDimensionImpl* impl = implOf(this);                                                  \
    return expr;                                                                                   \
  }                                                                                                \
  void Class::setter(const OdGePoint3d& point) {                                                   \
    requireOpenForWrite();                                                                         \
    OdDbDimensionImpl* impl = implOf(this);                                                        \
    expr = point;                                                                                  \
  }
// Takes a bare field name of OdDbDimensionImpl. The point macro above takes a whole expression on
// `impl` instead, so that it can reach array elements and fields of a derived implementation.
#define OD_DIMENSION_DOUBLE(Class, getter, setter, field)                                          \
  double Class::getter() const {                                                                   \
    requireOpenForRead();                                                                          \
    return implOf(this)->field;                                                                    \
  }                                                                                                \
  void Class::setter(double value) {                                                               \
    requireOpenForWrite();                                                                         \
    implOf(this)->field = value;                                                                   \
  }

// Aligned and rotated dimensions have these members in common. In a non-default scale, setting the
// dimension line changes that scale only and the dimension's own point stands; in the default one
// both are written, since the getter then reads the dimension's field.
#define OD_LINEAR_DIMENSION(Class)                                                                 \
  OD_DIMENSION_POINT(Class, firstExtensionOrigin, setFirstExtensionOrigin,                         \
                     impl->m_definitionPoints[0])                                                  \
  OD_DIMENSION_POINT(Class, secondExtensionOrigin, setSecondExtensionOrigin,                       \
                     impl->m_definitionPoints[1])                                                  \
  OD_DIMENSION_DOUBLE(Class, obliqueAngle, setObliqueAngle, m_obliqueAngle)                        \
  /* The dimension line location is kept per annotation scale. */                                  \
  OdGePoint3d Class::dimensionLineLocation() const {                                               \
    requireOpenForRead();                                                                          \
    if (const OdDbDimensionObjectContextDataPtr context =                                          \
            OdDbDimensionImpl::nonDefaultContext(this))                                            \
      return OdDbAlignedDimensionObjectContextData::castChecked(context.get())->dimLinePoint();    \
    return implOf(this)->m_dimLinePoint;                                                           \
  }                                                                                                \
  void Class::setDimensionLineLocation(const OdGePoint3d& point) {                                 \
    requireOpenForWrite();                                                                         \
    const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(this);     \
    if (context.isNull() || context->isDefaultContext())                                           \
      implOf(this)->m_dimLinePoint = point;                                                        \
    if (!context.isNull())                                                                         \
      OdDbAlignedDimensionObjectContextData::castChecked(context.get())->setDimLinePoint(point);   \
  }

// The same fields serve different points from kind to kind. m_dimLinePoint, for example, is the
// arc location of a three-point angular, the end of the second line of a two-line angular, the
// centre of a radial and the origin of an ordinate dimension. Code that works on the fields
// directly has to look at the dimension type first.
OD_LINEAR_DIMENSION(OdDbAlignedDimension)
OD_LINEAR_DIMENSION(OdDbRotatedDimension)
OD_DIMENSION_DOUBLE(OdDbRotatedDimension, rotationAngle, setRotationAngle, m_rotation)

OD_DIMENSION_POINT(OdDb3PointAngularDimension, firstExtensionOrigin, setFirstExtensionOrigin,
                   impl->m_definitionPoints[0])
OD_DIMENSION_POINT(OdDb3PointAngularDimension, secondExtensionOrigin, setSecondExtensionOrigin,
                   impl->m_definitionPoints[1])
OD_DIMENSION_POINT(OdDb3PointAngularDimension, angleVertex, setAngleVertex,
                   impl->m_definitionPoints[2])
OD_DIMENSION_POINT(OdDb3PointAngularDimension, arcLocation, setArcLocation, impl->m_dimLinePoint)

OD_DIMENSION_POINT(OdDb2LineAngularDimension, firstLineStart, setFirstLineStart,
                   impl->m_definitionPoints[0])
OD_DIMENSION_POINT(OdDb2LineAngularDimension, firstLineEnd, setFirstLineEnd,
                   impl->m_definitionPoints[1])
OD_DIMENSION_POINT(OdDb2LineAngularDimension, secondLineStart, setSecondLineStart,
                   impl->m_definitionPoints[2])
OD_DIMENSION_POINT(OdDb2LineAngularDimension, secondLineEnd, setSecondLineEnd, impl->m_dimLinePoint)
OD_DIMENSION_POINT(OdDb2LineAngularDimension, arcLocation, setArcLocation, impl->m_arcPoint)

OD_DIMENSION_POINT(OdDbRadialDimension, centre, setCentre, impl->m_dimLinePoint)
OD_DIMENSION_POINT(OdDbRadialDimension, curvePoint, setCurvePoint, impl->m_definitionPoints[2])
OD_DIMENSION_DOUBLE(OdDbRadialDimension, leaderExtent, setLeaderExtent, m_leaderLength)

OD_DIMENSION_POINT(OdDbDiametricDimension, curvePoint, setCurvePoint, impl->m_definitionPoints[2])
OD_DIMENSION_POINT(OdDbDiametricDimension, oppositeCurvePoint, setOppositeCurvePoint,
                   impl->m_dimLinePoint)
OD_DIMENSION_DOUBLE(OdDbDiametricDimension, leaderExtent, setLeaderExtent, m_leaderLength)

OD_DIMENSION_POINT(OdDbOrdinateDimension, ordinateOrigin, setOrdinateOrigin, impl->m_dimLinePoint)
OD_DIMENSION_POINT(OdDbOrdinateDimension, featureLocation, setFeatureLocation,
                   impl->m_definitionPoints[0])
OD_DIMENSION_POINT(OdDbOrdinateDimension, leaderEnd, setLeaderEnd, impl->m_definitionPoints[1])

bool OdDbOrdinateDimension::measuresXAxis() const {
  requireOpenForRead();
  return implOf(this)->isOrdinateX();
}

// One flag holds the choice, so measuring along X and along Y exclude each other. The points are
// not changed, and neither is the stored measurement.
void OdDbOrdinateDimension::setMeasureXAxis() {
  requireOpenForWrite();
  implOf(this)->setOrdinateX(true);
}

void OdDbOrdinateDimension::setMeasureYAxis() {
  requireOpenForWrite();
  implOf(this)->setOrdinateX(false);
}

// ---------------------------------------------------------------------------------------------
// Arc length and jogged radius

namespace {

// The cast needs no test, because OdDbArcDimension is registered with this implementation class.
OdDbArcDimensionImpl* arcImplOf(const OdDbArcDimension* dimension) {
  return static_cast<OdDbArcDimensionImpl*>(implOf(dimension));
}

// Up to release 12, and release 14 as ASCII DXF, the kind has no form of its own: its exploded
// geometry in an anonymous block takes its place.
bool explodedForSave(OdDb::SaveType format, OdDb::DwgVersion version) {
  // Release 14 depends on the format: version 21 as DXF gives true, while version 21 as DWG gives
  // false and the dimension is saved as an object of its own kind.
  return int(version) <= 16 || (int(version) <= 21 && format == OdDb::kDxf);
}

// Shared by the two kinds that older releases lack. An object without an id is not in a database,
// so there is nothing to replace with a block, and it takes the ordinary path.
void decomposeNewKind(OdDbDimensionImpl* impl, OdDbObject* object, OdDb::SaveType format,
                      OdDb::DwgVersion version) {
  OdDbEntity* entity = OdDbEntity::cast(object).get();
  if (entity && !object->objectId().isNull() && explodedForSave(format, version))
    oddbExplodeIntoAnonymousBlock(entity, version, true);
  else
    impl->OdDbDimensionImpl::decomposeForSave(object, format, version);
}

// The graphics read from the file stand while the block they show is the one read (a rebuild
// drops them): made again, they would show the block's values as the file rounded them.
void writeKeptOrDrawnGraphics(const OdDbDimensionImpl* impl, const OdDbEntity* entity,
                              OdBinaryData& buffer, OdDb::DwgVersion version) {
  // Kept graphics are used only if there are some and they fit the release being written; in all
  // other cases the graphics are drawn anew.
  OdUInt32 size = 0;
  const OdUInt8* kept = impl->graphicsData(size);
  if (kept && size && oddbKeptGraphicsFitRelease(entity->database(), version)) {
    buffer.resize(size);
    std::copy(kept, kept + size, buffer.begin());
    return;
  }
  // The qualified name bypasses the overrides below, which call this function.
  impl->OdDbEntityImpl::writeProxyGraphics(entity, buffer, version);
}

} // namespace

void OdDbArcDimensionImpl::writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                                              OdDb::DwgVersion version) const {
  writeKeptOrDrawnGraphics(this, entity, buffer, version);
}

void OdDbRadialDimensionLargeImpl::writeProxyGraphics(const OdDbEntity* entity,
                                                      OdBinaryData& buffer,
                                                      OdDb::DwgVersion version) const {
  writeKeptOrDrawnGraphics(this, entity, buffer, version);
}

void OdDbArcDimensionImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                            OdDb::DwgVersion version) {
  decomposeNewKind(this, object, format, version);
}

void OdDbRadialDimensionLargeImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                    OdDb::DwgVersion version) {
  decomposeNewKind(this, object, format, version);
}

// The leader points belong to the derived implementation, so their expressions cast to it. The
// const_cast is there because one expression serves both the getter, where `impl` points to const,
// and the setter, which assigns to it.
OD_DIMENSION_POINT(OdDbArcDimension, arcLocation, setArcLocation, impl->m_arcPoint)
OD_DIMENSION_POINT(OdDbArcDimension, firstExtensionOrigin, setFirstExtensionOrigin,
                   impl->m_definitionPoints[0])
OD_DIMENSION_POINT(OdDbArcDimension, secondExtensionOrigin, setSecondExtensionOrigin,
                   impl->m_definitionPoints[1])
OD_DIMENSION_POINT(OdDbArcDimension, arcCentre, setArcCentre, impl->m_definitionPoints[2])
OD_DIMENSION_POINT(
    OdDbArcDimension, leader1Point, setLeader1Point,
    static_cast<OdDbArcDimensionImpl*>(const_cast<OdDbDimensionImpl*>(impl))->m_leader1)
OD_DIMENSION_POINT(
    OdDbArcDimension, leader2Point, setLeader2Point,
    static_cast<OdDbArcDimensionImpl*>(const_cast<OdDbDimensionImpl*>(impl))->m_leader2)

bool OdDbArcDimension::partialArc() const {
  requireOpenForRead();
  return arcImplOf(this)->m_partial;
}
// Changes the flag alone; the start and end parameters are kept and have to be set separately.
void OdDbArcDimension::setPartialArc(bool partial) {
  requireOpenForWrite();
  arcImplOf(this)->m_partial = partial;
}
double OdDbArcDimension::arcStartParameter() const {
  requireOpenForRead();
  return arcImplOf(this)->m_startParameter;
}
void OdDbArcDimension::setArcStartParameter(double parameter) {
  requireOpenForWrite();
  arcImplOf(this)->m_startParameter = parameter;
}
double OdDbArcDimension::arcEndParameter() const {
  requireOpenForRead();
  return arcImplOf(this)->m_endParameter;
}
void OdDbArcDimension::setArcEndParameter(double parameter) {
  requireOpenForWrite();
  arcImplOf(this)->m_endParameter = parameter;
}
bool OdDbArcDimension::leaderShown() const {
  requireOpenForRead();
  return arcImplOf(this)->m_leaderShown;
}
// Hiding the leader keeps its two points, so it can be shown again in the same place.
void OdDbArcDimension::setLeaderShown(bool shown) {
  requireOpenForWrite();
  arcImplOf(this)->m_leaderShown = shown;
}
// Not a field of the dimension: the value is that of the dimension variable, so a change of the
// variable shows here at once.
OdInt16 OdDbArcDimension::arcSymbolKind() const {
  return dimarcsym();
}

// Here the arc point holds the true centre of the large radius, and the first definition point the
// centre shown in its place. transformBy moves both, together with the jog and the curve point.
OD_DIMENSION_POINT(OdDbRadialDimensionLarge, displayedCentre, setDisplayedCentre,
                   impl->m_definitionPoints[0])
OD_DIMENSION_POINT(OdDbRadialDimensionLarge, jogLocation, setJogLocation,
                   impl->m_definitionPoints[1])
OD_DIMENSION_POINT(OdDbRadialDimensionLarge, curvePoint, setCurvePoint, impl->m_definitionPoints[2])
OD_DIMENSION_POINT(OdDbRadialDimensionLarge, largeRadiusCentre, setLargeRadiusCentre,
                   impl->m_arcPoint)

double OdDbRadialDimensionLarge::jogLineAngle() const {
  // Like the arc symbol, this comes from a dimension variable and has no setter here.
  return dimjogang();
}
// The flag and the two values of the extension arc are read through separate functions; start and
// end are returned without checking that the arc is on, so callers should ask this first.
bool OdDbRadialDimensionLarge::extensionArcEnabled() const {
  return radialExtensionOn();
}
double OdDbRadialDimensionLarge::extensionArcStart() const {
  return radialExtensionStart();
}
double OdDbRadialDimensionLarge::extensionArcEnd() const {
  return radialExtensionEnd();
}

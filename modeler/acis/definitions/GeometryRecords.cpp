/*
 * Reads and writes the geometric records of the model. Each record handles its base part first,
 * then its own fields in a fixed order, so every read and its write must be changed together.
 * Curve and surface records leave the geometry to a definition supplied by the derived class,
 * while a pcurve either embeds its own definition or points to an intcurve. For such a reference,
 * resolvePointers has to follow reading before the 2D curve can be fetched.
 */
#include "modeler/acis/definitions/GeometryRecords.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/geom/Par_cur.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/values/OdGeMatrix2d.h"

namespace ACIS {

namespace {

// First version in which a pcurve that refers to a curve carries its offset pair.
constexpr OdInt32 kOffsetVersion = 105;

// When the stream has no counts, the member keeps its value: after construction 0 for points,
// curves and surfaces, and 1 for pcurves.
void readExtraCount(AUXStreamIn& in, OdInt32& count) {
  if (!in.noGeometryCounts())
    in.readLong(count);
}

void writeExtraCount(AUXStreamOut& out, OdInt32 count) {
  if (!out.noGeometryCounts())
    out.writeLong(count);
}

} // namespace

Point::Point(File* file) : ENTITYPatTemplate(file) {}

Point::Point(File* file, const OdGePoint3d& position)
    : ENTITYPatTemplate(file), m_position(position) {}

// The count follows the position here, whereas curves and surfaces have it before their
// definition.
void Point::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPosition(m_position);
  readExtraCount(in, m_extraCount);
}

void Point::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writePosition(m_position);
  writeExtraCount(out, m_extraCount);
}

OdAnsiString Point::typeName(OdInt32 version) const {
  return joinTypeName("point", ENTITYPatTemplate::typeName(version));
}

// definition() is virtual, so the derived record decides which fields are read after the count.
void Curve::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  readExtraCount(in, m_extraCount);
  definition().read(in);
}

void Curve::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  writeExtraCount(out, m_extraCount);
  definition().write(out);
}

OdAnsiString Curve::typeName(OdInt32 version) const {
  return joinTypeName("curve", ENTITYPatTemplate::typeName(version));
}

void Surface::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  readExtraCount(in, m_extraCount);
  // Lets a derived record take in fields that stand between the count and the definition; the
  // default reads nothing.
  readBeforeDefinition(in);
  definition().read(in);
}

void Surface::readBeforeDefinition(AUXStreamIn&) {}

void Surface::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  writeExtraCount(out, m_extraCount);
  definition().write(out);
}

OdAnsiString Surface::typeName(OdInt32 version) const {
  return joinTypeName("surface", ENTITYPatTemplate::typeName(version));
}

PCurve::PCurve(File* file) : ENTITYPatTemplate(file), m_definition(file) {}

void PCurve::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readLong(m_type);
  // The type decides the layout of what follows, so it has to be read before anything else of the
  // pcurve's own.
  if (m_type != 0) {
    in.readPointer(m_curve);
    double u = 0.0;
    double v = 0.0;
    if (in.version() >= kOffsetVersion) {
      in.readDouble(u);
      in.readDouble(v);
    }
    // Runs for older streams too: at version 104 nothing is read and the offsets are set to (0,
    // 0), replacing earlier values.
    m_definition.setOffsets(u, v);
  } else {
    m_definition.read(in);
  }
  readExtraCount(in, m_extraCount);
}

void PCurve::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writeLong(m_type);
  if (m_type != 0) {
    out.writePointer(m_curve);
    if (out.version() >= kOffsetVersion) {
      out.writeDouble(m_definition.uOffset());
      out.writeDouble(m_definition.vOffset());
    }
  } else if (out.version() < kOffsetVersion) {
    out.writeLogical(m_definition.reversal());
    throw ABException(ABException::kUnresolved);
  } else {
    m_definition.write(out);
  }
  writeExtraCount(out, m_extraCount);
}

OdAnsiString PCurve::typeName(OdInt32 version) const {
  return joinTypeName("pcurve", ENTITYPatTemplate::typeName(version));
}

// The base resolves its own pointers first; m_curve is then looked up in the file this record
// belongs to.
void PCurve::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  m_curve.resolve(file(), collect);
}

// The caller's curve is assigned only after the checks have passed, so a false result leaves it as
// it was.
bool PCurve::toNurbs2d(OdGeNurbCurve2d& curve) const {
  if (m_type == 0) {
    // The cast gives null both for a missing subtype and for one that is not a Par_cur, and either
    // ends in false.
    const Par_cur* parameterCurve = dynamic_cast<const Par_cur*>(m_definition.subtype());
    const OdGeNurbCurve2d* nurbs = parameterCurve ? parameterCurve->parameterCurve() : nullptr;
    if (nurbs == nullptr)
      return false;
    // The curve is copied first, so the reversal and shift below leave the definition's own curve
    // unchanged.
    curve = *nurbs;
    if (m_definition.isReversed())
      curve.reverseParam();
    // Adds the offsets to the curve's coordinates: with offsets (0.5, 0), the point (0.2, 0.3)
    // moves to (0.7, 0.3).
    curve.transformBy(
        OdGeMatrix2d::translation(OdGeVector2d(m_definition.uOffset(), m_definition.vOffset())));
    return true;
  }
  // The sign is dropped to pick the curve: types 2 and -2 both give 2, the second parameter-space
  // curve. A type such as 3 has no curve and returns false.
  const OdInt32 which = m_type < 0 ? -m_type : m_type;
  if (which != 1 && which != 2)
    return false;
  // Null when the reference does not lead to an Intcurve record, since only that class offers the
  // two parameter-space curves.
  const Intcurve* intcurve = acisRecordAs<Intcurve>(m_curve);
  if (intcurve == nullptr)
    return false;
  const OdGeNurbCurve2d* nurbs = intcurve->intcurveDef().parameterCurve(which);
  if (nurbs == nullptr)
    return false;
  curve = *nurbs;
  return true;
}

} // namespace ACIS

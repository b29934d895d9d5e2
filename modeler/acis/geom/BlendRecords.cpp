/*
 * Reads and writes the parts of a blend: boundary geometries, supports, radii and the cross
 * section. The first three are stored as the name of their kind followed by their fields. Reading
 * looks the name up in a table, creates the object through the entry and lets it read itself;
 * writing puts out the object's name and then its fields in the same order. The stream's version
 * decides which fields exist and, for boundaries and supports, which name is used, so a read() and
 * its write() must change together. Supports can also look for the closest point on their
 * geometry.
 */
#include "modeler/acis/geom/BlendRecords.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/SplineDef.h"

#include "runtime/objects/OdError.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeTol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ACIS {

namespace {

// From this version on, supports use their long names and store three more fields.
constexpr OdInt32 kLongSupportNames = 21200;
// From this version on, boundaries are named by words instead of digits, and a circle stores its
// section type.
constexpr OdInt32 kWordNames = 200;
// Cross-section forms.
constexpr OdInt32 kThumbweights = 1;
constexpr OdInt32 kCircular = 0;
constexpr OdInt32 kRoundedChamfer = 3;
// Section types of a circle boundary.
constexpr OdInt32 kTorus = 1;
constexpr OdInt32 kPipe = 2;
constexpr OdInt32 kGivenTwist = 3;

// An owned named object, ABException 6 when there is none.
template <class T>
void writeOwned(const std::unique_ptr<T>& object, AUXStreamOut& out) {
  // A missing sub-object has no stored form, so the write stops here instead of leaving a gap that
  // would shift the fields after it.
  if (!object)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*object, out);
}

template <class Base, class T>
Base* create(File* file) {
  // A failed allocation gives null here, which createChecked() turns into an exception.
  return new (std::nothrow) T(file);
}

// The table's creator wrapped so that a failed allocation throws ABException 1.
template <class T, class Table>
T* createChecked(const typename Table::Entry* entry, File* file) {
  T* object = entry->create(file);
  if (object == nullptr)
    throw ABException(ABException::kCannotCreate);
  return object;
}

template <class T, class Table>
T* readByName(const typename Table::Entry* entry, File* file, AUXStreamIn& in) {
  // A null entry and the closing table entry, whose creator is null, both mean that the name is
  // unknown.
  if (entry == nullptr || entry->create == nullptr)
    throw ABException(ABException::kUnresolved);
  // The pointer owns the object while it reads itself, so an exception in read() frees it;
  // release() then hands it to the caller.
  std::unique_ptr<T> object(createChecked<T, Table>(entry, file));
  object->read(in);
  return object.release();
}

OdAnsiString boundaryName(OdInt32 version, const char* word, const char* digit) {
  // The table lists both forms, so reading accepts either one at any version. A circle is written
  // as "2" at version 106 and as "circle" at version 200.
  return OdAnsiString(version >= kWordNames ? word : digit);
}

OdAnsiString supportName(OdInt32 version, const char* longName, const char* shortName) {
  return OdAnsiString(version >= kLongSupportNames ? longName : shortName);
}

} // namespace

// --- Boundary geometries ----------------------------------------------------------------------

void BdyGeom::read(AUXStreamIn& in) {
  // The test is for 105 alone: that version stores just the value, and the other members keep what
  // they held. Version 106 has all the fields.
  if (in.version() != 105) {
    in.readLogical(boundaryCross);
    in.readVector(boundaryDirection);
    in.readLogical(boundarySmooth1).readLogical(boundarySmooth2);
  }
  in.readDouble(boundaryValue);
}

void BdyGeom::write(AUXStreamOut& out) {
  if (out.version() != 105) {
    out.writeLogical(boundaryCross);
    out.writeVector(boundaryDirection);
    out.writeLogical(boundarySmooth1).writeLogical(boundarySmooth2);
  }
  out.writeDouble(boundaryValue);
}

BdyGeom_Plane::BdyGeom_Plane(File* file) : BdyGeom(file) {}
BdyGeom_Plane::~BdyGeom_Plane() = default;

void BdyGeom_Plane::read(AUXStreamIn& in) {
  BdyGeom::read(in);
  in.readVector(planeDirection);
  in.readDouble(planeValue1).readDouble(planeValue2);
  // The old curve is dropped first, so a read that throws leaves null and not a curve from an
  // earlier record.
  planeCurve.reset();
  planeCurve.reset(readCurveDef(file(), in));
}

void BdyGeom_Plane::write(AUXStreamOut& out) {
  BdyGeom::write(out);
  out.writeVector(planeDirection);
  out.writeDouble(planeValue1).writeDouble(planeValue2);
  writeOwned(planeCurve, out);
}

AUXEntityName BdyGeom_Plane::factoryName(OdInt32 version) const {
  return boundaryName(version, "plane", "1");
}

BdyGeom_Circle::BdyGeom_Circle(File* file) : BdyGeom(file) {}
BdyGeom_Circle::~BdyGeom_Circle() = default;

void BdyGeom_Circle::read(AUXStreamIn& in) {
  BdyGeom::read(in);
  circleCurve.reset();
  // There are three layouts. Version 106 has its own and returns early, versions from 200 on store
  // a section type with matching data, and the rest store a single integer in that place.
  const OdInt32 version = in.version();
  if (version == 106) {
    circleCurve.reset(readCurveDef(file(), in));
    in.readLong(circleInteger1);
    // The centre is stored only after a non-zero integer, so the integer has to be read first.
    if (circleInteger1 != 0)
      in.readPosition(circleCentre);
    in.readDouble(circleValue1).readDouble(circleValue2);
    in.readLong(circleInteger2);
    return;
  }
  circleCurve.reset(readCurveDef(file(), in));
  if (version >= kWordNames) {
    in.readEnum(sectionType);
    // The section type decides what follows: a centre, a pcurve with a flag and a value, or two
    // vectors. Any other type has no data of its own, and reading goes on with the two values
    // after the branch.
    switch (sectionType.value()) {
    case kTorus:
      in.readPosition(circleCentre);
      break;
    case kPipe:
      pipeCurve.read(in);
      in.readLogical(pipeReverse).readDouble(pipeValue);
      break;
    case kGivenTwist:
      in.readVector(twistVector1).readVector(twistVector2);
      break;
    default:
      break;
    }
  } else {
    in.readLong(circleInteger3);
  }
  in.readDouble(circleValue1).readDouble(circleValue2);
  in.readLogical(circleReverse);
}

void BdyGeom_Circle::write(AUXStreamOut& out) {
  BdyGeom::write(out);
  // The output's version picks the layout, whatever version the record was read from. Members that
  // the input did not store go out with the values they hold.
  const OdInt32 version = out.version();
  writeOwned(circleCurve, out);
  if (version == 106) {
    out.writeLong(circleInteger1);
    if (circleInteger1 != 0)
      out.writePosition(circleCentre);
    out.writeDouble(circleValue1).writeDouble(circleValue2);
    out.writeLong(circleInteger2);
    return;
  }
  if (version >= kWordNames) {
    out.writeEnum(sectionType);
    switch (sectionType.value()) {
    case kTorus:
      out.writePosition(circleCentre);
      break;
    case kPipe:
      pipeCurve.write(out);
      out.writeLogical(pipeReverse).writeDouble(pipeValue);
      break;
    case kGivenTwist:
      out.writeVector(twistVector1).writeVector(twistVector2);
      break;
    default:
      break;
    }
  } else {
    out.writeLong(circleInteger3);
  }
  out.writeDouble(circleValue1).writeDouble(circleValue2);
  out.writeLogical(circleReverse);
}

AUXEntityName BdyGeom_Circle::factoryName(OdInt32 version) const {
  return boundaryName(version, "circle", "2");
}

// This kind reads three vectors and owns no object, so it has nothing to release first.
void BdyGeom_DegPoint::read(AUXStreamIn& in) {
  BdyGeom::read(in);
  in.readVector(degVector1).readVector(degVector2).readVector(degVector3);
}

void BdyGeom_DegPoint::write(AUXStreamOut& out) {
  BdyGeom::write(out);
  out.writeVector(degVector1).writeVector(degVector2).writeVector(degVector3);
}

AUXEntityName BdyGeom_DegPoint::factoryName(OdInt32 version) const {
  return boundaryName(version, "deg", "3");
}

BdyGeom_PCurve::BdyGeom_PCurve(File* file) : BdyGeom(file) {}
BdyGeom_PCurve::~BdyGeom_PCurve() = default;

void BdyGeom_PCurve::read(AUXStreamIn& in) {
  BdyGeom::read(in);
  // As with the curves above, the old surface goes before the new one is read.
  pcurveSurface.reset();
  pcurveSurface.reset(readSurfaceDef(file(), in));
  pcurve.read(in);
  in.readLogical(pcurveReverse).readDouble(pcurveValue);
}

void BdyGeom_PCurve::write(AUXStreamOut& out) {
  BdyGeom::write(out);
  writeOwned(pcurveSurface, out);
  pcurve.write(out);
  out.writeLogical(pcurveReverse).writeDouble(pcurveValue);
}

AUXEntityName BdyGeom_PCurve::factoryName(OdInt32 version) const {
  return boundaryName(version, "pcurve", "0");
}

const BdyGeomTable::Entry* acisBoundaryGeometries() {
  // Each kind is listed under its digit and its word. The null pair ends the table, so a new kind
  // must go in before it.
  static const BdyGeomTable::Entry table[] = {{"2", &create<BdyGeom, BdyGeom_Circle>},
                                              {"circle", &create<BdyGeom, BdyGeom_Circle>},
                                              {"1", &create<BdyGeom, BdyGeom_Plane>},
                                              {"plane", &create<BdyGeom, BdyGeom_Plane>},
                                              {"0", &create<BdyGeom, BdyGeom_PCurve>},
                                              {"pcurve", &create<BdyGeom, BdyGeom_PCurve>},
                                              {"3", &create<BdyGeom, BdyGeom_DegPoint>},
                                              {"deg", &create<BdyGeom, BdyGeom_DegPoint>},
                                              {nullptr, nullptr}};
  return table;
}

BdyGeom* readBoundaryGeometry(File* file, AUXStreamIn& in) {
  OdAnsiString name;
  // Boundary names are stored as identifiers but support names as strings, so this call must match
  // the one in writeNamedObject().
  in.readIdentifier(name);
  return readByName<BdyGeom, BdyGeomTable>(
      BdyGeomTable::find(acisBoundaryGeometries(), name.chars()), file, in);
}

void writeNamedObject(BdyGeom& boundary, AUXStreamOut& out) {
  out.writeIdentifier(boundary.factoryName(out.version()).chars());
  boundary.write(out);
}

// --- Blend supports ---------------------------------------------------------------------------

BlendSupport::BlendSupport(File* file) : BASE_OBJECT(file) {}
BlendSupport::~BlendSupport() = default;

void BlendSupport::read(AUXStreamIn& in) {
  supportSurface.reset();
  supportCurve.reset();
  supportSurface.reset(readSurfaceDef(file(), in));
  supportCurve.reset(readCurveDef(file(), in));
  supportPcurve.read(in);
  in.readPosition(supportPoint);
  if (in.version() >= kLongSupportNames) {
    supportPcurve2.read(in);
    in.readLong(supportInteger);
    supportPcurve3.read(in);
  } else {
    // Earlier versions lack the integer, so 0 replaces any value from a previous read.
    supportInteger = 0;
  }
}

void BlendSupport::write(AUXStreamOut& out) {
  // Surface and curve are both required; the write throws if either is missing.
  writeOwned(supportSurface, out);
  writeOwned(supportCurve, out);
  supportPcurve.write(out);
  out.writePosition(supportPoint);
  if (out.version() >= kLongSupportNames) {
    supportPcurve2.write(out);
    out.writeLong(supportInteger);
    supportPcurve3.write(out);
  }
}

bool BlendSupport::closestPoint(const OdGePoint3d&, OdGePoint3d&) const {
  // A kind without a search of its own ends up here: it reports failure and leaves the result
  // alone.
  return false;
}

OdAnsiString BlendSupport_sur::factoryName(OdInt32 version) const {
  return supportName(version, "blend_support_surface", "blendsupsur");
}

bool BlendSupport_sur::closestPoint(const OdGePoint3d& point, OdGePoint3d& result) const {
  if (!supportSurface)
    return false;
  // A spline is searched through its NURBS surface with a tolerance chosen here; other surfaces do
  // their own projection at the end of the method.
  if (const auto* spline = dynamic_cast<const SplineDef*>(supportSurface.get())) {
    const OdGeNurbSurface* surface = spline->nurbsSurface();
    if (surface == nullptr)
      return false;
    // The blend's offset sets how near the answer must be; never below the global tolerance.
    const double tolerance =
        std::max(0.1 * std::fabs(supportOffset), OdGeContext::tol.equalPoint());
    try {
      // Only the size of the offset counts: -2 gives a tolerance of 0.2, while 0 falls back on the
      // global tolerance. An OdError from the search becomes a plain false.
      result = surface->closestPointTo(point, OdGeTol(tolerance, tolerance));
    } catch (const OdError&) {
      return false;
    }
    return true;
  }
  return supportSurface->projectPoint(point, result);
}

OdAnsiString BlendSupport_cur::factoryName(OdInt32 version) const {
  return supportName(version, "blend_support_curve", "blendsupcur");
}

bool BlendSupport_cur::closestPoint(const OdGePoint3d& point, OdGePoint3d& result) const {
  if (!supportCurve)
    return false;
  try {
    // A straight curve already has its line, so no temporary curve is built. The line has no ends,
    // so the answer may lie beyond the curve's interval.
    if (const auto* straight = dynamic_cast<const StraightDef*>(supportCurve.get())) {
      const OdGeLine3d& line = straight->line();
      result = line.evalPoint(line.paramOf(point));
      return true;
    }
    // The curve is built over the definition's own interval and owned here, so it is freed on
    // every way out, exceptions included.
    std::unique_ptr<OdGeCurve3d> curve(supportCurve->createGeCurve(supportCurve->interval()));
    if (!curve)
      return false;
    result = curve->evalPoint(curve->paramOf(point));
  } catch (const OdError&) {
    return false;
  }
  return true;
}

OdAnsiString BlendSupport_zro::factoryName(OdInt32 version) const {
  return supportName(version, "blend_support_zero_curve", "blendsupzro");
}

OdAnsiString BlendSupport_cos::factoryName(OdInt32 version) const {
  return supportName(version, "blend_support_cos_curve", "blendsupcos");
}

OdAnsiString BlendSupport_pnt::factoryName(OdInt32 version) const {
  return supportName(version, "blend_support_point_curve", "blendsuppnt");
}

const BlendSupportTable::Entry* acisBlendSupports() {
  // The first five names are the short ones written below version 21200 and the next five the long
  // ones; reading accepts either at any version.
  static const BlendSupportTable::Entry table[] = {
      {"blendsupsur", &create<BlendSupport, BlendSupport_sur>},
      {"blendsupcur", &create<BlendSupport, BlendSupport_cur>},
      {"blendsupzro", &create<BlendSupport, BlendSupport_zro>},
      {"blendsupcos", &create<BlendSupport, BlendSupport_cos>},
      {"blendsuppnt", &create<BlendSupport, BlendSupport_pnt>},
      {"blend_support_surface", &create<BlendSupport, BlendSupport_sur>},
      {"blend_support_curve", &create<BlendSupport, BlendSupport_cur>},
      {"blend_support_zero_curve", &create<BlendSupport, BlendSupport_zro>},
      {"blend_support_cos_curve", &create<BlendSupport, BlendSupport_cos>},
      {"blend_support_point_curve", &create<BlendSupport, BlendSupport_pnt>},
      {nullptr, nullptr}};
  return table;
}

BlendSupport* readBlendSupport(File* file, AUXStreamIn& in) {
  OdAnsiString name;
  in.readString(name);
  // This stays null when no name matches, and readByName() then throws. The comparison is exact,
  // so case matters.
  const BlendSupportTable::Entry* found = nullptr;
  for (const BlendSupportTable::Entry* entry = acisBlendSupports(); entry->name != nullptr;
       ++entry) {
    if (std::strcmp(entry->name, name.chars()) == 0) {
      found = entry;
      break;
    }
  }
  return readByName<BlendSupport, BlendSupportTable>(found, file, in);
}

void writeNamedObject(BlendSupport& support, AUXStreamOut& out) {
  // A string and not an identifier, to match readBlendSupport().
  out.writeString(support.factoryName(out.version()).chars());
  support.write(out);
}

// --- Radii ------------------------------------------------------------------------------------

void Var_Radius::read(AUXStreamIn& in) {
  in.readLogical(calibrated).readDouble(radiusValue1).readDouble(radiusValue2);
}

void Var_Radius::write(AUXStreamOut& out) {
  out.writeLogical(calibrated).writeDouble(radiusValue1).writeDouble(radiusValue2);
}

AUXEntityName Var_Radius::factoryName(OdInt32) const {
  // Radius names do not depend on the version, so the table needs one entry per kind.
  return AUXEntityName("var_radius");
}

void Var_rad_two_ends::read(AUXStreamIn& in) {
  // The base fields come first in the stream, so this call must stay ahead of the two end radii.
  Var_Radius::read(in);
  in.readDouble(endRadius1).readDouble(endRadius2);
}

void Var_rad_two_ends::write(AUXStreamOut& out) {
  Var_Radius::write(out);
  out.writeDouble(endRadius1).writeDouble(endRadius2);
}

AUXEntityName Var_rad_two_ends::factoryName(OdInt32) const {
  return AUXEntityName("two_ends");
}

void Var_rad_rot_ellipse::read(AUXStreamIn& in) {
  // Unlike the other derived radii, this one does not call Var_Radius::read(): its record begins
  // with its own values, and write() leaves the base fields out in the same way.
  for (double& value : ellipseValues)
    in.readDouble(value);
  in.readLogical(ellipseSide);
}

void Var_rad_rot_ellipse::write(AUXStreamOut& out) {
  for (double value : ellipseValues)
    out.writeDouble(value);
  out.writeLogical(ellipseSide);
}

AUXEntityName Var_rad_rot_ellipse::factoryName(OdInt32) const {
  return AUXEntityName("elliptical");
}

void Var_rad_fixed_width::read(AUXStreamIn& in) {
  Var_Radius::read(in);
  in.readDouble(fixedWidth);
}

void Var_rad_fixed_width::write(AUXStreamOut& out) {
  Var_Radius::write(out);
  out.writeDouble(fixedWidth);
}

AUXEntityName Var_rad_fixed_width::factoryName(OdInt32) const {
  return AUXEntityName("fixed_width");
}

void Var_rad_functional::read(AUXStreamIn& in) {
  Var_Radius::read(in);
  // The function follows the base fields and reads its own part of the stream.
  radiusFunction.read(in);
}

void Var_rad_functional::write(AUXStreamOut& out) {
  Var_Radius::write(out);
  radiusFunction.write(out);
}

AUXEntityName Var_rad_functional::factoryName(OdInt32) const {
  return AUXEntityName("functional");
}

const RadiusTable::Entry* acisRadii() {
  // The names must equal those returned by factoryName(), or a written radius could not be read
  // back.
  static const RadiusTable::Entry table[] = {
      {"var_radius", &create<Var_Radius, Var_Radius>},
      {"two_ends", &create<Var_Radius, Var_rad_two_ends>},
      {"elliptical", &create<Var_Radius, Var_rad_rot_ellipse>},
      {"fixed_width", &create<Var_Radius, Var_rad_fixed_width>},
      {"functional", &create<Var_Radius, Var_rad_functional>},
      {nullptr, nullptr}};
  return table;
}

Var_Radius* readRadius(File* file, AUXStreamIn& in) {
  OdAnsiString name;
  in.readIdentifier(name);
  return readByName<Var_Radius, RadiusTable>(RadiusTable::find(acisRadii(), name.chars()), file,
                                             in);
}

void writeNamedObject(Var_Radius& radius, AUXStreamOut& out) {
  out.writeIdentifier(radius.factoryName(out.version()).chars());
  radius.write(out);
}

// --- Cross section ----------------------------------------------------------------------------

Var_Cross_Section::Var_Cross_Section(File* file) : BASE_OBJECT(file), hasRadius(true) {}
Var_Cross_Section::~Var_Cross_Section() = default;

void Var_Cross_Section::read(AUXStreamIn& in) {
  in.readEnum(form);
  // Form 1 stores two weights, form 3 a flag and perhaps a radius. Any other form, the circular
  // one included, has no further data, so reading ends with the form itself.
  if (form.value() == kThumbweights) {
    in.readDouble(thumbWeight1).readDouble(thumbWeight2);
  } else if (form.value() == kRoundedChamfer) {
    in.readLogical(hasRadius);
    if (hasRadius.value()) {
      // The held radius is replaced only when the record brings a new one.
      crossRadius.reset();
      crossRadius.reset(readRadius(file(), in));
    }
  }
}

void Var_Cross_Section::write(AUXStreamOut& out) {
  // The form is checked before the first output, so a refused section adds nothing to the stream.
  // The circular form passes although it has no data; read() makes no such check.
  const OdInt32 value = form.value();
  if (value != kCircular && value != kThumbweights && value != kRoundedChamfer)
    throw ABException(ABException::kMalformedData);
  out.writeEnum(form);
  if (value == kThumbweights) {
    out.writeDouble(thumbWeight1).writeDouble(thumbWeight2);
  } else if (value == kRoundedChamfer) {
    out.writeLogical(hasRadius);
    // With the flag set a radius must be present or writeOwned() throws; with it clear the radius
    // is left out even if one is held.
    if (hasRadius.value())
      writeOwned(crossRadius, out);
  }
}

} // namespace ACIS

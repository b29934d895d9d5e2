/*
 * Reads and writes the version-dependent records of the intersection-curve subtypes and turns a
 * helix into an equivalent law curve. A subtype with fields of its own lets Int_cur handle the
 * common part of the stream first, then moves its own fields in one fixed order, so its read and
 * write must be changed together. The stream version decides which fields are present and whether
 * the long or the short subtype name is used. A curve definition is owned by its record, replaced
 * on each read and written back by writeNamedObject.
 */
#include "modeler/acis/geom/IntCurveSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/geom/HelixSubtypes.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "runtime/text/OdString.h"

#include <new>

namespace ACIS {

namespace {

// Compared with "greater than", so 21199 still gets the short name and 21200 is the first version
// with the long one.
constexpr OdInt32 kLongNameVersion = 21199;
constexpr double kIntervalTolerance = 1e-12;
// Both extend types start with this value, and read() restores it before a record that may not
// store them.
constexpr OdInt32 kUnextended = 4;
// The level at which Int_cur writes the whole approximating curve instead of a summary or a bare
// range.
constexpr OdInt32 kFullLevel = 0;
// The most sub-laws a list may hold.
constexpr OdInt32 kMaxSubLaws = 1 << 30;

OdAnsiString nameFor(OdInt32 version, const char* longName, const char* shortName) {
  return OdAnsiString(version > kLongNameVersion ? longName : shortName);
}

// The side word of the blend and surface curves, from 105.
void readSurfaceSide(AUXStreamIn& in, AUXLogicalSurf& side) {
  // Below 105 nothing is consumed and the side keeps the value it had before the call.
  if (in.version() >= 105)
    in.readLogical(side);
}

void writeSurfaceSide(AUXStreamOut& out, const AUXLogicalSurf& side) {
  if (out.version() >= 105)
    out.writeLogical(side);
}

} // namespace

// --- Exact_int_cur --------------------------------------------------------------------------

Exact_int_cur::Exact_int_cur(File* file)
    : Int_cur(file), exactRange(kIntervalTolerance), extendType1(kUnextended),
      extendType2(kUnextended) {}

// Delegates first, so the ranges and extend types have their defaults before the curve is
// installed. exactRange is not derived from the curve and stays as the other constructor left it.
Exact_int_cur::Exact_int_cur(File* file, const OdGeNurbCurve3d& curve) : Exact_int_cur(file) {
  auto approximation = std::make_unique<BS3_Curve>(curve);
  // Range and closure are taken while the local pointer still owns the approximation; the release
  // below leaves that pointer empty.
  const OdGeInterval range(approximation->startParam(), approximation->endParam(),
                           kIntervalTolerance);
  const Enum::Bs_BigForm closure(approximation->closure().value());
  setApproximation(approximation.release(), true);
  // The curve is the whole record: written in full at every version.
  setRangeAndClosure(range, closure);
  // Must follow setRangeAndClosure, which sets the level to "none". In the other order the record
  // would hold only a range and a closure word, without the curve.
  setApproxLevel(kFullLevel);
}

void Exact_int_cur::read(AUXStreamIn& in) {
  // Reset before reading, so an object that is read again from a record below 21500 does not keep
  // the extend types of its earlier record.
  extendType1.setValue(kUnextended);
  extendType2.setValue(kUnextended);
  Int_cur::read(in);
  if (in.version() >= 201)
    in.readInterval(exactRange);
  if (in.version() >= 21500)
    in.readEnum(extendType1).readEnum(extendType2);
}

void Exact_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  if (out.version() >= 201)
    out.writeInterval(exactRange);
  if (out.version() >= 21500)
    out.writeEnum(extendType1).writeEnum(extendType2);
}

OdAnsiString Exact_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "exact_int_cur", "exactcur");
}

// --- Int_int_cur ----------------------------------------------------------------------------

OdAnsiString Int_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "int_int_cur", "surfintcur");
}

// --- Offset_int_cur -------------------------------------------------------------------------

Offset_int_cur::Offset_int_cur(File* file) : Int_cur(file), offsetLaw1(file), offsetLaw2(file) {}

// Defined here because the header only forward-declares CurveDef, and the unique_ptr needs the
// complete type to delete it. The other subtypes that own a CurveDef follow the same pattern.
Offset_int_cur::~Offset_int_cur() = default;

void Offset_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  // All own fields are cleared before the version is looked at. The pair that this version does
  // not store, laws or legacy doubles, is therefore empty or zero afterwards and not left over
  // from an earlier read.
  curve.reset();
  offsetValue1 = offsetValue2 = 0.0;
  offsetVector = OdGeVector3d();
  legacyValue1 = legacyValue2 = 0.0;
  offsetLaw1.clearData();
  offsetLaw2.clearData();
  curve.reset(readCurveDef(file(), in));
  in.readDouble(offsetValue1).readDouble(offsetValue2);
  in.readVector(offsetVector);
  // The laws and the two legacy doubles share one place in the record: version 201 has the doubles
  // there, version 202 the laws. Reading the wrong kind would misplace everything after it.
  if (in.version() >= 202) {
    offsetLaw1.read(in);
    offsetLaw2.read(in);
  } else {
    in.readDouble(legacyValue1).readDouble(legacyValue2);
  }
}

void Offset_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  // Throws when there is no curve definition, at which point the common part has already gone to
  // the stream.
  writeNamedObject(curve, out);
  out.writeDouble(offsetValue1).writeDouble(offsetValue2);
  out.writeVector(offsetVector);
  if (out.version() >= 202) {
    offsetLaw1.write(out);
    offsetLaw2.write(out);
  } else {
    out.writeDouble(legacyValue1).writeDouble(legacyValue2);
  }
}

OdAnsiString Offset_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "offset_int_cur", "offsetintcur");
}

// --- Law_int_cur ----------------------------------------------------------------------------

Law_int_cur::Law_int_cur(File* file) : Int_cur(file), law(file) {}

Law_int_cur::~Law_int_cur() = default;

void Law_int_cur::read(AUXStreamIn& in) {
  subLaws.clear();
  Int_cur::read(in);
  // From 500 the parameters are not stored again but copied from the common range, so
  // Int_cur::read must have run before this.
  if (in.version() >= 500) {
    startParam = range().lowerBound();
    endParam = range().upperBound();
  } else {
    in.readDouble(startParam).readDouble(endParam);
    // An empty stored range is widened by the length of the approximating curve: 2 and 2 with a
    // curve of length 5 become 2 and 7. Without a curve the length is 0 and the two stay equal.
    if (startParam == endParam)
      endParam = startParam + approximationParamLength();
  }
  law.read(in);
  OdInt32 count = 0;
  in.readLong(count);
  // Rejected before the loop, so a negative count is an error and not an empty list.
  if (count < 0 || count >= kMaxSubLaws)
    throw std::bad_alloc();
  // Grown as the laws are read: a count beyond the stream ends at the stream's own error.
  for (OdInt32 i = 0; i < count; ++i)
    subLaws.emplace_back(readLaw(file(), in));
}

void Law_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  // From 500 startParam and endParam are not written. Code that sets them must also set the common
  // range, or the values are lost on the next read.
  if (out.version() < 500)
    out.writeDouble(startParam).writeDouble(endParam);
  law.write(out);
  out.writeLong(static_cast<OdInt32>(subLaws.size()));
  for (const std::unique_ptr<LawDef>& subLaw : subLaws)
    writeLaw(*subLaw, out);
}

OdAnsiString Law_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "law_int_cur", "lawintcur");
}

// --- Subset_int_cur -------------------------------------------------------------------------

Subset_int_cur::Subset_int_cur(File* file) : Int_cur(file) {}

Subset_int_cur::~Subset_int_cur() = default;

void Subset_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  in.readEnum(extensionType);
  // Emptied before the new definition is read: if reading throws, the record is left without a
  // curve and not with the one from its previous record.
  curve.reset();
  curve.reset(readCurveDef(file(), in));
}

void Subset_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  out.writeEnum(extensionType);
  writeNamedObject(curve, out);
}

OdAnsiString Subset_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "subset_int_cur", "subsetintcur");
}

// --- Blend_int_cur --------------------------------------------------------------------------

void Blend_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  readSurfaceSide(in, surfaceSide);
}

void Blend_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  writeSurfaceSide(out, surfaceSide);
}

OdAnsiString Blend_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "blend_int_cur", "bldcur");
}

// --- Par_int_cur ----------------------------------------------------------------------------

Par_int_cur::Par_int_cur(File* file) : Int_cur(file), surfaceSide(true) {}

void Par_int_cur::read(AUXStreamIn& in) {
  // Defaults come first because records below 105 lack the side and records below 21700 lack the
  // flag; the reads below then overwrite only what the stream holds.
  surfaceSide.setValue(true);
  parFlag.setValue(false);
  Int_cur::read(in);
  if (in.version() >= 105)
    in.readLogical(surfaceSide);
  if (in.version() >= 21700)
    in.readLogical(parFlag);
}

void Par_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  if (out.version() >= 105)
    out.writeLogical(surfaceSide);
  if (out.version() >= 21700)
    out.writeLogical(parFlag);
}

OdAnsiString Par_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "par_int_cur", "parcur");
}

// --- Off_int_cur ----------------------------------------------------------------------------

void Off_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  in.readDouble(offsetValue1).readDouble(offsetValue2);
}

void Off_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  out.writeDouble(offsetValue1).writeDouble(offsetValue2);
}

OdAnsiString Off_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "off_int_cur", "offintcur");
}

// --- Persp_silh_int_cur ---------------------------------------------------------------------

void Persp_silh_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  in.readPosition(viewPoint);
}

void Persp_silh_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  out.writePosition(viewPoint);
}

OdAnsiString Persp_silh_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "persp_silh_int_cur", "perspsil");
}

// --- Off_surf_int_cur -----------------------------------------------------------------------

Off_surf_int_cur::Off_surf_int_cur(File* file)
    : Int_cur(file), range1(kIntervalTolerance), range2(kIntervalTolerance),
      range3(kIntervalTolerance) {}

Off_surf_int_cur::~Off_surf_int_cur() = default;

void Off_surf_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  // These fields have no version checks. The curve definition sits between the second and third
  // interval, and write() repeats that order.
  in.readInterval(range1).readInterval(range2);
  curve.reset();
  curve.reset(readCurveDef(file(), in));
  in.readInterval(range3);
  in.readDouble(value1).readDouble(value2).readDouble(value3);
}

void Off_surf_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  out.writeInterval(range1).writeInterval(range2);
  writeNamedObject(curve, out);
  out.writeInterval(range3);
  out.writeDouble(value1).writeDouble(value2).writeDouble(value3);
}

OdAnsiString Off_surf_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "off_surf_int_cur", "offsurfintcur");
}

// --- Proj_int_cur ---------------------------------------------------------------------------

Proj_int_cur::Proj_int_cur(File* file) : Int_cur(file) {}

Proj_int_cur::~Proj_int_cur() = default;

void Proj_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  curve.reset();
  surfaceSide.setValue(false);
  curve.reset(readCurveDef(file(), in));
  // The old interval has no field here, but it must still be consumed, or the side word would be
  // read from the interval's data.
  if (in.version() < 21200) {
    OdGeInterval skipped(kIntervalTolerance);
    in.readInterval(skipped);
  }
  in.readLogical(surfaceSide);
}

void Proj_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  // Also guards the dereference below: a missing curve definition throws here, before its interval
  // is asked for.
  writeNamedObject(curve, out);
  // Older readers expect an interval at this place. An unbounded definition has no usable ends, so
  // the common range stands in for it.
  if (out.version() < 21200)
    out.writeInterval(curve->interval().isBounded() ? curve->interval() : range());
  out.writeLogical(surfaceSide);
}

OdAnsiString Proj_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "proj_int_cur", "projcur");
}

// --- Silhouette, surface and spring curves -------------------------------------------------

void Para_silh_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  in.readVector(silhouetteVector);
  in.readDouble(silhouetteValue);
}

void Para_silh_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  out.writeVector(silhouetteVector);
  out.writeDouble(silhouetteValue);
}

OdAnsiString Para_silh_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "para_silh_int_cur", "parasil");
}

void Surf_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  readSurfaceSide(in, surfaceSide);
}

void Surf_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  writeSurfaceSide(out, surfaceSide);
}

OdAnsiString Surf_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "surf_int_cur", "surfcur");
}

Spring_int_cur::Spring_int_cur(File* file) : Int_cur(file), edgeSide(kMiddle) {}

void Spring_int_cur::read(AUXStreamIn& in) {
  Int_cur::read(in);
  // Only the newer word can express the middle. The older logical maps true to left and false to
  // right, so an old record never yields the middle.
  if (in.version() > kLongNameVersion) {
    in.readEnum(edgeSide);
  } else {
    AUXLogicalSide side(true);
    in.readLogical(side);
    edgeSide.setValue(side.value() ? kLeft : kRight);
  }
}

// Writing below 21200 loses information: a middle edge goes out as true and comes back as left.
void Spring_int_cur::write(AUXStreamOut& out) {
  Int_cur::write(out);
  if (out.version() > kLongNameVersion) {
    out.writeEnum(edgeSide);
  } else {
    // Older files know only the two sides: the middle is written as the left.
    out.writeLogical(AUXLogicalSide(edgeSide.value() != kRight));
  }
}

OdAnsiString Spring_int_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "spring_int_cur", "blndsprngcur");
}

// --- Helix ----------------------------------------------------------------------------------

Law_int_cur* lawCurveFromHelix(File* file, const Helix_int_cur& helix) {
  constexpr double kTwoPi = 6.283185307179586;
  const OdGePoint3d centre = helix.centre();
  const OdGeVector3d radialAxis = helix.radialAxis();
  const OdGeVector3d secondAxis = helix.secondAxis();
  const OdGeVector3d axis = helix.axis();
  const double taper = helix.taper();
  OdGeInterval range;
  helix.range(range);
  // The law runs over an angle in radians while the axis is the advance of a full turn. An axis of
  // (0, 0, 10) gives about 1.591549 per radian, which is 10 again at X = 2π.
  const OdGeVector3d advance(axis.x / kTwoPi, axis.y / kTwoPi, axis.z / kTwoPi);
  // The radius factor is 1 + X * growth. A taper of 0.5 gives about 0.079577 per radian, so the
  // factor is 1.5 after one turn.
  const double growth = taper / kTwoPi;
  auto curve = std::make_unique<Law_int_cur>(file);
  curve->startParam = range.lowerBound();
  curve->endParam = range.upperBound();
  // The order must match the placeholders of the formula below: the two radial vectors, the
  // growth, the advance and the centre. Moving an entry changes the curve without any error.
  const double values[13] = {radialAxis.x, radialAxis.y, radialAxis.z, secondAxis.x, secondAxis.y,
                             secondAxis.z, growth,       advance.x,    advance.y,    advance.z,
                             centre.x,     centre.y,     centre.z};
  OdString numbers[13];
  for (int i = 0; i < 13; ++i)
    numbers[i].formatPrintf(u"%.6f", values[i]);
  OdString formula;
  formula.formatPrintf(u"(VEC(%ls,%ls,%ls)*COS(X)+VEC(%ls,%ls,%ls)*SIN(X))*(1+X*%ls)"
                       u"+X*VEC(%ls,%ls,%ls)+VEC(%ls,%ls,%ls)",
                       numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5],
                       numbers[6], numbers[7], numbers[8], numbers[9], numbers[10], numbers[11],
                       numbers[12]);
  // The formula is ASCII: narrowed unit by unit, independent of any code page.
  OdAnsiString expression;
  for (int i = 0; i < formula.length(); ++i)
    expression += static_cast<char>(formula.charAt(i) < 0x80 ? formula.charAt(i) : u'?');
  curve->law.setExpression(expression);
  // Stores the same range as startParam and endParam, since from 500 only this one is written, and
  // sets the level to "none" because no approximating curve is built here.
  curve->setRangeAndClosure(range, Enum::Bs_BigForm(0));
  // Ownership passes to the caller; until this point an exception would have freed the curve.
  return curve.release();
}

} // namespace ACIS

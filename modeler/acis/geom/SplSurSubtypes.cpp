/*
 * Reads and writes the version-dependent records of the spline surface subtypes, from sweeps and
 * revolutions to blends and pipes. A read() takes the subtype's own fields in record order and,
 * where the record has a common part, leaves that to Spl_sur::read. The matching write() has to
 * emit the same fields in the same order under the same version tests, because read() finds them
 * by position alone. subtypeName() must agree with write(): where write() falls back to the exact
 * surface record, the name for that version is "exactsur". Surfaces own their curves, supports and
 * laws, and a missing required one stops the write with an exception.
 */
#include "modeler/acis/geom/SplSurSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include <cmath>
#include <initializer_list>

namespace ACIS {

namespace {

// Stream versions are plain integers, and most thresholds here are tested with >= or <, so the
// value itself is the first version with the newer layout. kCompletedRangesVersion is the
// exception: it is tested with <=, so 400 still belongs to the older side.
constexpr OdInt32 kLongNames = 21200;
constexpr OdInt32 kFlagVersion = 21500;
constexpr OdInt32 kCylinderVersion = 20800;
constexpr OdInt32 kLevelVersion = 500;
constexpr OdInt32 kDiscontinuityVersion = 300;
constexpr OdInt32 kSweepRecordVersion = 400;
constexpr OdInt32 kLawVersion = 202;
constexpr OdInt32 kRangesVersion = 201;
constexpr OdInt32 kCompletedRangesVersion = 400;
constexpr double kIntervalTolerance = 1e-12;
constexpr OdInt32 kClosed = 1;
constexpr OdInt32 kPeriodic = 2;

// The long name starts at the threshold itself: 21200 gives longName, 21199 gives shortName.
OdAnsiString nameFor(OdInt32 version, const char* longName, const char* shortName) {
  return OdAnsiString(version >= kLongNames ? longName : shortName);
}

// The two ranges of the base and, from 300, its discontinuity records: what the older records
// carry in place of the common part.
void readRanges(Spl_sur& surface, AUXStreamIn& in) {
  OdGeInterval u(kIntervalTolerance);
  OdGeInterval v(kIntervalTolerance);
  in.readInterval(u).readInterval(v);
  surface.setRangeU(u);
  surface.setRangeV(v);
  if (in.version() >= kDiscontinuityVersion) {
    surface.discontinuityU.read(in);
    surface.discontinuityV.read(in);
  }
}

// Mirrors readRanges, so a change to the order or to the version test has to be made in both.
void writeRanges(const Spl_sur& surface, AUXStreamOut& out) {
  out.writeInterval(surface.rangeU()).writeInterval(surface.rangeV());
  out.writeNewline();
  if (out.version() >= kDiscontinuityVersion) {
    surface.discontinuityU.write(out);
    surface.discontinuityV.write(out);
  }
}

// The parameter range of a curve definition: its interval when bounded, else its ends.
OdGeInterval curveRange(const CurveDef& curve) {
  // A definition with an open interval still yields a range here, built from its start and end
  // parameters, so callers need not handle the two cases apart.
  if (curve.interval().isBounded())
    return curve.interval();
  return OdGeInterval(curve.startParam(), curve.endParam(), kIntervalTolerance);
}

// Periodic counts as closed: values 1 and 2 give true, any other value false.
bool isClosedForm(const Enum::Bs_BigForm& form) {
  return form.value() == kClosed || form.value() == kPeriodic;
}

template <class T>
void writeOwned(const std::unique_ptr<T>& object, AUXStreamOut& out) {
  // A null owner throws instead of leaving a gap that would shift each later field on reading.
  // Whatever the caller has written before this point is already in the stream.
  if (!object)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*object, out);
}

} // namespace

// --- Exact_spl_sur ----------------------------------------------------------------------------

Exact_spl_sur::Exact_spl_sur(File* file)
    : Spl_sur(file), exactFlag(false), exactRangeU(kIntervalTolerance),
      exactRangeV(kIntervalTolerance) {}

Exact_spl_sur::~Exact_spl_sur() = default;

// The flag is cleared first because a record below 21500 does not hold one, and a value from an
// earlier read would otherwise remain. Here the common part comes before the subtype's own fields,
// unlike in most of the sweep and blend records.
void Exact_spl_sur::read(AUXStreamIn& in) {
  exactFlag.setValue(false);
  Spl_sur::read(in);
  const OdInt32 version = in.version();
  if (version >= kFlagVersion)
    in.readLogical(exactFlag);
  if (version >= kRangesVersion)
    in.readInterval(exactRangeU).readInterval(exactRangeV);
  if (version >= kLongNames)
    in.readEnum(extendType);
  else
    extendType.setValue(0);
}

void Exact_spl_sur::write(AUXStreamOut& out) {
  Spl_sur::write(out);
  const OdInt32 version = out.version();
  if (version >= kFlagVersion)
    out.writeLogical(exactFlag);
  if (version >= kRangesVersion)
    out.writeInterval(exactRangeU).writeInterval(exactRangeV);
  if (version >= kLongNames)
    out.writeEnum(extendType);
}

OdAnsiString Exact_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "exact_spl_sur", "exactsur");
}

// --- Sweep_spl_sur ----------------------------------------------------------------------------

Sweep_spl_sur::Sweep_spl_sur(File* file)
    : Spl_sur(file), direction1(0, 0, 1), axisX(1, 0, 0), axisY(0, 1, 0), axisZ(0, 0, 1),
      law1(file), law2(file), law3(file) {}

// Defaulted here and not in the header, which only forward-declares CurveDef: destroying a
// unique_ptr needs the complete type.
Sweep_spl_sur::~Sweep_spl_sur() = default;

void Sweep_spl_sur::read(AUXStreamIn& in) {
  curve1.reset();
  curve2.reset();
  // direction2 is in the record only from 21200, so for older input this zero vector is the final
  // value.
  direction2 = OdGeVector3d();
  rangeStart = rangeEnd = pair1Low = pair1High = 0.0;
  const OdInt32 version = in.version();
  in.readLogical(normalMode1);
  curve1.reset(readCurveDef(file(), in));
  curve2.reset(readCurveDef(file(), in));
  in.readLogical(normalMode2);
  in.readVector(direction1);
  if (version >= kLongNames)
    in.readVector(direction2);
  in.readPosition(origin);
  in.readVector(axisX).readVector(axisY).readVector(axisZ);
  // Only records below 500 store the range. From 500 it is derived at the end of this method, once
  // the common part is known.
  if (version < kLevelVersion)
    in.readDouble(rangeStart).readDouble(rangeEnd);
  in.readDouble(pair1Low).readDouble(pair1High).readDouble(pair2Low).readDouble(pair2High);
  if (version >= kLawVersion) {
    law1.read(in);
    law2.read(in);
    law3.read(in);
  } else {
    // Records older than 202 have no laws, so fixed ones stand in: a zero vector, the constant 0
    // and the vector (1, 1, 1). The later code can then use the three laws without asking for the
    // version.
    law1.setVector(0, 0, 0);
    law2.setConstant(0);
    law3.setVector(1, 1, 1);
  }
  Spl_sur::read(in);
  if (version >= kLevelVersion) {
    // The u range of the common part is only the starting choice. A full approximation replaces it
    // with its knot range, and a summary with the range it stores. For example, u knots running
    // from 0 to 5 give rangeStart 0 and rangeEnd 5. An open result throws, since its bounds could
    // not serve as numbers. This must follow Spl_sur::read, which supplies the level and the
    // approximation.
    OdGeInterval range = rangeU();
    if (approxLevel().value() == kFull && approximation() != nullptr) {
      range = approximation()->uKnotRange();
    } else if (approxLevel().value() == kSummary) {
      OdGeInterval v;
      summaryRanges(range, v);
    }
    if (!range.isBounded())
      throw ABException(ABException::kUnresolved);
    rangeStart = range.lowerBound();
    rangeEnd = range.upperBound();
  }
}

void Sweep_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  // These versions have no sweep record, so the surface goes out as an exact one and the sweep
  // fields are dropped. subtypeName returns "exactsur" for the same versions, and the two tests
  // have to stay equal.
  if (version < kSweepRecordVersion) {
    writeWithApproximationRanges(out);
    return;
  }
  out.writeLogical(normalMode1).writeNewline();
  writeOwned(curve1, out);
  out.writeNewline();
  writeOwned(curve2, out);
  out.writeNewline();
  out.writeLogical(normalMode2).writeNewline();
  out.writeVector(direction1).writeNewline();
  if (version >= kLongNames)
    out.writeVector(direction2).writeNewline();
  out.writePosition(origin).writeNewline();
  out.writeVector(axisX).writeNewline();
  out.writeVector(axisY).writeNewline();
  out.writeVector(axisZ).writeNewline();
  if (version < kLevelVersion)
    out.writeDouble(rangeStart).writeDouble(rangeEnd);
  out.writeDouble(pair1Low).writeDouble(pair1High).writeNewline();
  out.writeDouble(pair2Low).writeDouble(pair2High);
  if (version >= kLawVersion) {
    law1.write(out);
    law2.write(out);
    law3.write(out);
  }
  Spl_sur::write(out);
}

OdAnsiString Sweep_spl_sur::subtypeName(OdInt32 version) const {
  if (version >= kLongNames)
    return OdAnsiString("sweep_spl_sur");
  return OdAnsiString(version >= kSweepRecordVersion ? "sweepsur" : "exactsur");
}

// The flag is handled outside read() and write(), so a change to this pair does not show in the
// record's main field order.
void Sweep_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Sweep_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Sweep_sur --------------------------------------------------------------------------------

Sweep_sur::Sweep_sur(File* file)
    : Spl_sur(file), range1(kIntervalTolerance), range2(kIntervalTolerance),
      range3(kIntervalTolerance) {
  // A virtual call in a constructor runs the version of the class under construction, so this
  // gives 21201 even when a derived class overrides defaultSubtypeNumber.
  setRecordSubtypeNumber(defaultSubtypeNumber());
}

Sweep_sur::~Sweep_sur() = default;

// Puts the fields back to their defaults before a read. That matters for those a record may leave
// out: the plane when isPlanar is false, and the frame and periodic below 21500. Without it,
// reading into a used object would keep the former values. A new optional field needs a line here
// too.
void Sweep_sur::reset() {
  for (AUXLogical* word : std::initializer_list<AUXLogical*>{&onXY, &isPlanar, &noZ, &hasScale,
                                                             &noRail, &xScaling, &yScaling})
    word->setValue(true);
  periodic.setValue(false);
  integer1 = integer2 = integer3 = integer4 = 0;
  value1 = 0.0;
  for (double& value : values)
    value = 0.0;
  curve1.reset();
  curve2.reset();
  curve3.reset();
  range1 = range2 = range3 = OdGeInterval(kIntervalTolerance);
  planePoint = framePoint = OdGePoint3d();
  planeNormal = frameAxis1 = frameAxis2 = frameAxis3 = OdGeVector3d();
}

void Sweep_sur::read(AUXStreamIn& in) {
  reset();
  const OdInt32 version = in.version();
  in.readLogical(onXY).readLong(integer1);
  curve1.reset(readCurveDef(file(), in));
  in.readInterval(range1);
  in.readLogical(isPlanar);
  // The plane is present only when the logical just read is true, so isPlanar has to be read
  // first. write() makes the same test on the same value.
  if (isPlanar.value())
    in.readPosition(planePoint).readVector(planeNormal);
  if (version >= kFlagVersion) {
    in.readPosition(framePoint);
    in.readVector(frameAxis1).readVector(frameAxis2).readVector(frameAxis3);
  }
  in.readLong(integer2);
  in.readLogical(noZ);
  curve2.reset(readCurveDef(file(), in));
  in.readInterval(range2);
  in.readDouble(value1);
  in.readLogical(hasScale).readLogical(noRail);
  curve3.reset(readCurveDef(file(), in));
  in.readInterval(range3);
  in.readLong(integer3).readLong(integer4);
  // Fills the six values in array order. write() loops over the same array, so changing its size
  // changes the record on both sides.
  for (double& value : values)
    in.readDouble(value);
  if (version >= kFlagVersion)
    in.readLogical(periodic);
  in.readLogical(xScaling).readLogical(yScaling);
  Spl_sur::read(in);
}

void Sweep_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  // Nothing of the sweep itself survives below 21200: only the exact surface record is written,
  // under the name "exactsur".
  if (version < kLongNames) {
    writeWithApproximationRanges(out);
    return;
  }
  out.writeLogical(onXY).writeNewline();
  out.writeLong(integer1);
  writeOwned(curve1, out);
  out.writeInterval(range1);
  out.writeLogical(isPlanar).writeNewline();
  if (isPlanar.value())
    out.writePosition(planePoint).writeVector(planeNormal);
  if (version >= kFlagVersion) {
    out.writePosition(framePoint);
    out.writeVector(frameAxis1).writeVector(frameAxis2).writeVector(frameAxis3);
  }
  out.writeLong(integer2);
  out.writeLogical(noZ).writeNewline();
  writeOwned(curve2, out);
  out.writeInterval(range2);
  out.writeDouble(value1);
  out.writeLogical(hasScale).writeNewline();
  out.writeLogical(noRail);
  writeOwned(curve3, out);
  out.writeInterval(range3);
  out.writeLong(integer3).writeLong(integer4);
  for (double value : values)
    out.writeDouble(value);
  if (version >= kFlagVersion)
    out.writeLogical(periodic);
  out.writeLogical(xScaling).writeLogical(yScaling);
  Spl_sur::write(out);
}

OdAnsiString Sweep_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "sweep_sur", "exactsur");
}

OdInt32 Sweep_sur::defaultSubtypeNumber() const {
  return 21201;
}

void Sweep_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Sweep_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Rot_spl_sur ------------------------------------------------------------------------------

Rot_spl_sur::Rot_spl_sur(File* file) : Spl_sur(file) {}
Rot_spl_sur::~Rot_spl_sur() = default;

void Rot_spl_sur::read(AUXStreamIn& in) {
  profile.reset();
  axisRoot = OdGePoint3d();
  axisDirection = OdGeVector3d();
  profile.reset(readCurveDef(file(), in));
  in.readPosition(axisRoot).readVector(axisDirection);
  // The profile and axis lead the record at every version; only the tail differs. Below 500 it
  // holds just the two ranges and, from 300, the discontinuities.
  if (in.version() >= kLevelVersion)
    Spl_sur::read(in);
  else
    readRanges(*this, in);
}

void Rot_spl_sur::write(AUXStreamOut& out) {
  out.writeNewline();
  writeOwned(profile, out);
  out.writeNewline();
  out.writePosition(axisRoot).writeNewline();
  out.writeVector(axisDirection).writeNewline();
  if (out.version() >= kLevelVersion)
    Spl_sur::write(out);
  else
    writeRanges(*this, out);
}

OdAnsiString Rot_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "rot_spl_sur", "rotsur");
}

void Rot_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Rot_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Sub_spl_sur ------------------------------------------------------------------------------

Sub_spl_sur::Sub_spl_sur(File* file) : Spl_sur(file) {}
Sub_spl_sur::~Sub_spl_sur() = default;

// Spl_sur::read is not called, so the ranges are set here by hand. They stand before the base
// surface in the record, and write() keeps that order.
void Sub_spl_sur::read(AUXStreamIn& in) {
  baseSurface.reset();
  OdGeInterval u(kIntervalTolerance);
  OdGeInterval v(kIntervalTolerance);
  in.readInterval(u).readInterval(v);
  setRangeU(u);
  setRangeV(v);
  baseSurface.reset(readSurfaceDef(file(), in));
}

void Sub_spl_sur::write(AUXStreamOut& out) {
  out.writeInterval(rangeU()).writeInterval(rangeV());
  writeOwned(baseSurface, out);
}

OdAnsiString Sub_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "sub_spl_sur", "subsur");
}

// --- Sum_spl_sur ------------------------------------------------------------------------------

Sum_spl_sur::Sum_spl_sur(File* file) : Spl_sur(file) {
  resetApproximation();
}

Sum_spl_sur::~Sum_spl_sur() = default;

void Sum_spl_sur::read(AUXStreamIn& in) {
  // The number the framework read before the record stays.
  const OdInt32 number = recordSubtypeNumber();
  // Drops approximation data left from an earlier read, which a record below 500 would not
  // replace. The number is put back afterwards because the reset does not preserve it.
  resetApproximation();
  setRecordSubtypeNumber(number);
  curve1.reset();
  curve2.reset();
  curve1.reset(readCurveDef(file(), in));
  curve2.reset(readCurveDef(file(), in));
  in.readPosition(sumPoint);
  if (in.version() >= kLevelVersion)
    Spl_sur::read(in);
  else
    readRanges(*this, in);
}

void Sum_spl_sur::write(AUXStreamOut& out) {
  out.writeNewline();
  writeOwned(curve1, out);
  out.writeNewline();
  writeOwned(curve2, out);
  out.writeNewline();
  out.writePosition(sumPoint).writeNewline();
  // The test must match the one in read(): at 500 the common part follows the point, at 499 only
  // the ranges and discontinuities do.
  if (out.version() >= kLevelVersion)
    Spl_sur::write(out);
  else
    writeRanges(*this, out);
}

OdAnsiString Sum_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "sum_spl_sur", "sumsur");
}

void Sum_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Sum_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Cyl_sur ----------------------------------------------------------------------------------

Cyl_sur::Cyl_sur(File* file) : Sum_spl_sur(file) {
  // Runs after the Sum_spl_sur constructor, whose resetApproximation call would otherwise have the
  // last word on the number.
  setRecordSubtypeNumber(defaultSubtypeNumber());
}

Cyl_sur::~Cyl_sur() = default;

// Does not go through Sum_spl_sur::read, because this record holds a bare direction and point
// where the sum record holds a whole second curve.
void Cyl_sur::read(AUXStreamIn& in) {
  curve1.reset();
  curve2.reset();
  curve1.reset(readCurveDef(file(), in));
  auto line = std::make_unique<StraightDef>(file());
  OdGeVector3d direction;
  in.readVector(direction);
  line->set(line->root(), direction);
  in.readPosition(sumPoint);
  // The root has to equal sumPoint for the sum formula to reduce to a plain sweep. In curve1(u) +
  // curve2(v) − sumPoint, a line evaluated as root + v · direction cancels the point and leaves
  // curve1(u) + v · direction. With direction (0, 0, 2) and v = 3, the profile moves by (0, 0, 6).
  line->set(sumPoint, direction);
  curve2 = std::move(line);
  Spl_sur::read(in);
}

void Cyl_sur::write(AUXStreamOut& out) {
  // Before 20800 the surface is written as the sum it derives from, with the line as a full curve
  // record, which is why subtypeName gives "sumsur" there.
  if (out.version() < kCylinderVersion) {
    Sum_spl_sur::write(out);
    return;
  }
  // The record can hold only a direction and a root, so curve2 must be a straight line. The cast
  // also gives null for an empty curve2, so one test covers both cases, and it runs before
  // anything is written.
  const auto* line = dynamic_cast<const StraightDef*>(curve2.get());
  if (line == nullptr)
    throw ABException(ABException::kUnresolved);
  out.writeNewline();
  writeOwned(curve1, out);
  out.writeNewline();
  out.writeVector(line->direction());
  out.writePosition(line->root());
  Spl_sur::write(out);
}

OdAnsiString Cyl_sur::subtypeName(OdInt32 version) const {
  if (version >= kLongNames)
    return OdAnsiString("cyl_spl_sur");
  return OdAnsiString(version >= kCylinderVersion ? "cylsur" : "sumsur");
}

OdInt32 Cyl_sur::defaultSubtypeNumber() const {
  return 21201;
}

// --- Law_spl_sur ------------------------------------------------------------------------------

Law_spl_sur::Law_spl_sur(File* file) : Spl_sur(file), law(file) {}
Law_spl_sur::~Law_spl_sur() = default;

void Law_spl_sur::read(AUXStreamIn& in) {
  auxiliaryLaws.clear();
  const OdInt32 version = in.version();
  // The order is u low, u high, v low, v high. The bounds stand before the law in the record but
  // are applied only after the common part, so they wait in this array.
  double bounds[4] = {0.0, 0.0, 0.0, 0.0};
  if (version < kLevelVersion) {
    for (double& bound : bounds)
      in.readDouble(bound);
  }
  law.read(in);
  OdInt32 count = 0;
  in.readCount(count);
  for (OdInt32 i = 0; i < count; ++i) {
    // Each law is read completely before it joins the vector. If a read throws, the unique_ptr
    // frees the unfinished law and the vector holds only finished ones.
    auto auxiliary = std::make_unique<LawDef>(file());
    auxiliary->read(in);
    auxiliaryLaws.push_back(std::move(auxiliary));
  }
  Spl_sur::read(in);
  // The record's own ranges hold over those the common part derives.
  if (version < kLevelVersion) {
    setRangeU(OdGeInterval(bounds[0], bounds[1], kIntervalTolerance));
    setRangeV(OdGeInterval(bounds[2], bounds[3], kIntervalTolerance));
  }
}

void Law_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  // Three layouts exist: below 400 the exact record, from 400 to 499 the law record led by four
  // bounds, and from 500 the law record without them, since the common part then carries the
  // ranges.
  if (version < kSweepRecordVersion) {
    writeWithApproximationRanges(out);
    return;
  }
  if (version < kLevelVersion) {
    out.writeDouble(rangeU().lowerBound()).writeDouble(rangeU().upperBound());
    out.writeDouble(rangeV().lowerBound()).writeDouble(rangeV().upperBound()).writeNewline();
  }
  law.write(out);
  out.writeLong(static_cast<OdInt32>(auxiliaryLaws.size()));
  for (const std::unique_ptr<LawDef>& auxiliary : auxiliaryLaws)
    auxiliary->write(out);
  Spl_sur::write(out);
}

OdAnsiString Law_spl_sur::subtypeName(OdInt32 version) const {
  return OdAnsiString(version >= kSweepRecordVersion ? "lawsur" : "exactsur");
}

void Law_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Law_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Vbl_spl_sur ------------------------------------------------------------------------------

Vbl_spl_sur::Vbl_spl_sur(File* file) : Spl_sur(file) {}
Vbl_spl_sur::~Vbl_spl_sur() = default;

void Vbl_spl_sur::read(AUXStreamIn& in) {
  boundaries.clear();
  OdInt32 count = 0;
  in.readCount(count);
  // The cast depends on readCount rejecting a negative count, which would otherwise turn into a
  // huge size.
  boundaries.reserve(static_cast<size_t>(count));
  for (OdInt32 i = 0; i < count; ++i)
    boundaries.emplace_back(readBoundaryGeometry(file(), in));
  in.readLong(vblNumber);
  double tolerance = 0.0;
  in.readDouble(tolerance);
  setFitTolerance(tolerance);
}

void Vbl_spl_sur::write(AUXStreamOut& out) {
  out.writeLong(static_cast<OdInt32>(boundaries.size()));
  for (const std::unique_ptr<BdyGeom>& boundary : boundaries)
    writeOwned(boundary, out);
  out.writeLong(vblNumber);
  out.writeDouble(fitTolerance());
}

OdAnsiString Vbl_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "VBL_SURF", "vertexblendsur");
}

// Returns false without touching the target, so a caller must not use the target after this
// result.
bool Vbl_spl_sur::copyApproximationTo(BS3_Surface&) const {
  return false;
}

// --- Blend_spl_sur ----------------------------------------------------------------------------

Blend_spl_sur::Blend_spl_sur(File* file)
    : Spl_sur(file), radiusCount(kNoRadius), crossSectionRecord(file),
      blendRangeU(kIntervalTolerance), blendRangeV(kIntervalTolerance) {}

Blend_spl_sur::~Blend_spl_sur() = default;

void Blend_spl_sur::read(AUXStreamIn& in) {
  support1.reset();
  support2.reset();
  spine.reset();
  radius1.reset();
  radius2.reset();
  // These three are in the record only from 21200, so older input leaves them at zero.
  blendInteger3 = blendInteger4 = blendInteger5 = 0;
  const OdInt32 version = in.version();
  support1.reset(readBlendSupport(file(), in));
  support2.reset(readBlendSupport(file(), in));
  spine.reset(readCurveDef(file(), in));
  in.readDouble(supportOffset1).readDouble(supportOffset2);
  // The blend keeps the signed offset, which write() emits again, while the support gets only its
  // size. An offset of −2.5 stays −2.5 in supportOffset1 and becomes 2.5 in support1.
  support1->supportOffset = std::fabs(supportOffset1);
  support2->supportOffset = std::fabs(supportOffset2);
  in.readEnum(radiusCount);
  // The stored value is one less than the number of radii: −1 means none, 0 one and 1 two. The
  // cross section is present only together with a radius.
  if (radiusCount.value() != kNoRadius) {
    radius1.reset(readRadius(file(), in));
    if (radiusCount.value() == kTwoRadii)
      radius2.reset(readRadius(file(), in));
    crossSectionRecord.read(in);
  }
  // Below 500 the blend's u range stands between the surface's own u and v ranges, and the
  // closures are stored as integers. From 500 only the blend range is stored here, and the rest
  // comes from the common part further down.
  if (version < kLevelVersion) {
    OdGeInterval u(kIntervalTolerance);
    OdGeInterval v(kIntervalTolerance);
    in.readInterval(u).readInterval(blendRangeU).readInterval(v);
    setRangeU(u);
    setRangeV(v);
    in.readLong(closedU).readLong(closedV);
  } else {
    in.readInterval(blendRangeU);
  }
  if (version >= kRangesVersion) {
    in.readInterval(blendRangeV);
    in.readLong(blendInteger1);
    in.readDouble(blendValue1).readDouble(blendValue2);
    in.readLong(blendInteger2);
  }
  if (version >= kLevelVersion) {
    Spl_sur::read(in);
    // With a summary in place of a full approximation, the surface's ranges are taken from that
    // summary.
    if (approxLevel().value() == kSummary) {
      OdGeInterval u;
      OdGeInterval v;
      summaryRanges(u, v);
      setRangeU(u);
      setRangeV(v);
    }
    // Newer records store no closure integers, so they are derived from the closure forms of the
    // common part: form 2, periodic, gives 1. Keeping them filled lets the same object be written
    // below 500.
    closedU = isClosedForm(closureU) ? 1 : 0;
    closedV = isClosedForm(closureV) ? 1 : 0;
  }
  // Cleared after the common part, so that below 21500 the flag ends up false whatever it held
  // before.
  flag().setValue(false);
  if (version >= kFlagVersion)
    in.readLogical(flag());
  if (version >= kLongNames)
    in.readLong(blendInteger3).readLong(blendInteger4).readLong(blendInteger5);
}

// Fills open ranges from their partners. For v, an open blend range takes rangeV, or the spine's
// range if that is open too: with a spine over [0, 10], both become [0, 10]. For u, the two ranges
// fill each other without a spine to fall back on, so if both are open they stay open. Bounded
// ranges are left as they are.
void Blend_spl_sur::completeRanges() {
  if (!blendRangeV.isBounded()) {
    OdGeInterval range = rangeV();
    if (!range.isBounded() && spine) {
      range = curveRange(*spine);
      setRangeV(range);
    }
    blendRangeV = range;
  }
  if (!rangeV().isBounded())
    setRangeV(blendRangeV);
  if (!rangeU().isBounded())
    setRangeU(blendRangeU);
  if (!blendRangeU.isBounded())
    blendRangeU = rangeU();
}

void Blend_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  // Both supports are checked before the first byte is written. The spine and the radii are
  // checked only when their turn comes, so a missing one throws with part of the record already
  // out.
  if (!support1 || !support2)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*support1, out);
  out.writeNewline();
  writeNamedObject(*support2, out);
  out.writeNewline();
  writeOwned(spine, out);
  out.writeDouble(supportOffset1).writeDouble(supportOffset2).writeNewline();
  out.writeEnum(radiusCount);
  if (radiusCount.value() != kNoRadius) {
    writeOwned(radius1, out);
    if (radiusCount.value() == kTwoRadii)
      writeOwned(radius2, out);
    crossSectionRecord.write(out);
  }
  out.writeNewline();
  if (version >= kLevelVersion) {
    out.writeInterval(blendRangeU);
  } else {
    // This changes the surface itself, so the completed ranges remain after the write. Versions
    // 401 to 499 use the same layout but write the ranges as they stand.
    if (version <= kCompletedRangesVersion)
      completeRanges();
    out.writeInterval(rangeU()).writeInterval(blendRangeU).writeInterval(rangeV());
    out.writeLong(closedU).writeLong(closedV).writeNewline();
  }
  if (version >= kRangesVersion) {
    out.writeInterval(blendRangeV).writeNewline();
    out.writeLong(blendInteger1);
    out.writeDouble(blendValue1).writeDouble(blendValue2).writeNewline();
    out.writeLong(blendInteger2).writeNewline();
  }
  if (version >= kLevelVersion)
    Spl_sur::write(out);
  if (version >= kFlagVersion)
    out.writeLogical(flag());
  if (version >= kLongNames)
    out.writeLong(blendInteger3).writeLong(blendInteger4).writeLong(blendInteger5);
}

OdAnsiString Rb_Blend_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "rb_blend_spl_sur", "rbblnsur");
}

// --- Tube_spl_sur and Pipe_spl_sur ------------------------------------------------------------

Tube_spl_sur::Tube_spl_sur(File* file) : Spl_sur(file) {}
Tube_spl_sur::~Tube_spl_sur() = default;

// Virtual so that a subtype with more curves can release them as well. An override should call
// this one, as Pipe_spl_sur does, or the spine stays behind.
void Tube_spl_sur::clearCurves() {
  spine.reset();
}

// The common part comes first here, while the pipe record puts it last. That is why
// Pipe_spl_sur::read calls Spl_sur::read directly and not this method.
void Tube_spl_sur::read(AUXStreamIn& in) {
  clearCurves();
  Spl_sur::read(in);
  in.readDouble(radius);
  spine.reset(readCurveDef(file(), in));
}

void Tube_spl_sur::write(AUXStreamOut& out) {
  Spl_sur::write(out);
  out.writeDouble(radius);
  writeOwned(spine, out);
}

OdAnsiString Tube_spl_sur::subtypeName(OdInt32) const {
  return OdAnsiString("tubesur");
}

Pipe_spl_sur::Pipe_spl_sur(File* file) : Tube_spl_sur(file), pipeRange(kIntervalTolerance) {}
Pipe_spl_sur::~Pipe_spl_sur() = default;

void Pipe_spl_sur::clearCurves() {
  Tube_spl_sur::clearCurves();
  referenceCurve.reset();
}

void Pipe_spl_sur::read(AUXStreamIn& in) {
  clearCurves();
  in.readDouble(radius);
  spine.reset(readCurveDef(file(), in));
  referenceCurve.reset(readCurveDef(file(), in));
  in.readInterval(pipeRange);
  if (in.version() >= kLevelVersion) {
    Spl_sur::read(in);
    return;
  }
  // Older records hold no surface ranges. The u range is the stored one, running around the
  // circle, and v is the spine's range, so the spine must have been read before this step.
  setRangeU(pipeRange);
  setRangeV(curveRange(*spine));
  if (in.version() >= kDiscontinuityVersion) {
    discontinuityU.read(in);
    discontinuityV.read(in);
  }
}

void Pipe_spl_sur::write(AUXStreamOut& out) {
  out.writeDouble(radius).writeNewline();
  writeOwned(spine, out);
  out.writeNewline();
  writeOwned(referenceCurve, out);
  out.writeNewline();
  out.writeInterval(pipeRange);
  // Below 500 the surface ranges are not written, because read() rebuilds them from pipeRange and
  // the spine. From 300 to 499 only the discontinuities follow, and below 300 the record ends with
  // pipeRange.
  if (out.version() >= kLevelVersion) {
    Spl_sur::write(out);
  } else if (out.version() >= kDiscontinuityVersion) {
    out.writeNewline();
    discontinuityU.write(out);
    discontinuityV.write(out);
  }
}

OdAnsiString Pipe_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "pipe_spl_sur", "pipesur");
}

void Pipe_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Pipe_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

} // namespace ACIS

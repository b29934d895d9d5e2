/*
 * Reads and writes the records of the net, loft and skin spline surfaces together with the curves
 * and sections nested in them. A surface handles its own fields and leaves the common part to
 * Spl_sur, which comes last in the record except in Cl_loft_spl_sur, where it comes first. The
 * stream version decides which fields exist and where they stand, so a threshold changed in a read
 * must be changed in the matching write. Fields that an older record lacks mostly get defaults or
 * null objects, which lets the data be written again at a newer version. Below version 21200 the
 * two loft surfaces are not written field by field but through writeWithApproximationRanges.
 */
#include "modeler/acis/geom/NetSkinSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/NullCurveDefs.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/PCurveDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/NullSurfaceDef.h"

namespace ACIS {

namespace {

// The first eight constants are stream versions: a field tied to one is present from that version
// on, the version itself included. kGridForm and kGridFormNew are values of a section's formCode,
// not versions.
constexpr OdInt32 kLongNames = 21200;
constexpr OdInt32 kFlagVersion = 21500;
constexpr OdInt32 kSectionSurfaceVersion = 20800;
constexpr OdInt32 kLoftExtraVersion = 21600;
constexpr OdInt32 kNetLawVersion = 700;
constexpr OdInt32 kSkinWordsVersion = 202;
constexpr OdInt32 kSkinLawVersion = 400;
constexpr OdInt32 kSkinPcurveVersion = 600;
constexpr OdInt32 kGridForm = 212;
constexpr OdInt32 kGridFormNew = 213;
constexpr double kIntervalTolerance = 1e-12;

// The switch is inclusive: for Net_spl_sur, version 21200 gives "net_spl_sur" and 21199 gives
// "netsur".
OdAnsiString nameFor(OdInt32 version, const char* longName, const char* shortName) {
  return OdAnsiString(version >= kLongNames ? longName : shortName);
}

// A number of items computed from counts read: negative, or more than the bytes the stream can
// still hold (each item takes one at least), throws ABException 2 before anything is allocated.
void checkItems(AUXStreamIn& in, OdInt64 items) {
  // The sign is tested first, so the cast to unsigned never sees a negative number. Without a
  // source there is no byte count to compare with, and only the sign is checked.
  if (items < 0 ||
      (in.source() != nullptr && static_cast<OdUInt64>(items) > in.source()->bytesLeft()))
    throw ABException(ABException::kMalformedData);
}

template <class T>
void writeOwned(const std::unique_ptr<T>& object, AUXStreamOut& out) {
  // For objects the record cannot do without; compare writeSurface, which has a null form to fall
  // back on.
  if (!object)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*object, out);
}

// A surface the record may leave out: none is written as the null surface.
void writeSurface(const std::unique_ptr<SurfaceDef>& surface, AUXStreamOut& out) {
  if (surface)
    writeNamedObject(*surface, out);
  else
    out.writeIdentifier("null_surface");
}

std::unique_ptr<SurfaceDef> nullSurface(File* file) {
  return std::make_unique<Null_surfaceDef>(file);
}

} // namespace

// --- NetSkinSection ---------------------------------------------------------------------------

void NetSkinSection::reset() {
  // Puts back every default, so a field that the version being read does not carry cannot keep a
  // value from an earlier read. The default grid form with no rows is consistent for write: 2 * (0
  // + 2) * 0 is 0, the size of the empty gridValues.
  curve.reset();
  sectionCode = 1;
  surface.reset();
  pcurve = BS2_Curve();
  sectionFlag.setValue(false);
  formCode = kGridFormNew;
  rowCount = 0;
  columnCount = 0;
  gridValues.clear();
  for (double& value : plainValues)
    value = 0.0;
  hasSurface = 0;
}

// The surface and its pcurve have two possible places. From 21500 they follow the curve
// unconditionally; from 21200 up to 21500 they stand at the end, and only when hasSurface is not
// 0. Below 21200 the section is the curve alone.
void NetSkinSection::read(File* file, AUXStreamIn& in) {
  reset();
  const OdInt32 version = in.version();
  if (version >= kFlagVersion)
    in.readLong(sectionCode);
  curve.reset(readCurveDef(file, in));
  if (version >= kFlagVersion) {
    surface.reset(readSurfaceDef(file, in));
    pcurve.read(in);
    in.readLogical(sectionFlag);
  }
  if (version >= kLongNames) {
    in.readLong(formCode);
    if (formCode == kGridForm || formCode == kGridFormNew) {
      in.readLong(rowCount).readLong(columnCount);
      if (rowCount < 0 || columnCount < 0)
        throw ABException(ABException::kMalformedData);
      // Two values for each row and each column plus two: 3 rows and 4 columns give 2 * (4 + 2) *
      // 3 = 36. The arithmetic is done in 64 bits, where even the largest two counts fit, giving
      // 2^63 - 2.
      const OdInt64 count = 2 * (static_cast<OdInt64>(columnCount) + 2) * rowCount;
      checkItems(in, count);
      // Grown as read: a damaged count runs out of stream before it allocates much.
      for (OdInt64 i = 0; i < count; ++i) {
        double value = 0.0;
        in.readDouble(value);
        gridValues.push_back(value);
      }
    } else {
      for (double& value : plainValues)
        in.readDouble(value);
      // A curve without a bounded range takes the fifth and sixth plain values as its range; a
      // bounded one keeps its own.
      if (!curve->interval().isBounded())
        curve->setInterval(OdGeInterval(plainValues[4], plainValues[5], kIntervalTolerance));
    }
    // The same field is a number before 21500 and a logical from then on. In the newer form it no
    // longer decides whether a surface follows, since that was read above.
    if (version < kFlagVersion) {
      in.readLong(hasSurface);
    } else {
      AUXLogicalTF flag;
      in.readLogical(flag);
      hasSurface = flag.value() ? 1 : 0;
    }
    if (hasSurface != 0 && version < kFlagVersion) {
      surface.reset(readSurfaceDef(file, in));
      pcurve.read(in);
    }
  }
  // Still empty below 21200 or when hasSurface was 0. The null surface spares later code a test
  // for a missing object.
  if (!surface)
    surface = nullSurface(file);
}

void NetSkinSection::write(AUXStreamOut& out) const {
  const OdInt32 version = out.version();
  if (version >= kFlagVersion)
    out.writeLong(sectionCode);
  writeOwned(curve, out);
  if (version >= kFlagVersion) {
    writeSurface(surface, out);
    pcurve.write(out);
    out.writeLogical(sectionFlag);
  }
  if (version < kLongNames)
    return;
  const bool grid = formCode == kGridForm || formCode == kGridFormNew;
  // Form 213 is not used before 21500, so it goes out as 212 there. Both forms share the grid
  // layout, and only the code changes.
  out.writeLong(formCode == kGridFormNew && version < kFlagVersion ? kGridForm : formCode);
  if (grid) {
    const OdInt64 count = 2 * (static_cast<OdInt64>(columnCount) + 2) * rowCount;
    // The reader works out the number of values from the two counts alone, so a grid of another
    // size would shift everything after it.
    if (rowCount < 0 || columnCount < 0 || static_cast<OdInt64>(gridValues.size()) != count)
      throw ABException(ABException::kUnresolved);
    out.writeLong(rowCount).writeLong(columnCount);
    for (double value : gridValues)
      out.writeDouble(value);
  } else {
    for (double value : plainValues)
      out.writeDouble(value);
  }
  // Mirrors the two places in read: before 21500 the surface is written here if present, while
  // later versions have already written it after the curve.
  if (version < kFlagVersion) {
    out.writeLong(hasSurface);
    if (hasSurface != 0) {
      writeSurface(surface, out);
      pcurve.write(out);
    }
  } else {
    out.writeLogical(AUXLogicalTF(hasSurface == 1));
  }
}

// --- NetSkinBaseCurve -------------------------------------------------------------------------

NetSkinBaseCurve::~NetSkinBaseCurve() = default;

void NetSkinBaseCurve::clear() {
  sections.clear();
  splines.clear();
  surface.reset();
  curve.reset();
  // The value a curve keeps when its record is older than 21500 and has no mode.
  mode = -1;
}

void NetSkinBaseCurve::read(File* file, AUXStreamIn& in) {
  clear();
  const OdInt32 version = in.version();
  // Records before 21200 have no count and hold exactly one section, which is why the count starts
  // at 1.
  OdInt32 count = 1;
  if (version >= kLongNames)
    in.readCount(count);
  for (OdInt32 i = 0; i < count; ++i) {
    auto section = std::make_unique<NetSkinSection>();
    section->read(file, in);
    sections.push_back(std::move(section));
  }
  if (version >= kLongNames) {
    curve.reset(readCurveDef(file, in));
    // The variable is reused: from here it counts the splines, no longer the sections.
    in.readCount(count);
    for (OdInt32 i = 0; i < count; ++i) {
      auto spline = std::make_unique<BS3_Curve>();
      spline->read(in);
      splines.push_back(std::move(spline));
    }
    if (version >= kFlagVersion)
      in.readLong(mode);
  }
  // Only records from 21200 carry this curve; older ones get a null curve in its place.
  if (!curve)
    curve = std::make_unique<Null_curveDef>(file);
}

void NetSkinBaseCurve::write(File*, AUXStreamOut& out) const {
  const OdInt32 version = out.version();
  if (version < kLongNames) {
    // The older record always holds one section: without one it could not be read back.
    if (sections.empty())
      throw ABException(ABException::kUnresolved);
    // This layout has room for the first section only. Any further sections, the curve, the
    // splines and the mode are left out.
    sections.front()->write(out);
    out.writeNewline();
    return;
  }
  out.writeLong(static_cast<OdInt32>(sections.size()));
  for (const auto& section : sections)
    section->write(out);
  // The reader expects a curve here in every case, so a missing one is written as the null curve
  // and not skipped.
  if (curve)
    writeNamedObject(*curve, out);
  else
    out.writeIdentifier("null_curve");
  out.writeLong(static_cast<OdInt32>(splines.size()));
  for (const auto& spline : splines)
    spline->write(out);
  if (version >= kFlagVersion)
    out.writeLong(mode);
  out.writeNewline();
}

void NetSplineCurveU::read(File* file, AUXStreamIn& in) {
  // The parameter stands before the shared part, and write keeps the same order.
  in.readDouble(parameter);
  NetSkinBaseCurve::read(file, in);
}

void NetSplineCurveU::write(File* file, AUXStreamOut& out) const {
  out.writeDouble(parameter).writeNewline();
  NetSkinBaseCurve::write(file, out);
}

void NetSplineCurveV::read(File* file, AUXStreamIn& in) {
  NetSplineCurveU::read(file, in);
  // The surface is in the stream only from 20800 up to, but not including, 21200. It has to be set
  // after the base read, because clear() there resets it.
  const OdInt32 version = in.version();
  if (version >= kSectionSurfaceVersion && version < kLongNames)
    surface.reset(readSurfaceDef(file, in));
  else
    surface = nullSurface(file);
}

void NetSplineCurveV::write(File* file, AUXStreamOut& out) const {
  NetSplineCurveU::write(file, out);
  const OdInt32 version = out.version();
  if (version >= kSectionSurfaceVersion && version < kLongNames)
    writeSurface(surface, out);
}

void SkinSurCurve::read(File* file, AUXStreamIn& in) {
  // Both are dropped first, so a read that throws part way does not leave the law or pcurve of an
  // earlier record behind.
  law.reset();
  pcurveDef.reset();
  in.readDouble(value1).readDouble(value2).readDouble(value3).readDouble(value4);
  in.readDouble(parameter);
  NetSkinBaseCurve::read(file, in);
  in.readVector(vector);
  const OdInt32 version = in.version();
  // Unlike in NetSplineCurveV, there is no lower limit: every version before 21200 has the
  // surface.
  if (version < kLongNames)
    surface.reset(readSurfaceDef(file, in));
  else
    surface = nullSurface(file);
  in.readDouble(value5);
  // Made for every version. Before 400 nothing is read into it and it stays "null_law", so a later
  // write at 400 or above finds a law to put out.
  law = std::make_unique<LawDef>(file);
  if (version >= kSkinLawVersion)
    law->read(in);
  if (version >= kSkinPcurveVersion)
    pcurveDef.reset(readPcurveDef(file, in));
  else
    pcurveDef = std::make_unique<Null_pcurveDef>(file);
}

void SkinSurCurve::write(File* file, AUXStreamOut& out) const {
  out.writeDouble(value1).writeDouble(value2).writeDouble(value3).writeDouble(value4);
  out.writeDouble(parameter);
  NetSkinBaseCurve::write(file, out);
  out.writeVector(vector);
  const OdInt32 version = out.version();
  if (version < kLongNames)
    writeSurface(surface, out);
  out.writeDouble(value5);
  if (version >= kSkinLawVersion) {
    if (!law)
      throw ABException(ABException::kUnresolved);
    law->write(out);
  }
  if (version >= kSkinPcurveVersion) {
    // A missing pcurve throws, so one is needed from 600 on; read supplies a null one for older
    // records.
    writeOwned(pcurveDef, out);
    out.writeNewline();
  }
}

// --- Net_spl_sur ------------------------------------------------------------------------------

Net_spl_sur::Net_spl_sur(File* file) : Spl_sur(file) {
  // The laws exist from construction on, and read and write use them without testing for null.
  for (auto& law : laws)
    law = std::make_unique<LawDef>(file);
}

Net_spl_sur::~Net_spl_sur() = default;

// The V curves come before the U curves, and the sizes of the later lists follow from these two
// counts. With 3 V curves and 2 U curves there are 6 crossings, 6 end values (two for each V
// curve) and 6 crossing vectors.
void Net_spl_sur::read(AUXStreamIn& in) {
  const OdInt32 version = in.version();
  // Every list grows as it is read: a damaged count runs out of stream before it allocates much.
  OdInt32 countV = 0;
  in.readCount(countV);
  curvesV.clear();
  for (OdInt32 j = 0; j < countV; ++j) {
    curvesV.emplace_back();
    curvesV.back().read(file(), in);
  }
  OdInt32 countU = 0;
  in.readCount(countU);
  curvesU.clear();
  for (OdInt32 k = 0; k < countU; ++k) {
    curvesU.emplace_back();
    curvesU.back().read(file(), in);
  }
  // Multiplied in 64 bits, as two valid counts can have a product beyond 32 bits. The check comes
  // before the loops and before the assign below, which allocates the whole list at once.
  const OdInt64 pairs = static_cast<OdInt64>(countU) * countV;
  checkItems(in, pairs);
  crossings.clear();
  for (OdInt64 i = 0; i < pairs; ++i) {
    std::pair<double, double> pair(0.0, 0.0);
    // The second member comes first in the stream. write uses the same reversed order, and both
    // must change together.
    in.readDouble(pair.second).readDouble(pair.first);
    crossings.push_back(pair);
  }
  vEndValues.clear();
  crossingVectors.clear();
  if (version >= kLongNames) {
    for (OdInt64 i = 0; i < 2 * static_cast<OdInt64>(countV); ++i) {
      double value = 0.0;
      in.readDouble(value);
      vEndValues.push_back(value);
    }
    in.readLong(gridMode);
    for (OdInt64 i = 0; i < pairs; ++i) {
      OdGeVector3d vector;
      in.readVector(vector);
      crossingVectors.push_back(vector);
    }
  } else {
    // Older records lack these lists. They are filled to the sizes write demands from 21200 on, so
    // a net read from an old record can be saved at a newer version.
    vEndValues.assign(2 * static_cast<std::size_t>(countV), -1.0);
    gridMode = 1;
    crossingVectors.assign(static_cast<std::size_t>(pairs), OdGeVector3d());
  }
  // The law objects are kept from one read to the next, so for records before 700 they have to be
  // set to null explicitly.
  for (auto& law : laws) {
    if (version >= kNetLawVersion)
      law->read(in);
    else
      law->setNull();
  }
  Spl_sur::read(in);
}

void Net_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  const std::size_t countV = curvesV.size();
  const std::size_t countU = curvesU.size();
  // Checked before anything is written. The lists go out without counts of their own, and the
  // reader derives their lengths from the curve counts; the end values and vectors matter only
  // from 21200 on.
  if (crossings.size() != countU * countV ||
      (version >= kLongNames &&
       (vEndValues.size() != 2 * countV || crossingVectors.size() != countU * countV)))
    throw ABException(ABException::kUnresolved);
  out.writeLong(static_cast<OdInt32>(countV)).writeNewline();
  for (const NetSplineCurveV& curve : curvesV)
    curve.write(file(), out);
  out.writeNewline();
  out.writeLong(static_cast<OdInt32>(countU)).writeNewline();
  for (const NetSplineCurveU& curve : curvesU)
    curve.write(file(), out);
  out.writeNewline();
  for (std::size_t k = 0; k < countU; ++k) {
    for (std::size_t j = 0; j < countV; ++j) {
      // The V index runs fastest, as in read: with 3 V curves, U curve 1 and V curve 2 (both from
      // 0) meet at 1 * 3 + 2 = 5.
      const auto& pair = crossings[k * countV + j];
      out.writeDouble(pair.second).writeDouble(pair.first);
    }
    out.writeNewline();
  }
  if (version >= kLongNames) {
    for (double value : vEndValues)
      out.writeDouble(value);
    out.writeLong(gridMode);
    for (const OdGeVector3d& vector : crossingVectors)
      out.writeVector(vector);
  }
  if (version >= kNetLawVersion) {
    out.writeNewline();
    for (auto& law : laws)
      law->write(out);
  }
  Spl_sur::write(out);
}

OdAnsiString Net_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "net_spl_sur", "netsur");
}

void Net_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Net_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Cl_loft_spl_sur --------------------------------------------------------------------------

Cl_loft_spl_sur::Cl_loft_spl_sur(File* file) : Spl_sur(file), loftRange(kIntervalTolerance) {
  // A virtual call in a constructor runs the version of the class being built, so this sets 21201
  // even when the object belongs to a derived class.
  setRecordSubtypeNumber(defaultSubtypeNumber());
}

Cl_loft_spl_sur::~Cl_loft_spl_sur() = default;

void Cl_loft_spl_sur::read(AUXStreamIn& in) {
  const OdInt32 version = in.version();
  // These fields may be missing from the record: the flags and count2 before 21500, the vector
  // when pathKind is 1. They are reset so that old values do not remain.
  pathVector = OdGeVector3d();
  flag3.setValue(false);
  flag4.setValue(false);
  flag5.setValue(false);
  count2 = 0;
  Spl_sur::read(in);
  if (version >= kFlagVersion)
    in.readLogical(flag3);
  guide.read(file(), in);
  OdInt32 count = 0;
  in.readCount(count);
  sections.clear();
  sectionParams.clear();
  for (OdInt32 i = 0; i < count; ++i) {
    // The section comes before its parameter here, the reverse of the order in readSections. The
    // two vectors grow together, one entry each per turn.
    NetSkinBaseCurve section;
    section.read(file(), in);
    double param = 0.0;
    in.readDouble(param);
    sections.push_back(std::move(section));
    sectionParams.push_back(param);
  }
  in.readLogical(flag1).readLogical(flag2);
  if (version >= kFlagVersion) {
    in.readLong(count2);
    in.readLogical(flag4).readLogical(flag5);
  }
  in.readLong(pathKind);
  // The kind tells what follows, a spline or a vector. With any other kind the length of the next
  // field is unknown and reading cannot go on.
  if (pathKind == 1)
    pathSpline.read(in);
  else if (pathKind == 0)
    in.readVector(pathVector);
  else
    throw ABException(ABException::kUnresolved);
  in.readInterval(loftRange);
}

void Cl_loft_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  if (version < kLongNames) {
    writeWithApproximationRanges(out);
    return;
  }
  // Both checks run before the first field is written, so a bad kind or unequal lists leave
  // nothing of this record in the stream.
  if (pathKind != 0 && pathKind != 1)
    throw ABException(ABException::kUnresolved);
  if (sections.size() != sectionParams.size())
    throw ABException(ABException::kUnresolved);
  Spl_sur::write(out);
  if (version >= kFlagVersion)
    out.writeLogical(flag3);
  guide.write(file(), out);
  out.writeLong(static_cast<OdInt32>(sections.size())).writeNewline();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    sections[i].write(file(), out);
    out.writeDouble(sectionParams[i]).writeNewline();
  }
  out.writeLogical(flag1).writeNewline();
  out.writeLogical(flag2).writeNewline();
  if (version >= kFlagVersion) {
    out.writeLong(count2);
    out.writeLogical(flag4).writeNewline();
    out.writeLogical(flag5).writeNewline();
  }
  out.writeLong(pathKind).writeNewline();
  // The check at the top leaves 0 as the only other kind.
  if (pathKind == 1)
    pathSpline.write(out);
  else
    out.writeVector(pathVector);
  out.writeInterval(loftRange);
}

OdAnsiString Cl_loft_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "cl_loft_spl_sur", "exactsur");
}

OdInt32 Cl_loft_spl_sur::defaultSubtypeNumber() const {
  return 21201;
}

// --- Loft_spl_sur -----------------------------------------------------------------------------

Loft_spl_sur::Loft_spl_sur(File* file)
    : Spl_sur(file), loftRangeU(kIntervalTolerance), loftRangeV(kIntervalTolerance) {
  setRecordSubtypeNumber(defaultSubtypeNumber());
}

Loft_spl_sur::~Loft_spl_sur() = default;

namespace {

// Appends to both vectors without clearing them, so the caller has to empty them first.
void readSections(File* file, AUXStreamIn& in, std::vector<double>& params,
                  std::vector<NetSkinBaseCurve>& sections) {
  OdInt32 count = 0;
  in.readCount(count);
  for (OdInt32 i = 0; i < count; ++i) {
    double param = 0.0;
    in.readDouble(param);
    NetSkinBaseCurve section;
    section.read(file, in);
    params.push_back(param);
    sections.push_back(std::move(section));
  }
}

void writeSections(File* file, AUXStreamOut& out, const std::vector<double>& params,
                   const std::vector<NetSkinBaseCurve>& sections) {
  // Each section is written with the parameter at the same index, so the lists must be equally
  // long.
  if (params.size() != sections.size())
    throw ABException(ABException::kUnresolved);
  out.writeLong(static_cast<OdInt32>(sections.size()));
  for (std::size_t i = 0; i < sections.size(); ++i) {
    out.writeDouble(params[i]);
    sections[i].write(file, out);
  }
}

} // namespace

void Loft_spl_sur::read(AUXStreamIn& in) {
  paramsU.clear();
  paramsV.clear();
  sectionsU.clear();
  sectionsV.clear();
  // Records before 21600 have no such number and keep 0.
  extra = 0;
  // The U and V lists have the same layout and nothing in the stream marks which is which, so only
  // this order tells them apart.
  readSections(file(), in, paramsU, sectionsU);
  readSections(file(), in, paramsV, sectionsV);
  in.readInterval(loftRangeU).readInterval(loftRangeV);
  in.readLogical(flag1).readLogical(flag2).readLogical(flag3).readLogical(flag4);
  in.readLong(loftMode);
  if (in.version() >= kLoftExtraVersion)
    in.readLong(extra);
  Spl_sur::read(in);
}

void Loft_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  // The older versions have no layout for the sections, and subtypeName gives "exactsur" for the
  // same range of versions.
  if (version < kLongNames) {
    writeWithApproximationRanges(out);
    return;
  }
  writeSections(file(), out, paramsU, sectionsU);
  writeSections(file(), out, paramsV, sectionsV);
  out.writeInterval(loftRangeU).writeInterval(loftRangeV);
  out.writeLogical(flag1).writeLogical(flag2).writeLogical(flag3).writeLogical(flag4);
  out.writeLong(loftMode);
  if (version >= kLoftExtraVersion)
    out.writeLong(extra);
  out.writeNewline();
  Spl_sur::write(out);
}

OdAnsiString Loft_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "loft_spl_sur", "exactsur");
}

OdInt32 Loft_spl_sur::defaultSubtypeNumber() const {
  return 21201;
}

void Loft_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Loft_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Skin_spl_sur -----------------------------------------------------------------------------

Skin_spl_sur::Skin_spl_sur(File* file) : Spl_sur(file) {}

Skin_spl_sur::~Skin_spl_sur() = default;

void Skin_spl_sur::read(AUXStreamIn& in) {
  curves.clear();
  // Cleared up front because records before 400 have no path curves, and the list then has to end
  // up empty.
  pathCurves.clear();
  const OdInt32 version = in.version();
  if (version >= kSkinWordsVersion)
    in.readLogical(skinFlag).readLogical(parameterization).readLogical(option);
  OdInt32 count = 0;
  in.readCount(count);
  for (OdInt32 i = 0; i < count; ++i) {
    SkinSurCurve curve;
    curve.read(file(), in);
    curves.push_back(std::move(curve));
  }
  if (version >= kSkinLawVersion) {
    // The same variable now takes the second count, that of the path curves.
    in.readCount(count);
    for (OdInt32 i = 0; i < count; ++i)
      pathCurves.emplace_back(readCurveDef(file(), in));
  }
  Spl_sur::read(in);
}

void Skin_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  if (version >= kSkinWordsVersion)
    out.writeLogical(skinFlag).writeLogical(parameterization).writeLogical(option);
  out.writeLong(static_cast<OdInt32>(curves.size())).writeNewline();
  for (const SkinSurCurve& curve : curves)
    curve.write(file(), out);
  if (version >= kSkinLawVersion) {
    out.writeLong(static_cast<OdInt32>(pathCurves.size())).writeNewline();
    for (const auto& curve : pathCurves) {
      // Each entry must hold a curve, since there is no null form here: an empty one throws after
      // the earlier part of the record has gone out.
      writeOwned(curve, out);
      out.writeNewline();
    }
  }
  Spl_sur::write(out);
}

OdAnsiString Skin_spl_sur::subtypeName(OdInt32 version) const {
  return nameFor(version, "skin_spl_sur", "skinsur");
}

void Skin_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Skin_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

} // namespace ACIS

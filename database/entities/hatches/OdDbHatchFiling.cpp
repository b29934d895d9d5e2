// The hatch's DWG and DXF records.

#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// Writes a hatch's loops, pattern, seed points and gradient to DWG or DXF and reads them back. DWG
// data has no labels, so dwgInFields must read exactly the items dwgOutFields wrote, in the same
// order and under the same conditions; DXF data is dispatched by group code, with lists read in
// one go. The entity's methods file the base class part first, and the readers drop the evaluation
// cache because the data behind it changes. Both readers end by supplying a missing seed point and
// settling the gradient flags.
const OdChar kHatchMarker[] = u"AcDbHatch";
constexpr int kDxfPrecision = 16;
// The least bits a DWG filer gives one item: a loop (type, edge and id counts), a gradient
// colour (value and colour), a pattern line (five values and a dash count), a dash, a seed
// point (two raw doubles).
constexpr OdUInt32 kLoopBits = 6;
constexpr OdUInt32 kGradientColorBits = 8;
// Six items of at least 2 bits: the angle, two base point coordinates, two offset coordinates and
// the dash count.
constexpr OdUInt32 kPatternLineBits = 12;
constexpr OdUInt32 kDashBits = 2;
constexpr OdUInt32 kSeedPointBits = 128;
// Edge type codes of the DXF loop groups; another curve is written as -1 with no groups.
constexpr OdInt16 kLineCode = 1;
constexpr OdInt16 kCircArcCode = 2;
constexpr OdInt16 kEllipArcCode = 3;
constexpr OdInt16 kSplineCode = 4;

// Filers that only look at references.
bool isIdOnlyFiler(const OdDbFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler;
}

// The gradient fields exist from the 2004 format on.
bool hasGradientFields(const OdDbFiler* filer) {
  // The comparison is strict because kAC1015 is the 2000 format, which does not have these fields.
  return filer->dwgVersion() > OdDb::kAC1015;
}

// Decides whether the pixel size is filed. The DWG reader works out the same answer from the loop
// types it has read, so the two tests must stay alike.
bool hasDerivedLoop(const std::vector<OdDbHatchImpl::Loop>& loops) {
  return std::any_of(loops.begin(), loops.end(), [](const OdDbHatchImpl::Loop& loop) {
    return (loop.loopType & OdDbHatchImpl::kDerivedLoop) != 0;
  });
}

// Writes the type code in group 72 and then the curve's own groups; dxfInEdge picks its reader by
// that code.
void dxfOutEdge(OdDbDxfFiler* filer, const OdGeCurve2d* edge) {
  if (!edge) {
    filer->writeInt16(72, -1);
    return;
  }
  switch (edge->type()) {
  case kLineSeg2d:
    filer->writeInt16(72, kLineCode);
    writeHatchLineEdge(filer, static_cast<const OdGeLineSeg2d&>(*edge));
    break;
  case kCircArc2d:
    filer->writeInt16(72, kCircArcCode);
    writeHatchArcEdge(filer, static_cast<const OdGeCircArc2d&>(*edge));
    break;
  case kEllipArc2d:
    filer->writeInt16(72, kEllipArcCode);
    writeHatchEllipseEdge(filer, static_cast<const OdGeEllipArc2d&>(*edge));
    break;
  case kNurbCurve2d:
    filer->writeInt16(72, kSplineCode);
    writeHatchSplineEdge(filer, static_cast<const OdGeNurbCurve2d&>(*edge));
    break;
  default:
    filer->writeInt16(72, -1);
    break;
  }
}

// Files the loop type first, since its flags tell dxfInLoop whether a polyline or a list of edges
// follows; the source ids come last.
void dxfOutLoop(OdDbDxfFiler* filer, const OdDbHatchImpl::Loop& loop) {
  filer->writeInt32(92, loop.loopType);
  if (loop.isPolyline()) {
    // A polyline loop without a chain is written as an empty chain, so the groups the reader
    // expects are still there.
    writeHatchPolylineLoop(filer, loop.polyline ? *loop.polyline : OdGeSegmentChain2d());
  } else {
    filer->writeInt32(93, OdInt32(loop.edges.size()));
    for (const auto& edge : loop.edges)
      dxfOutEdge(filer, edge.get());
  }
  filer->writeInt32(97, OdInt32(loop.sourceIds.length()));
  for (const OdDbObjectId& id : loop.sourceIds)
    filer->writeObjectId(330, id);
}

// Takes the code already read from group 72 and reads the groups of that curve. An unknown code
// throws, and neither dxfInLoop nor dxfInFields catches it, so reading the hatch stops there.
std::unique_ptr<OdGeCurve2d> dxfInEdge(OdDbDxfFiler* filer, OdInt16 code) {
  switch (code) {
  case kLineCode: {
    auto line = std::make_unique<OdGeLineSeg2d>();
    readHatchLineEdge(filer, *line);
    return line;
  }
  case kCircArcCode: {
    auto arc = std::make_unique<OdGeCircArc2d>();
    readHatchArcEdge(filer, *arc);
    return arc;
  }
  case kEllipArcCode: {
    auto arc = std::make_unique<OdGeEllipArc2d>();
    readHatchEllipseEdge(filer, *arc);
    return arc;
  }
  case kSplineCode: {
    auto spline = std::make_unique<OdGeNurbCurve2d>();
    readHatchSplineEdge(filer, *spline);
    return spline;
  }
  default:
    throw OdError(eInvalidGroupCode);
  }
}

// The writers run over the colours and index the values with the same i, so there must be at least
// as many values. Two colours with three values pass; two colours with one value throw.
void checkGradientArrays(const OdDbHatchImpl& impl) {
  if (impl.m_gradientValues.length() < impl.m_gradientColors.length())
    throw OdError_InvalidIndex();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pattern lines

void OdDbHatchImpl::dwgOutPatternLines(OdDbDwgFiler* filer, const OdHatchPattern& lines) {
  // The order and widths here are those oddbReadPatternLinesDwg expects: a 16-bit count, then for
  // each line five doubles, a 16-bit dash count and the dashes.
  filer->writeInt16(OdInt16(lines.length()));
  for (const OdHatchPatternLine& line : lines) {
    filer->writeDouble(line.angle);
    filer->writeDouble(line.basePoint.x);
    filer->writeDouble(line.basePoint.y);
    filer->writeDouble(line.patternOffset.x);
    filer->writeDouble(line.patternOffset.y);
    filer->writeInt16(OdInt16(line.dashes.length()));
    for (const double dash : line.dashes)
      filer->writeDouble(dash);
  }
}

void oddbReadPatternLinesDwg(OdDbDwgFiler* filer, OdHatchPattern& lines) {
  // Cleared before the count is read, so a count of 0 or less leaves no old lines behind.
  lines.clear();
  const OdInt16 count = filer->readInt16();
  if (count <= 0)
    return;
  // The count comes from the file, so it goes through checkedCount with the least size of a line
  // before the loop trusts it: 1000 lines would need at least 12000 bits.
  const OdUInt32 lineCount = filer->checkedCount(count, kPatternLineBits);
  for (OdUInt32 i = 0; i < lineCount; ++i) {
    OdHatchPatternLine line;
    line.angle = filer->readDouble();
    line.basePoint.x = filer->readDouble();
    line.basePoint.y = filer->readDouble();
    line.patternOffset.x = filer->readDouble();
    line.patternOffset.y = filer->readDouble();
    const OdInt16 dashCount = filer->readInt16();
    // A negative dash count is taken as 0, which leaves the line without dashes.
    const OdUInt32 dashes = filer->checkedCount(std::max<OdInt16>(dashCount, 0), kDashBits);
    for (OdUInt32 j = 0; j < dashes; ++j)
      line.dashes.append(filer->readDouble());
    lines.append(line);
  }
}

// Writes the count in group 78 and opens each line with its angle in group 53, the group by which
// oddbReadPatternLinesDxf recognises the next line.
void OdDbHatchImpl::dxfOutPatternLines(OdDbDxfFiler* filer, const OdHatchPattern& lines) {
  filer->writeInt16(78, OdInt16(lines.length()));
  for (const OdHatchPatternLine& line : lines) {
    filer->writeAngle(53, line.angle, kDxfPrecision);
    filer->writeDouble(43, line.basePoint.x, kDxfPrecision);
    filer->writeDouble(44, line.basePoint.y, kDxfPrecision);
    filer->writeDouble(45, line.patternOffset.x, kDxfPrecision);
    filer->writeDouble(46, line.patternOffset.y, kDxfPrecision);
    filer->writeInt16(79, OdInt16(line.dashes.length()));
    for (const double dash : line.dashes)
      filer->writeDouble(49, dash, kDxfPrecision);
  }
}

void oddbReadPatternLinesDxf(OdDbDxfFiler* filer, OdHatchPattern& lines) {
  lines.clear();
  const OdInt16 count = filer->readInt16();
  // The count is an upper bound: with a count of 5 and three lines that open with group 53, three
  // are read and the loop stops.
  for (OdInt16 i = 0; i < count && oddbDxfNextGroupIs(filer, 53); ++i) {
    OdHatchPatternLine line;
    line.angle = filer->readAngle();
    // The base point and the offset are required in this fixed order, while the dash list after
    // them may be absent.
    oddbDxfRequireGroup(filer, 43);
    line.basePoint.x = filer->readDouble();
    oddbDxfRequireGroup(filer, 44);
    line.basePoint.y = filer->readDouble();
    oddbDxfRequireGroup(filer, 45);
    line.patternOffset.x = filer->readDouble();
    oddbDxfRequireGroup(filer, 46);
    line.patternOffset.y = filer->readDouble();
    if (oddbDxfNextGroupIs(filer, 79)) {
      const OdInt16 dashCount = filer->readInt16();
      // Stops at the first group other than 49, even if the dash count promised more.
      for (OdInt16 j = 0; j < dashCount && oddbDxfNextGroupIs(filer, 49); ++j)
        line.dashes.append(filer->readDouble());
    }
    lines.append(line);
  }
}

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbHatchImpl::dwgOutFields(OdDbDwgFiler* filer) const {
  // Filers that follow references get just the source ids, with no loop count. The reader walks
  // the loops it already holds, so their number must match.
  if (isIdOnlyFiler(filer)) {
    for (const Loop& loop : m_loops)
      oddbWriteIdArray(filer, loop.sourceIds);
    return;
  }
  if (hasGradientFields(filer)) {
    // Checked before the gradient block begins, so a mismatch throws before its first item is
    // written.
    checkGradientArrays(*this);
    filer->writeInt32(m_hatchObjectType);
    // A fixed 0 that dwgInFields reads and drops; removing it on one side would shift the items
    // after it.
    filer->writeInt32(0);
    // The same member is filed again with the pattern below; for a pattern hatch the reader ends
    // up with that second value.
    filer->writeDouble(m_angle);
    filer->writeDouble(m_gradientShift);
    filer->writeInt32(m_gradientOneColorMode ? 1 : 0);
    filer->writeDouble(m_gradientTint);
    filer->writeInt32(OdInt32(m_gradientColors.length()));
    for (OdUInt32 i = 0; i < m_gradientColors.length(); ++i) {
      filer->writeDouble(m_gradientValues[i]);
      m_gradientColors[i].dwgOutColor(filer);
    }
    filer->writeString(m_gradientName);
  }
  filer->writeDouble(m_elevation);
  oddbWriteNormal(filer, m_normal);
  filer->writeString(m_patternName);
  // Must precede the pattern part, because the reader uses this flag to know whether that part
  // exists.
  filer->writeBool(m_solidFill);
  filer->writeBool(m_associative);
  filer->writeInt32(OdInt32(m_loops.size()));
  for (const Loop& loop : m_loops) {
    loop.dwgOut(filer, true);
    oddbWriteIdArray(filer, loop.sourceIds);
  }
  filer->writeInt16(OdInt16(m_hatchStyle));
  filer->writeInt16(OdInt16(m_patternType));
  if (!m_solidFill) {
    filer->writeDouble(m_angle);
    filer->writeDouble(m_patternScale);
    filer->writeBool(m_patternDouble);
    dwgOutPatternLines(filer, m_patternLines);
  }
  // Present just when a loop is flagged as derived; the seed count follows directly, so writer and
  // reader must agree on this.
  if (hasDerivedLoop(m_loops))
    filer->writeDouble(m_pixelSize);
  filer->writeInt32(OdInt32(m_seedPoints.length()));
  for (const OdGePoint2d& seed : m_seedPoints)
    filer->writePoint2d(seed);
}

// Mirrors dwgOutFields item by item. The old loops, pattern lines and seed points are replaced,
// not added to.
OdResult OdDbHatchImpl::dwgInFields(OdDbDwgFiler* filer, const OdDbObject* hatch) {
  if (isIdOnlyFiler(filer)) {
    for (Loop& loop : m_loops)
      oddbReadIdArray(filer, loop.sourceIds);
    return eOk;
  }
  // For older formats the block is absent and the gradient members keep the values they had.
  if (hasGradientFields(filer)) {
    // A nonzero value becomes 1, the value evaluateHatch tests for to build a gradient.
    m_hatchObjectType = filer->readInt32() != 0 ? 1 : 0;
    filer->readInt32();
    m_angle = filer->readDouble();
    m_gradientShift = filer->readDouble();
    m_gradientOneColorMode = filer->readInt32() != 0;
    m_gradientTint = filer->readDouble();
    const OdUInt32 colorCount = filer->checkedCount(filer->readInt32(), kGradientColorBits);
    m_gradientColors.clear();
    m_gradientValues.clear();
    for (OdUInt32 i = 0; i < colorCount; ++i) {
      // The value and its colour are appended in pairs, so both arrays end with the same length.
      m_gradientValues.append(filer->readDouble());
      OdCmColor color;
      color.dwgInColor(filer);
      m_gradientColors.append(color);
    }
    m_gradientName = filer->readString();
  }
  m_elevation = filer->readDouble();
  oddbReadNormal(filer, m_normal);
  m_patternName = filer->readString();
  m_solidFill = filer->readBool();
  m_associative = filer->readBool();
  const OdUInt32 loopCount = filer->checkedCount(filer->readInt32(), kLoopBits);
  m_loops.clear();
  bool derived = false;
  for (OdUInt32 i = 0; i < loopCount; ++i) {
    Loop loop;
    loop.dwgIn(filer, true);
    // Gathered while the loops go by, because the pixel size comes much later in the stream.
    derived = derived || (loop.loopType & kDerivedLoop) != 0;
    oddbReadIdArray(filer, loop.sourceIds);
    m_loops.push_back(std::move(loop));
  }
  m_hatchStyle = repairedKind(filer->readInt16(), 0, u"HatchStyle", filer->getAuditInfo(), hatch);
  m_patternType = repairedKind(filer->readInt16(), 1, u"PatternType", filer->getAuditInfo(), hatch);
  // Cleared outside the branch, so a hatch read as solid does not keep lines from its former
  // pattern.
  m_patternLines.clear();
  if (!m_solidFill) {
    m_angle = filer->readDouble();
    m_patternScale = filer->readDouble();
    m_patternDouble = filer->readBool();
    oddbReadPatternLinesDwg(filer, m_patternLines);
  }
  if (derived)
    m_pixelSize = filer->readDouble();
  const OdUInt32 seedCount = filer->checkedCount(filer->readInt32(), kSeedPointBits);
  m_seedPoints.clear();
  for (OdUInt32 i = 0; i < seedCount; ++i)
    m_seedPoints.append(filer->readPoint2d());
  // An associative hatch ends up with at least one seed point; the origin serves when the file
  // gives none.
  if (m_associative && m_seedPoints.isEmpty())
    m_seedPoints.append(OdGePoint2d::kOrigin);
  // Runs after the fill flag, the colours and the gradient name have been read.
  fixGradientFlags(hatch, filer);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbHatchImpl::dxfOutFields(OdDbDxfFiler* filer) const {
  // Checked before the first group is written, even when the gradient groups turn out to be left
  // out below.
  checkGradientArrays(*this);
  filer->writeSubclassMarker(OdString(kHatchMarker));
  // The elevation travels as the z of a point whose x and y are 0; the reader takes back just the
  // z.
  filer->writePoint3d(10, OdGePoint3d(0.0, 0.0, m_elevation));
  filer->writeVector3d(210, m_normal);
  // A solid hatch is named SOLID in DXF whatever m_patternName holds, whereas DWG files the member
  // itself.
  filer->writeString(2, m_solidFill ? OdString(u"SOLID") : m_patternName);
  filer->writeInt16(70, m_solidFill ? 1 : 0);
  filer->writeInt16(71, m_associative ? 1 : 0);
  filer->writeInt32(91, OdInt32(m_loops.size()));
  for (const Loop& loop : m_loops)
    dxfOutLoop(filer, loop);
  filer->writeInt16(75, OdInt16(m_hatchStyle));
  filer->writeInt16(76, OdInt16(m_patternType));
  if (!m_solidFill) {
    filer->writeAngle(52, m_angle);
    filer->writeDouble(41, m_patternScale);
    filer->writeInt16(77, m_patternDouble ? 1 : 0);
    dxfOutPatternLines(filer, m_patternLines);
  }
  if (hasDerivedLoop(m_loops))
    filer->writeDouble(47, m_pixelSize);
  filer->writeInt32(98, OdInt32(m_seedPoints.length()));
  for (const OdGePoint2d& seed : m_seedPoints)
    filer->writePoint2d(10, seed, kDxfPrecision);
  // The gradient groups need a format after 2000, a solid fill and at least one colour, so a count
  // of 0 is not written in group 453.
  if (!hasGradientFields(filer) || !m_solidFill || m_gradientColors.isEmpty())
    return;
  filer->writeInt32(450, m_hatchObjectType);
  filer->writeInt32(451, 0);
  // Group 52 is written for pattern hatches alone, so for a gradient the angle is carried by this
  // group.
  filer->writeDouble(460, m_angle);
  filer->writeDouble(461, m_gradientShift);
  filer->writeInt32(452, m_gradientOneColorMode ? 1 : 0);
  filer->writeDouble(462, m_gradientTint);
  filer->writeInt32(453, OdInt32(m_gradientColors.length()));
  for (OdUInt32 i = 0; i < m_gradientColors.length(); ++i) {
    // The value goes first and its colour directly after it; the reader looks for the colour in
    // the group that follows 463.
    filer->writeDouble(463, m_gradientValues[i]);
    m_gradientColors[i].dxfOutColor(filer, 1);
  }
  filer->writeString(470, m_gradientName);
}

// Called once group 92 is current. Reads the type, then a polyline or the edges, then the source
// ids, and appends the loop to m_loops.
void OdDbHatchImpl::dxfInLoop(OdDbDxfFiler* filer) {
  Loop loop;
  loop.loopType = filer->readInt32();
  if (loop.isPolyline()) {
    auto chain = std::make_unique<OdGeSegmentChain2d>();
    readHatchPolylineLoop(filer, *chain);
    loop.polyline = std::move(chain);
  } else if (oddbDxfNextGroupIs(filer, 93)) {
    const OdInt32 count = filer->readInt32();
    // Ends at the count or at the first group other than 72, whichever comes first, so a count
    // that is too high does not swallow the groups that follow.
    for (OdInt32 i = 0; i < count && oddbDxfNextGroupIs(filer, 72); ++i)
      loop.edges.push_back(dxfInEdge(filer, filer->readInt16()));
  }
  // The source ids are optional; without group 97 the loop is stored with none.
  if (oddbDxfNextGroupIs(filer, 97)) {
    const OdInt32 count = filer->readInt32();
    for (OdInt32 i = 0; i < count && oddbDxfNextGroupIs(filer, 330); ++i)
      loop.sourceIds.append(filer->readObjectId());
  }
  m_loops.push_back(std::move(loop));
}

// Takes the groups in the order they come until the subclass data ends. The loops, seed points and
// pattern lines start empty, but a single value missing from the file keeps what the member held
// before.
OdResult OdDbHatchImpl::dxfInFields(OdDbDxfFiler* filer, OdDbEntity* hatch) {
  m_loops.clear();
  m_seedPoints.clear();
  m_patternLines.clear();
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 2:
      filer->readString(m_patternName);
      break;
    case 10: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      m_elevation = point.z;
      break;
    }
    case 41:
      m_patternScale = filer->readDouble();
      break;
    case 47:
      m_pixelSize = filer->readDouble();
      break;
    case 52:
      m_angle = filer->readAngle();
      break;
    case 62:
    case 420:
    case 430: {
      // Put back because dxfInColor reads the colour groups itself, starting with this one.
      filer->pushBackItem();
      OdCmColor color;
      color.dxfInColor(filer, 0);
      setColor(color, false);
      break;
    }
    case 70:
      // Just the value 1 sets the flag; other values clear it, unlike groups 450 and 452, where a
      // nonzero value counts as set.
      m_solidFill = filer->readInt16() == 1;
      break;
    case 71:
      m_associative = filer->readInt16() == 1;
      break;
    case 77:
      m_patternDouble = filer->readInt16() == 1;
      break;
    case 75:
      m_hatchStyle =
          repairedKind(filer->readInt16(), 0, u"HatchStyle", filer->getAuditInfo(), hatch);
      break;
    case 76:
      m_patternType =
          repairedKind(filer->readInt16(), 1, u"PatternType", filer->getAuditInfo(), hatch);
      break;
    case 78:
      oddbReadPatternLinesDxf(filer, m_patternLines);
      break;
    case 92:
      dxfInLoop(filer);
      break;
    case 98: {
      const OdInt32 count = filer->readInt32();
      // Seed points share group 10 with the elevation point. Reading them here, right after their
      // count, keeps them from reaching the case above and overwriting the elevation.
      for (OdInt32 i = 0; i < count && oddbDxfNextGroupIs(filer, 10); ++i) {
        OdGePoint2d seed;
        filer->readPoint2d(seed);
        m_seedPoints.append(seed);
      }
      break;
    }
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      // The normal from the file is validated before it is stored, with the audit info and this
      // object's id at hand.
      m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    case 450:
      m_hatchObjectType = filer->readInt32() != 0 ? 1 : 0;
      break;
    case 452:
      m_gradientOneColorMode = filer->readInt32() != 0;
      break;
    case 453:
      // The colours follow one by one; the count sizes nothing.
      m_gradientColors.clear();
      m_gradientValues.clear();
      break;
    case 460:
      // Read as a plain double, whereas group 52 goes through readAngle. Both set m_angle, so the
      // later group in the file wins.
      m_angle = filer->readDouble();
      break;
    case 461:
      m_gradientShift = filer->readDouble();
      break;
    case 462:
      m_gradientTint = filer->readDouble();
      break;
    case 463: {
      m_gradientValues.append(filer->readDouble());
      // Looks one group ahead and puts it back in either case, so the colour reader or the main
      // loop finds it again. A value without a colour leaves more values than colours, which
      // checkGradientArrays permits.
      const bool withColor = filer->nextItem() == 63;
      filer->pushBackItem();
      if (withColor) {
        OdCmColor color;
        color.dxfInColor(filer, 1);
        m_gradientColors.append(color);
      }
      break;
    }
    case 470:
      filer->readString(m_gradientName);
      break;
    // Groups without a case are passed over, among them 451, which the writer fills with 0.
    default:
      break;
    }
  }
  // The same rule as in DWG: an associative hatch gets the origin as its seed point if it has
  // none.
  if (m_associative && m_seedPoints.isEmpty())
    m_seedPoints.append(OdGePoint2d::kOrigin);
  fixGradientFlags(hatch, filer);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// The entity's filing

void OdDbHatch::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  OdDbHatchImpl::getImpl(this)->dwgOutFields(filer);
}

OdResult OdDbHatch::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbEntity::readDwgFields(filer);
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // The cached dashes and triangles belong to the loops about to be replaced, so they are dropped
  // before the fields are read.
  impl->clearCache();
  return impl->dwgInFields(filer, this);
}

void OdDbHatch::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  OdDbHatchImpl::getImpl(this)->dxfOutFields(filer);
}

OdResult OdDbHatch::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  impl->clearCache();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the hatch's own marker the read still succeeds, and the hatch's own fields stay as
  // they were.
  if (!filer->atSubclassData(OdLiteralString(kHatchMarker)))
    return eOk;
  return impl->dxfInFields(filer, this);
}

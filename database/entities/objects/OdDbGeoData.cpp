// Geographic data: defaults and the DWG and DXF filing of format versions 1 and 2/3.
#include "database/entities/objects/OdDbGeoData.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbGeoDataImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdFormatDouble.h"

#include <algorithm>
#include <cmath>

OD_RX_DEFINE_CLASS(OdDbGeoData, OdDbObject, &OdDbGeoData::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 45, .proxyFlags = 4095, .dxfName = u"GEODATA",
                   .appName = u"ObjectDBX Classes", .customFlags = 128, .className = u"AcDbGeoData")

void OdDbGeoData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbGeoData, OdDbGeoDataImpl)

namespace {

const OdChar kGeoDataMarker[] = u"AcDbGeoData";
const OdChar kCivilDataBegin[] = u"CIVIL3D_DATA_BEGIN";
const OdChar kCivilDataEnd[] = u"CIVIL3D_DATA_END";
constexpr double kPi = 3.14159265358979323846;

// The fewest bits a DWG mesh item can take: two 2D points, or three bit longs.
constexpr OdUInt32 kMinPointPairBits = 8;
// A bit-coded DWG number takes at least its two-bit code, so three indices need 3 × 2 = 6 bits and
// the four coordinates of a point pair 4 × 2 = 8. Raising either figure would make checkedCount
// judge by more bits than a short item really takes.
constexpr OdUInt32 kMinFaceBits = 6;

// The cast is unchecked. It holds because the pseudo constructor pairs OdDbGeoData with
// OdDbGeoDataImpl, so pass only the data of a geographic data object.
OdDbGeoDataImpl* geoDataImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbGeoDataImpl*>(impl);
}

// Replaces the whole mesh: a count of pairs, each source point followed at once by its
// destination, then a count of faces with three indices each. Because the points are read in
// pairs, both arrays end up equally long, which the DXF reader has to check for itself.
void readDwgMesh(OdDbDwgFiler* filer, OdDbGeoDataImpl* data) {
  data->m_sourcePoints.clear();
  data->m_destinationPoints.clear();
  data->m_faces.clear();
  // The count comes from the file, so it goes through checkedCount with the least bits per item
  // before it drives the loop. The arrays grow item by item and are not sized by the count.
  for (OdUInt32 i = filer->checkedCount(filer->readInt32(), kMinPointPairBits); i > 0; --i) {
    data->m_sourcePoints.append(filer->readPoint2d());
    data->m_destinationPoints.append(filer->readPoint2d());
  }
  for (OdUInt32 i = filer->checkedCount(filer->readInt32(), kMinFaceBits); i > 0; --i) {
    OdDbGeoDataImpl::Face face;
    for (OdInt32& index : face.indices)
      index = filer->readInt32();
    data->m_faces.append(face);
  }
}

void writeDwgMesh(OdDbDwgFiler* filer, const OdDbGeoDataImpl* data) {
  // Only complete pairs are written, so that the count agrees with what follows: with 5 source and
  // 4 destination points the count is 4 and the fifth source point is left out.
  const OdUInt32 pairs =
      std::min(data->m_sourcePoints.length(), data->m_destinationPoints.length());
  filer->writeInt32(OdInt32(pairs));
  for (OdUInt32 i = 0; i < pairs; ++i) {
    filer->writePoint2d(data->m_sourcePoints[i]);
    filer->writePoint2d(data->m_destinationPoints[i]);
  }
  filer->writeInt32(OdInt32(data->m_faces.length()));
  for (const OdDbGeoDataImpl::Face& face : data->m_faces)
    for (const OdInt32 index : face.indices)
      filer->writeInt32(index);
}

// The source points take sourceGroup and the destinations the next code. Version 1 passes 12 and
// so writes 12 and 13; versions 2 and 3 pass 13 and write 13 and 14. As 13 is a destination in one
// layout and a source in the other, the argument must agree with the cases of the matching reader.
void writeDxfMesh(OdDbDxfFiler* filer, const OdDbGeoDataImpl* data, int sourceGroup) {
  const OdUInt32 pairs =
      std::min(data->m_sourcePoints.length(), data->m_destinationPoints.length());
  filer->writeInt32(93, OdInt32(pairs));
  for (OdUInt32 i = 0; i < pairs; ++i) {
    filer->writePoint2d(sourceGroup, data->m_sourcePoints[i]);
    filer->writePoint2d(sourceGroup + 1, data->m_destinationPoints[i]);
  }
  filer->writeInt32(96, OdInt32(data->m_faces.length()));
  for (const OdDbGeoDataImpl::Face& face : data->m_faces) {
    filer->writeInt32(97, face.indices[0]);
    filer->writeInt32(98, face.indices[1]);
    filer->writeInt32(99, face.indices[2]);
  }
}

// Groups 97 to 99 of the face list; a 98 or 99 before any 97 is dropped.
void readFaceGroup(OdDbDxfFiler* filer, int groupCode, OdDbGeoDataImpl* data) {
  // Group 97 opens a new face, so it has to come first in each triple. Groups 98 and 99 fill the
  // face appended last, at 98 - 97 = 1 and 99 - 97 = 2, and a repeated one overwrites the index.
  if (groupCode == 97) {
    OdDbGeoDataImpl::Face face;
    face.indices[0] = filer->readInt32();
    data->m_faces.append(face);
    return;
  }
  if (data->m_faces.isEmpty())
    return;
  data->m_faces.last().indices[groupCode - 97] = filer->readInt32();
}

OdGePoint2d readPoint2d(OdDbDxfFiler* filer) {
  OdGePoint2d point;
  filer->readPoint2d(point);
  return point;
}

// The texts both layouts share; false for another group.
bool readTagGroup(OdDbDxfFiler* filer, int groupCode, OdDbGeoDataImpl* data) {
  // A true result means the value has been read already, so the callers go straight on to the next
  // item. An unmatched group is left unread for the caller's own switch.
  switch (groupCode) {
  case 301:
    filer->readString(data->m_coordinateSystem);
    return true;
  case 302:
    filer->readString(data->m_geoRssTag);
    return true;
  case 305:
    filer->readString(data->m_observationFromTag);
    return true;
  case 306:
    filer->readString(data->m_observationToTag);
    return true;
  case 307:
    filer->readString(data->m_observationCoverageTag);
    return true;
  default:
    return false;
  }
}

// Takes the groups in whatever order they come; one that is absent leaves its field as it was. The
// switch cannot be merged with that of version 1, since codes change their meaning: 40 and 41 are
// unit scales here but reference point coordinates there, and 12 is the north direction here but a
// source point there.
void readDxfVersion2(OdDbDxfFiler* filer, OdDbGeoDataImpl* data) {
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (readTagGroup(filer, groupCode, data))
      continue;
    switch (groupCode) {
    case 330:
      data->m_hostBlockId = filer->readObjectId();
      break;
    case 70:
      data->m_coordinateType = filer->readInt16();
      break;
    case 10:
      filer->readPoint3d(data->m_designPoint);
      break;
    case 11:
      filer->readPoint3d(data->m_referencePoint);
      break;
    // This z replaces the one from group 11 only when it comes after it; a later group 11 sets the
    // whole point again.
    case 42:
      data->m_referencePoint.z = filer->readDouble();
      break;
    case 40:
      data->m_horizontalUnitScale = filer->readDouble();
      break;
    case 91:
      data->m_horizontalUnits = filer->readInt32();
      break;
    case 41:
      data->m_verticalUnitScale = filer->readDouble();
      break;
    case 92:
      data->m_verticalUnits = filer->readInt32();
      break;
    case 210:
      filer->readVector3d(data->m_upDirection);
      break;
    case 12:
      filer->readVector2d(data->m_northDirection);
      break;
    case 95:
      data->m_scaleEstimationMethod = filer->readInt32();
      break;
    case 141:
      data->m_userScaleFactor = filer->readDouble();
      break;
    case 294:
      data->m_seaLevelCorrection = filer->readBool();
      break;
    case 142:
      data->m_seaLevelElevation = filer->readDouble();
      break;
    case 143:
      data->m_projectionRadius = filer->readDouble();
      break;
    // A pair is formed by position alone: the third group 13 belongs to the third group 14. The
    // two lists may differ in length until readDxfFields compares them after the last group.
    case 13:
      data->m_sourcePoints.append(readPoint2d(filer));
      break;
    case 14:
      data->m_destinationPoints.append(readPoint2d(filer));
      break;
    case 97:
    case 98:
    case 99:
      readFaceGroup(filer, groupCode, data);
      break;
    default:
      // 93 and 96 announce counts only; nothing is sized by them.
      break;
    }
  }
}

// The block after group 3, up to group 4.
void readCivilData(OdDbDxfFiler* filer, OdDbGeoDataImpl* data) {
  // Without a group 4 the loop runs to the end of the subclass data, so the groups that remain are
  // not seen by readDxfVersion1. Only the scale estimation and sea level values are kept; the
  // points, counts and angles that the writer puts in the block fall to the default case.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 4:
      return;
    case 95:
      data->m_scaleEstimationMethod = filer->readInt32();
      break;
    case 141:
      data->m_userScaleFactor = filer->readDouble();
      break;
    case 142:
      data->m_seaLevelElevation = filer->readDouble();
      break;
    case 143:
      data->m_projectionRadius = filer->readDouble();
      break;
    case 294:
      data->m_seaLevelCorrection = filer->readBool();
      break;
    default:
      break;
    }
  }
}

// Version 1 files the reference point as three single numbers and north as an angle. The scale
// estimation and sea level values stand only in the block that group 3 opens, so without that
// block they keep the values they had.
void readDxfVersion1(OdDbDxfFiler* filer, OdDbGeoDataImpl* data) {
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (readTagGroup(filer, groupCode, data))
      continue;
    switch (groupCode) {
    case 10:
      filer->readPoint3d(data->m_designPoint);
      break;
    case 12:
      data->m_sourcePoints.append(readPoint2d(filer));
      break;
    case 13:
      data->m_destinationPoints.append(readPoint2d(filer));
      break;
    case 40:
      data->m_referencePoint.x = filer->readDouble();
      break;
    case 41:
      data->m_referencePoint.y = filer->readDouble();
      break;
    case 42:
      data->m_referencePoint.z = filer->readDouble();
      break;
    case 46:
      // One stored scale serves both directions: 0.3048 in group 46 sets the horizontal and the
      // vertical scale to 0.3048. Group 91 does the same for the units.
      data->m_horizontalUnitScale = data->m_verticalUnitScale = filer->readDouble();
      break;
    case 52:
      data->setNorthFromAngle(filer->readAngle());
      break;
    case 70:
      data->m_coordinateType = filer->readInt16();
      break;
    case 91:
      data->m_horizontalUnits = data->m_verticalUnits = filer->readInt32();
      break;
    case 97:
    case 98:
    case 99:
      readFaceGroup(filer, groupCode, data);
      break;
    case 210:
      filer->readVector3d(data->m_upDirection);
      break;
    case 330:
      data->m_hostBlockId = filer->readObjectId();
      break;
    case 3:
      readCivilData(filer, data);
      break;
    default:
      // 11, 43 to 45, 303 and 304 carry nothing kept; 93 and 96 only announce counts.
      break;
    }
  }
}

} // namespace

// --- OdDbGeoDataImpl ---

OdDbGeoDataImpl::OdDbGeoDataImpl() {
  // The member defaults are set before this body runs, so the tag describes the default reference
  // point. GeoRSS puts latitude first, hence y before x: a point with x = -122.4 and y = 37.8
  // gives "37.8000 -122.4000" between the tags. The text is built once, here, and does not follow
  // later changes of the point; the readers take it from the file.
  m_geoRssTag = OdString(u"<georss:point>") + odrxFormatDouble(m_referencePoint.y, 'f', 4) +
                OdString(u" ") + odrxFormatDouble(m_referencePoint.x, 'f', 4) +
                OdString(u"</georss:point>");
}

// Maps the version of the target file to the layout to write: up to kAC1021 gives 1, later ones up
// to kAC1024 give 2, and anything newer gives 3. Layouts 2 and 3 differ only in this number, as
// the filing code tests just for version 1.
OdInt32 OdDbGeoDataImpl::formatVersionFor(OdDb::DwgVersion version) {
  if (version <= OdDb::kAC1021)
    return 1;
  return version <= OdDb::kAC1024 ? 2 : 3;
}

double OdDbGeoDataImpl::northAngle() const {
  // atan2 keeps the tiny angles files carry, which an arc cosine would round to 0.
  return std::atan2(std::fabs(m_northDirection.x), m_northDirection.y);
}

// The angle runs from the y axis towards the x axis, so sine gives x and cosine gives y: 0 yields
// (0, 1) and pi / 2 yields (1, 0). The result has unit length.
void OdDbGeoDataImpl::setNorthFromAngle(double angle) {
  m_northDirection = OdGeVector2d(std::sin(angle), std::cos(angle));
}

// --- OdDbGeoData ---

OdResult OdDbGeoData::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbGeoDataImpl* data = geoDataImpl(m_pImpl);
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  const OdInt32 version = filer->readInt32();
  // Another number means a layout whose fields cannot be told apart, so the result asks for a
  // proxy before any field of this class has been changed.
  if (version < 1 || version > 3)
    return eMakeMeProxy;
  data->m_formatVersion = version;
  try {
    data->m_hostBlockId = filer->readSoftPointerId();
    data->m_coordinateType = filer->readInt16();
    // DWG data has no group codes, so the order of the reads is the format itself and has to match
    // writeDwgFields line for line. Versions 2 and 3 share this branch, which returns after the
    // mesh.
    if (version > 1) {
      data->m_designPoint = filer->readPoint3d();
      data->m_referencePoint = filer->readPoint3d();
      data->m_horizontalUnitScale = filer->readDouble();
      data->m_horizontalUnits = filer->readInt32();
      data->m_verticalUnitScale = filer->readDouble();
      data->m_verticalUnits = filer->readInt32();
      data->m_upDirection = filer->readVector3d();
      data->m_northDirection = filer->readVector2d();
      data->m_scaleEstimationMethod = filer->readInt32();
      data->m_userScaleFactor = filer->readDouble();
      data->m_seaLevelCorrection = filer->readBool();
      data->m_seaLevelElevation = filer->readDouble();
      data->m_projectionRadius = filer->readDouble();
      data->m_coordinateSystem = filer->readString();
      data->m_geoRssTag = filer->readString();
      data->m_observationFromTag = filer->readString();
      data->m_observationToTag = filer->readString();
      data->m_observationCoverageTag = filer->readString();
      readDwgMesh(filer, data);
      return eOk;
    }
    // Here the reference point comes before the design point, the reverse of versions 2 and 3. The
    // single unit value fills both the horizontal and the vertical units.
    data->m_referencePoint = filer->readPoint3d();
    data->m_horizontalUnits = data->m_verticalUnits = filer->readInt32();
    data->m_designPoint = filer->readPoint3d();
    // The result is dropped, but the read must stay: it moves the filer past a point that the
    // writer fills with the origin. Without it the up direction would be taken from that point's
    // data. The same holds for the other reads in this branch whose results are unused.
    filer->readPoint3d();
    data->m_upDirection = filer->readVector3d();
    data->setNorthFromAngle(filer->readDouble());
    filer->readPoint3d();
    data->m_coordinateSystem = filer->readString();
    data->m_geoRssTag = filer->readString();
    data->m_horizontalUnitScale = data->m_verticalUnitScale = filer->readDouble();
    filer->readString();
    filer->readString();
    data->m_observationFromTag = filer->readString();
    data->m_observationToTag = filer->readString();
    data->m_observationCoverageTag = filer->readString();
    readDwgMesh(filer, data);
    // A false flag ends the data and leaves the scale estimation and sea level values as they
    // were. After a true one come a bool, two points, two integers, two points, a bool and two
    // doubles, which must all be passed over to reach the scale estimation method.
    if (!filer->readBool())
      return eOk;
    filer->readBool();
    for (int i = 0; i < 2; ++i)
      filer->readPoint2d();
    filer->readInt32();
    filer->readInt32();
    for (int i = 0; i < 2; ++i)
      filer->readPoint2d();
    filer->readBool();
    filer->readDouble();
    filer->readDouble();
    data->m_scaleEstimationMethod = filer->readInt32();
    data->m_userScaleFactor = filer->readDouble();
    data->m_seaLevelCorrection = filer->readBool();
    data->m_seaLevelElevation = filer->readDouble();
    data->m_projectionRadius = filer->readDouble();
  } catch (const OdError& error) {
    // Only this code is turned into a result; other errors go on to the caller. Nothing is rolled
    // back, so the fields read before the failure keep their new values.
    if (error.code() != eObjectImproperlyRead)
      throw;
    return eObjectImproperlyRead;
  }
  return eOk;
}

void OdDbGeoData::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbGeoDataImpl* data = geoDataImpl(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  // The layout follows the file being written and not m_formatVersion: data read as version 3 goes
  // out as version 1 to a kAC1021 file.
  const OdInt32 version = OdDbGeoDataImpl::formatVersionFor(filer->dwgVersion());
  filer->writeInt32(version);
  filer->writeHardPointerId(data->m_hostBlockId);
  filer->writeInt16(data->m_coordinateType);
  if (version > 1) {
    filer->writePoint3d(data->m_designPoint);
    filer->writePoint3d(data->m_referencePoint);
    filer->writeDouble(data->m_horizontalUnitScale);
    filer->writeInt32(data->m_horizontalUnits);
    filer->writeDouble(data->m_verticalUnitScale);
    filer->writeInt32(data->m_verticalUnits);
    filer->writeVector3d(data->m_upDirection);
    filer->writeVector2d(data->m_northDirection);
    filer->writeInt32(data->m_scaleEstimationMethod);
    filer->writeDouble(data->m_userScaleFactor);
    filer->writeBool(data->m_seaLevelCorrection);
    filer->writeDouble(data->m_seaLevelElevation);
    filer->writeDouble(data->m_projectionRadius);
    filer->writeString(data->m_coordinateSystem);
    filer->writeString(data->m_geoRssTag);
    filer->writeString(data->m_observationFromTag);
    filer->writeString(data->m_observationToTag);
    filer->writeString(data->m_observationCoverageTag);
    writeDwgMesh(filer, data);
    return;
  }
  const double north = data->northAngle();
  // The trailing block wants the reference point with y first: (-122.4, 37.8) becomes (37.8,
  // -122.4). The readers skip these copies and use the full reference point.
  const OdGePoint2d swapped(data->m_referencePoint.y, data->m_referencePoint.x);
  filer->writePoint3d(data->m_referencePoint);
  // Version 1 has room for one unit and one scale, and the horizontal ones are written. Horizontal
  // units 1 with vertical units 2 therefore come back as 1 for both.
  filer->writeInt32(data->m_horizontalUnits);
  filer->writePoint3d(data->m_designPoint);
  filer->writePoint3d(OdGePoint3d());
  filer->writeVector3d(data->m_upDirection);
  filer->writeDouble(north);
  filer->writePoint3d(OdGePoint3d(1.0, 1.0, 1.0));
  filer->writeString(data->m_coordinateSystem);
  filer->writeString(data->m_geoRssTag);
  filer->writeDouble(data->m_horizontalUnitScale);
  filer->writeString(OdString());
  filer->writeString(OdString());
  filer->writeString(data->m_observationFromTag);
  filer->writeString(data->m_observationToTag);
  filer->writeString(data->m_observationCoverageTag);
  writeDwgMesh(filer, data);
  // This flag announces the trailing block; the reader stops at a false one. It must stay true as
  // long as the values below are written.
  filer->writeBool(true);
  filer->writeBool(false);
  filer->writePoint2d(swapped);
  filer->writePoint2d(swapped);
  filer->writeInt32(0);
  filer->writeInt32(0);
  filer->writePoint2d(OdGePoint2d());
  filer->writePoint2d(OdGePoint2d());
  filer->writeBool(false);
  // The same angle goes out twice, first in degrees and then in radians: pi / 2 gives 90 and about
  // 1.5708. The reader skips both and restores north from the angle written before the strings.
  filer->writeDouble(north * 180.0 / kPi);
  filer->writeDouble(north);
  filer->writeInt32(data->m_scaleEstimationMethod);
  filer->writeDouble(data->m_userScaleFactor);
  filer->writeBool(data->m_seaLevelCorrection);
  filer->writeDouble(data->m_seaLevelElevation);
  filer->writeDouble(data->m_projectionRadius);
}

OdResult OdDbGeoData::readDxfFields(OdDbDxfFiler* filer) {
  OdDbGeoDataImpl* data = geoDataImpl(m_pImpl);
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kGeoDataMarker)))
    return eMakeMeProxy;
  // The DXF readers only append to the mesh, so a second read into the same object would add to
  // the old points and faces if these were not cleared first.
  data->m_sourcePoints.clear();
  data->m_destinationPoints.clear();
  data->m_faces.clear();
  // The version has to be the first item after the marker, because it decides how all later groups
  // are understood. Missing data or another group is an error and not a reason for a proxy.
  if (filer->atSubclassDataEnd() || filer->nextItem() != 90)
    return eInvalidGroupCode;
  const OdInt32 version = filer->readInt32();
  if (version < 1 || version > 3)
    return eMakeMeProxy;
  data->m_formatVersion = version;
  if (version == 1)
    readDxfVersion1(filer, data);
  else
    readDxfVersion2(filer, data);
  // Without a partner for every point the pairs cannot be told, so with 4 source and 3 destination
  // points the whole mesh goes, its faces too. The other fields are kept and the read still
  // succeeds.
  if (data->m_sourcePoints.length() != data->m_destinationPoints.length()) {
    data->m_sourcePoints.clear();
    data->m_destinationPoints.clear();
    data->m_faces.clear();
  }
  return eOk;
}

void OdDbGeoData::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbGeoDataImpl* data = geoDataImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kGeoDataMarker));
  const OdInt32 version = OdDbGeoDataImpl::formatVersionFor(filer->dwgVersion());
  filer->writeInt32(90, version);
  if (version > 1) {
    filer->writeObjectId(330, data->m_hostBlockId);
    filer->writeInt16(70, data->m_coordinateType);
    filer->writePoint3d(10, data->m_designPoint);
    filer->writePoint3d(11, data->m_referencePoint);
    filer->writeDouble(40, data->m_horizontalUnitScale);
    filer->writeInt32(91, data->m_horizontalUnits);
    filer->writeDouble(41, data->m_verticalUnitScale);
    filer->writeInt32(92, data->m_verticalUnits);
    filer->writeVector3d(210, data->m_upDirection);
    filer->writeVector2d(12, data->m_northDirection);
    filer->writeInt32(95, data->m_scaleEstimationMethod);
    filer->writeDouble(141, data->m_userScaleFactor);
    filer->writeBool(294, data->m_seaLevelCorrection);
    filer->writeDouble(142, data->m_seaLevelElevation);
    filer->writeDouble(143, data->m_projectionRadius);
    filer->writeString(301, data->m_coordinateSystem);
    filer->writeString(302, data->m_geoRssTag);
    filer->writeString(305, data->m_observationFromTag);
    filer->writeString(306, data->m_observationToTag);
    filer->writeString(307, data->m_observationCoverageTag);
    writeDxfMesh(filer, data, 13);
    return;
  }
  const double north = data->northAngle();
  const OdGePoint2d swapped(data->m_referencePoint.y, data->m_referencePoint.x);
  filer->writeInt16(70, data->m_coordinateType);
  filer->writeObjectId(330, data->m_hostBlockId);
  filer->writeDouble(40, data->m_referencePoint.x);
  filer->writeDouble(41, data->m_referencePoint.y);
  filer->writeDouble(42, data->m_referencePoint.z);
  filer->writeInt32(91, data->m_horizontalUnits);
  filer->writePoint3d(10, data->m_designPoint);
  // Group 11 and groups 43 to 45 get fixed values, the origin and three times 1.0, matching the
  // two constant points of the DWG layout. The version 1 reader ignores them.
  filer->writePoint3d(11, OdGePoint3d());
  filer->writeVector3d(210, data->m_upDirection);
  filer->writeAngle(52, north);
  filer->writeDouble(43, 1.0);
  filer->writeDouble(44, 1.0);
  filer->writeDouble(45, 1.0);
  filer->writeString(301, data->m_coordinateSystem);
  filer->writeString(302, data->m_geoRssTag);
  filer->writeDouble(46, data->m_horizontalUnitScale);
  filer->writeString(303, OdString());
  filer->writeString(304, OdString());
  filer->writeString(305, data->m_observationFromTag);
  filer->writeString(306, data->m_observationToTag);
  filer->writeString(307, data->m_observationCoverageTag);
  writeDxfMesh(filer, data, 12);
  // Group 3 opens the block and group 4 closes it; readCivilData picks up the scale estimation and
  // sea level values only between the two, so those values must stay inside. The other groups are
  // mostly fixed or repeat data written above.
  filer->writeString(3, OdString(kCivilDataBegin));
  filer->writeBool(292, false);
  filer->writePoint2d(14, swapped);
  filer->writePoint2d(15, swapped);
  filer->writeInt32(93, 0);
  filer->writeInt32(94, 0);
  filer->writeBool(293, false);
  filer->writePoint2d(16, OdGePoint2d());
  filer->writePoint2d(17, OdGePoint2d());
  // Groups 54 and 140 repeat the north angle already given in group 52, and only 52 is read back.
  filer->writeAngle(54, north);
  filer->writeDouble(140, north);
  filer->writeInt32(95, data->m_scaleEstimationMethod);
  filer->writeDouble(141, data->m_userScaleFactor);
  filer->writeBool(294, data->m_seaLevelCorrection);
  filer->writeDouble(142, data->m_seaLevelElevation);
  filer->writeDouble(143, data->m_projectionRadius);
  filer->writeString(4, OdString(kCivilDataEnd));
}

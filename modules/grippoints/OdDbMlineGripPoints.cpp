/*
 * Supplies grips, grip moves and object snaps for multilines and multileaders. Snaps for both come
 * from exploding the entity and asking the resulting pieces. Whole-entity grips are bare points,
 * so a mover has to repeat the getter's walk over leaders, lines and vertices to learn what an
 * index means; the order and the counts must therefore agree between the two. Subentity grips
 * instead carry a code, which together with the marker in the path says what to move. Both
 * multileader routes read the dogleg afresh from the entity and share the helpers that drag its
 * ends and the line vertices.
 */
#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/planar/OdDbMline.h"
#include "geometry/values/OdGeMatrix3d.h"

// Gathers the snap points of the pieces the entity explodes into. Points are appended, so whatever
// the caller already had in snapPoints stays.
OdResult odgpExplodedOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                 OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                 const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                 OdGePoint3dArray& snapPoints) {
  OdRxObjectPtrArray pieces;
  const OdResult result = entity->explode(pieces);
  // A failed explode is the one error reported, and it leaves before snapPoints is touched.
  if (result != eOk)
    return result;
  // Objects that are not entities are skipped. The result of each piece is dropped, so a piece
  // that cannot serve this snap mode does not keep the others from answering.
  for (const OdRxObjectPtr& object : pieces)
    if (const OdDbEntity* piece = OdDbEntity::cast(object.get()).get())
      piece->getOsnapPoints(snapMode, selectionMarker, pickPoint, lastPoint, worldToEye, snapPoints,
                            OdGeMatrix3d::kIdentity);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Multiline

OdResult OdDbMlineGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                              OdGePoint3dArray& gripPoints) const {
  const OdDbMlinePtr mline = OdDbMline::castChecked(entity);
  // Grip i is vertex i; moveGripPointsAt depends on this and uses its indices directly as vertex
  // numbers.
  for (OdInt32 i = 0; i < mline->numVertices(); ++i)
    gripPoints.append(mline->vertexAt(i));
  return eOk;
}

OdResult OdDbMlineGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                 const OdGeVector3d& offset) const {
  const OdDbMlinePtr mline = OdDbMline::castChecked(entity);
  // The position is read again for every index, so an index listed twice adds the offset twice.
  for (const OdInt32 index : indices)
    mline->moveVertexAt(index, mline->vertexAt(index) + offset);
  return eOk;
}

OdResult
OdDbMlineGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                      OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                      const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                      OdGePoint3dArray& snapPoints, const OdGeMatrix3d&) const {
  return odgpExplodedOsnapPoints(OdDbMline::castChecked(entity).get(), snapMode, selectionMarker,
                                 pickPoint, lastPoint, worldToEye, snapPoints);
}

// ---------------------------------------------------------------------------------------------
// Multileader

namespace {

// Below this length a dogleg has no usable direction: the drag helpers refuse to work on it, and
// they do not write a new length that is this small either.
constexpr double kDoglegTolerance = 1e-8;

// The dogleg of one leader: d points from the content outwards (the stored direction points
// towards it), C is where the content connects, E = C + d × L the end the leader lines reach.
struct Dogleg {
  // Kept with the geometry so that the drag helpers can write a new length back to the right
  // leader.
  int leaderIndex = 0;
  OdGeVector3d d;
  double length = 0.0;
  OdGePoint3d start;
  OdGePoint3d end;

  OdGePoint3d middle() const { return start + d * (length * 0.5); }
};

// Takes a snapshot of the dogleg, which goes stale once the leader is moved or its length is set;
// the movers therefore build a new one for each grip they handle. With a stored direction of
// (1,0,0), a length of 2 and the content connecting at the origin, d is (-1,0,0) and the end lies
// at (-2,0,0).
Dogleg doglegOf(const OdDbMLeader& leader, int leaderIndex) {
  Dogleg dogleg;
  dogleg.leaderIndex = leaderIndex;
  OdGeVector3d towardsContent;
  leader.getDoglegDirection(leaderIndex, towardsContent);
  dogleg.d = -towardsContent;
  dogleg.length = leader.doglegLength(leaderIndex);
  // The connection point is asked for with the outward direction, so d has to be set before this
  // call, and the end can only be derived after it.
  leader.connectionPoint(dogleg.d, dogleg.start);
  dogleg.end = dogleg.start + dogleg.d * dogleg.length;
  return dogleg;
}

// Decides the grip layout as well as the visibility: a leader has three dogleg grips when this
// holds and a single one at the dogleg end when it does not. Getters and movers must both use this
// test, or their numbering drifts apart.
bool isDoglegShown(const OdDbMLeader& leader) {
  return leader.isDoglegEnabled() && leader.leaderLineType() != 2 &&
         leader.textAttachmentDirection() != 1;
}

// The order of this array fixes the order of the grips, so listing and moving both go through it.
OdArray<int> leaderIndexesOf(const OdDbMLeader& leader) {
  OdArray<int> indexes;
  leader.getLeaderIndexes(indexes);
  return indexes;
}

OdArray<int> lineIndexesOf(const OdDbMLeader& leader, int leaderIndex) {
  OdArray<int> indexes;
  leader.getLeaderLineIndexes(leaderIndex, indexes);
  return indexes;
}

// The vertex count of a leader line; 0 when it cannot be read.
int vertexCountOf(const OdDbMLeader& leader, int lineIndex) {
  int count = 0;
  // A zero count makes an unreadable line add no grips when listing and no step when indices are
  // resolved, which keeps both walks aligned.
  return leader.numVertices(lineIndex, count) == eOk ? count : 0;
}

// The foot of the perpendicular from `point` to the line through a and b (a when they meet).
OdGePoint3d footOfPerpendicular(const OdGePoint3d& point, const OdGePoint3d& a,
                                const OdGePoint3d& b) {
  // Works from the three distances by the law of cosines; h is the signed distance of the foot
  // from a. For a = (0,0,0), b = (4,0,0) and point = (3,2,0) the squares are 16, 13 and 5, so h =
  // (16 + 13 - 5) / 8 = 3 and the foot is (3,0,0). A negative h, or one above span, puts the foot
  // outside the segment.
  const double toA = point.distanceTo(a);
  const double toB = point.distanceTo(b);
  const double span = b.distanceTo(a);
  // Also keeps the divisions by span below away from zero.
  if (span < kDoglegTolerance)
    return a;
  const double h = (span * span + toA * toA - toB * toB) / (2.0 * span);
  return a + (b - a) * (h / span);
}

// Whether a point of the line through a and b lies between them.
bool isOnSegment(const OdGePoint3d& point, const OdGePoint3d& a, const OdGePoint3d& b) {
  const OdGeVector3d span = b - a;
  // t is the position along the segment scaled by the squared length, so no division is needed. On
  // a segment from 0 to 4, a point at 3 gives 12, within 0 to 16, while a point at 5 gives 20 and
  // is outside.
  const double t = (point - a).dotProduct(span);
  return t >= 0.0 && t <= span.dotProduct(span);
}

// The content follows the dragged start along the dogleg; the end stays.
void moveDoglegStart(OdDbMLeader& leader, const Dogleg& dogleg, const OdGeVector3d& offset) {
  if (dogleg.length < kDoglegTolerance)
    return;
  const OdGePoint3d foot = footOfPerpendicular(dogleg.start + offset, dogleg.start, dogleg.end);
  // Being off the segment is allowed on the start side, where the dogleg grows, but not past the
  // end, where it would turn round. With the start at 0 and the end at 4, a drag by -2 gives
  // length 6, a drag by 1 gives length 3, and a drag by 5 is ignored.
  if (!isOnSegment(foot, dogleg.start, dogleg.end) &&
      foot.distanceTo(dogleg.end) <= foot.distanceTo(dogleg.start))
    return;
  const double length = foot.distanceTo(dogleg.end);
  if (length <= kDoglegTolerance)
    return;
  // The two calls belong together: the content moves by the part of the drag that lies along the
  // dogleg, and the new length makes up for it so that the end stays. Moving from 0 to 1 with the
  // end at 4 has to shorten the length from 4 to 3.
  leader.moveMLeader(foot - dogleg.start, 2);
  leader.setDoglegLength(dogleg.leaderIndex, length);
}

// Only the length changes, so that the end follows the dragged point along the dogleg.
void moveDoglegEnd(OdDbMLeader& leader, const Dogleg& dogleg, const OdGeVector3d& offset) {
  if (dogleg.length < kDoglegTolerance)
    return;
  const OdGePoint3d foot = footOfPerpendicular(dogleg.end + offset, dogleg.start, dogleg.end);
  // The mirror of the test in moveDoglegStart: a foot behind the start is refused, one beyond the
  // end lengthens the dogleg. With the start at 0 and the end at 4, a drag by 2 gives length 6 and
  // a drag by -5 lands at -1 and is ignored.
  if (!isOnSegment(foot, dogleg.start, dogleg.end) &&
      foot.distanceTo(dogleg.end) >= foot.distanceTo(dogleg.start))
    return;
  const double length = foot.distanceTo(dogleg.start);
  // A length within the tolerance is dropped instead of stored, because a dogleg that short could
  // no longer be dragged by either end.
  if (length > kDoglegTolerance)
    leader.setDoglegLength(dogleg.leaderIndex, length);
}

// Vertex j of a leader line moved by the offset; the derived last vertex is refused (72).
void moveVertex(OdDbMLeader& leader, int lineIndex, int vertex, const OdGeVector3d& offset) {
  // Results are not passed on, so a refused vertex stays where it is and the caller carries on
  // with its next grip.
  OdGePoint3d point;
  leader.getVertex(lineIndex, vertex, point);
  leader.setVertex(lineIndex, vertex, point + offset);
}

// Guards doglegOf against a marker whose leader index the entity does not have. The position found
// is not needed.
bool hasLeader(const OdArray<int>& leaders, int leaderIndex) {
  OdArray<int>::size_type at = 0;
  return leaders.find(leaderIndex, at);
}

OdDbGripInfoPtr gripInfo(OdIntPtr code, const OdGePoint3d& point) {
  return OdDbGripInfoPtr(new OdDbGripInfo(code, point));
}

// Marker ranges of the subentities. Subtracting the first marker of a range gives the index: 5003
// is line index 2 and 10001 is leader index 0.
constexpr OdGsMarker kFirstLineMarker = 5001;
constexpr OdGsMarker kLastLineMarker = 10000;
constexpr OdGsMarker kFirstLeaderMarker = 10001;
constexpr OdGsMarker kLastLeaderMarker = 15000;
constexpr OdGsMarker kTextMarker = 15001;
constexpr OdGsMarker kBlockMarker = 15004;

// Codes stored in the subentity grips by getSubentGripPoints and compared again in
// moveSubentGripPoints. They are independent of the grip indices used for the whole entity.
constexpr OdIntPtr kDoglegStartData = 1;
constexpr OdIntPtr kDoglegMiddleData = 2;
constexpr OdIntPtr kDoglegEndData = 3;
constexpr OdIntPtr kTextData = 4;
constexpr OdIntPtr kBlockData = 5;
constexpr OdIntPtr kAttachmentData = 6;
// Codes from here upwards hold a vertex number, 9 being vertex 2, so this must stay the highest of
// the codes.
constexpr OdIntPtr kFirstVertexData = 7;

} // namespace

OdResult OdDbMleaderGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                OdGePoint3dArray& gripPoints) const {
  const OdDbMLeaderPtr leader = OdDbMLeader::castChecked(entity);
  // Such a multileader offers no grips at all, not even the one for its text.
  if (leader->leaderLineType() == 0)
    return eOk;
  const bool shown = isDoglegShown(*leader);
  // Defines the numbering that moveGripPointsAt resolves: per leader the dogleg grips, then the
  // vertices of each of its lines, and the text last. One leader with a shown dogleg and one line
  // of two vertices has start, middle and end as 0 to 2, the vertices as 3 and 4, and the text as
  // 5.
  for (const int leaderIndex : leaderIndexesOf(*leader)) {
    const Dogleg dogleg = doglegOf(*leader, leaderIndex);
    if (shown) {
      gripPoints.append(dogleg.start);
      gripPoints.append(dogleg.middle());
    }
    // Appended in both layouts, so a leader whose dogleg is not shown still has one grip ahead of
    // its line vertices.
    gripPoints.append(dogleg.end);
    for (const int lineIndex : lineIndexesOf(*leader, leaderIndex)) {
      const int count = vertexCountOf(*leader, lineIndex);
      for (int j = 0; j < count; ++j) {
        OdGePoint3d vertex;
        leader->getVertex(lineIndex, j, vertex);
        gripPoints.append(vertex);
      }
    }
  }
  if (leader->contentType() == 2)
    gripPoints.append(leader->textLocation());
  return eOk;
}

OdResult OdDbMleaderGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                   const OdGeVector3d& offset) const {
  const OdDbMLeaderPtr leader = OdDbMLeader::castChecked(entity);
  if (indices.isEmpty())
    return eOk;
  const bool shown = isDoglegShown(*leader);
  const OdArray<int> leaders = leaderIndexesOf(*leader);
  for (const OdInt32 t : indices) {
    // Counts the grips that precede the current place in the walk, which starts again for every
    // index. In the layout of one leader with a shown dogleg and one line of two vertices, index 4
    // passes the dogleg, o becomes 3, and 4 - 3 selects vertex 1.
    OdInt32 o = 0;
    bool done = false;
    for (unsigned i = 0; i < leaders.length() && !done; ++i) {
      // Read inside the loop because an earlier index may already have moved the leader or changed
      // this length.
      const Dogleg dogleg = doglegOf(*leader, leaders[i]);
      if (shown) {
        // The start and end grips slide along the dogleg, while the middle one passes the full
        // offset on.
        if (t - o == 0)
          moveDoglegStart(*leader, dogleg, offset);
        else if (t - o == 1)
          leader->moveMLeader(offset, 2);
        else if (t - o == 2)
          moveDoglegEnd(*leader, dogleg, offset);
        done = t - o >= 0 && t - o <= 2;
        o += 3;
      } else {
        // Without a shown dogleg the leader's single grip has no length to change, so it moves the
        // multileader by the full offset.
        if (t == o)
          leader->moveMLeader(offset, 2);
        done = t == o;
        o += 1;
      }
      if (done)
        break;
      for (const int lineIndex : lineIndexesOf(*leader, leaders[i])) {
        const int count = vertexCountOf(*leader, lineIndex);
        // An unreadable line has a count of 0, so this range is empty and the walk steps over the
        // line.
        if (t >= o && t < o + count) {
          moveVertex(*leader, lineIndex, t - o, offset);
          done = true;
          break;
        }
        o += count;
      }
    }
    if (done)
      continue;
    const OdInt16 content = leader->contentType();
    // Reached only when no leader claimed the index; o is then the total of all leader grips,
    // which is the number of the text grip.
    if (content == 2 && t == o) {
      leader->moveMLeader(offset, 2);
      return eOk;
    }
  }
  return eOk;
}

OdResult OdDbMleaderGripPointsPE::getOsnapPoints(
    const OdDbEntity* entity, OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
    const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
    OdGePoint3dArray& snapPoints, const OdGeMatrix3d&) const {
  return odgpExplodedOsnapPoints(OdDbMLeader::castChecked(entity).get(), snapMode, selectionMarker,
                                 pickPoint, lastPoint, worldToEye, snapPoints);
}

OdResult OdDbMleaderGripPointsPE::getSubentGripPoints(const OdDbEntity* entity,
                                                      const OdDbSubentityPath& path,
                                                      OdDbGripDataPtrArray& grips, double, OdInt32,
                                                      const OdGeVector3d&, OdInt32) const {
  const OdDbMLeaderPtr leader = OdDbMLeader::castChecked(entity);
  const OdGsMarker marker = path.index();
  // Markers outside the known ranges give no grips and still count as success.
  if (marker < kFirstLineMarker || marker > kBlockMarker)
    return eOk;
  const bool shown = isDoglegShown(*leader);
  const OdArray<int> leaders = leaderIndexesOf(*leader);
  if (marker >= kFirstLeaderMarker && marker <= kLastLeaderMarker) {
    const int leaderIndex = int(marker - kFirstLeaderMarker);
    // A dogleg that is not shown, or a leader index that is not present, also yields an empty
    // result instead of an error.
    if (shown && hasLeader(leaders, leaderIndex)) {
      const Dogleg dogleg = doglegOf(*leader, leaderIndex);
      grips.append(gripInfo(kDoglegStartData, dogleg.start));
      grips.append(gripInfo(kDoglegMiddleData, dogleg.middle()));
      grips.append(gripInfo(kDoglegEndData, dogleg.end));
    }
    return eOk;
  }
  if (marker == kTextMarker) {
    if (leader->contentType() == 2)
      grips.append(gripInfo(kTextData, leader->textLocation()));
    return eOk;
  }
  // Leader and text markers are dealt with by now, so what this turns away is the remainder above
  // the line range, the block marker included.
  if (marker > kLastLineMarker)
    return eOk;
  // A line is looked up through its leaders rather than directly, because the attachment grip
  // needs the dogleg of the leader that owns it.
  const int wanted = int(marker - kFirstLineMarker);
  for (const int leaderIndex : leaders) {
    for (const int lineIndex : lineIndexesOf(*leader, leaderIndex)) {
      int count = 0;
      if (lineIndex != wanted || leader->numVertices(lineIndex, count) != eOk)
        continue;
      const Dogleg dogleg = doglegOf(*leader, leaderIndex);
      // The attachment grip sits at the content end of a shown dogleg, otherwise at the point the
      // leader lines reach. It precedes the vertex grips.
      grips.append(gripInfo(kAttachmentData, shown ? dogleg.start : dogleg.end));
      for (int j = 0; j < count; ++j) {
        OdGePoint3d vertex;
        leader->getVertex(lineIndex, j, vertex);
        grips.append(gripInfo(kFirstVertexData + j, vertex));
      }
      return eOk;
    }
  }
  return eOk;
}

OdResult OdDbMleaderGripPointsPE::moveSubentGripPoints(OdDbEntity* entity,
                                                       const OdDbSubentityPathArray& paths,
                                                       const OdDbVoidPtrArray& grips,
                                                       const OdGeVector3d& offset, OdInt32) const {
  const OdDbMLeaderPtr leader = OdDbMLeader::castChecked(entity);
  const bool shown = isDoglegShown(*leader);
  const OdArray<int> leaders = leaderIndexesOf(*leader);
  // Entry i of one array belongs to entry i of the other; if the lengths differ, the surplus
  // entries are ignored.
  const unsigned count = paths.length() < grips.length() ? paths.length() : grips.length();
  for (unsigned i = 0; i < count; ++i) {
    const OdDbSubentityPath& path = paths[i];
    // The selection may cover several entities, so a path counts only when its last object is this
    // multileader.
    if (path.objectIds().isEmpty() || path.objectIds().last() != leader->objectId())
      continue;
    const OdGsMarker marker = path.index();
    // The entry is used as a number, one of the codes given out with the grips, and is not
    // followed as an address.
    const OdIntPtr code = grips[i];
    if (marker >= kFirstLeaderMarker && marker <= kLastLeaderMarker) {
      const int leaderIndex = int(marker - kFirstLeaderMarker);
      // The same condition as for listing the dogleg grips, so a code for a grip that is not
      // offered has no effect.
      if (!shown || !hasLeader(leaders, leaderIndex))
        continue;
      const Dogleg dogleg = doglegOf(*leader, leaderIndex);
      if (code == kDoglegStartData)
        moveDoglegStart(*leader, dogleg, offset);
      else if (code == kDoglegMiddleData)
        leader->moveMLeader(offset, 2);
      else if (code == kDoglegEndData)
        moveDoglegEnd(*leader, dogleg, offset);
    } else if (marker >= kFirstLineMarker && marker <= kLastLineMarker) {
      const int wanted = int(marker - kFirstLineMarker);
      bool found = false;
      for (unsigned l = 0; l < leaders.length() && !found; ++l) {
        for (const int lineIndex : lineIndexesOf(*leader, leaders[l])) {
          int vertices = 0;
          if (lineIndex != wanted || leader->numVertices(lineIndex, vertices) != eOk)
            continue;
          // Ends the outer loop over the leaders as well; the break below leaves only the inner
          // one.
          found = true;
          // The attachment grip acts only while the dogleg is not shown. For vertices the code
          // must fall within the current count: with 3 vertices, 7 to 9 are accepted.
          if (code == kAttachmentData && !shown)
            leader->moveMLeader(offset, 2);
          else if (code >= kFirstVertexData && code < kFirstVertexData + vertices)
            moveVertex(*leader, lineIndex, int(code - kFirstVertexData), offset);
          break;
        }
      }
    } else if ((marker == kTextMarker && code == kTextData && leader->contentType() == 2) ||
               (marker == kBlockMarker && code == kBlockData && leader->contentType() == 1)) {
      // Text and block grips move the multileader only if marker, code and current content type
      // all agree.
      leader->moveMLeader(offset, 2);
    }
  }
  return eOk;
}

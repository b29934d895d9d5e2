#pragma once
// Multileaders ("AcDbMLeader", DXF "MULTILEADER"): one content, a multi-line text or a block
// reference, and leaders that point from it into the drawing. The entity follows its multileader
// style except for the values whose override bits it sets; the values that depend on the annotation
// scale (content, leader geometry, sizes, attachments, plane) are kept in a context.

#include "database/entities/base/OdDbEntity.h"
#include "runtime/containers/OdArray.h"

class OdCmColor;
class OdDbMText;
class OdGePoint3d;
class OdGeVector3d;

class OdDbMLeader : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbMLeader)

public:
  // 312 when registered already, 254 when not registered.
  static void registerClass();
  static void unregisterClass();

  // The entity base, then the multileader's fields (the arrowhead list up to 2007, the version
  // and the attachment direction from 2010, extendLeaderToText from 2013).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // The entity groups, the marker "AcDbMLeader" and the multileader's groups; a 2010-or-later
  // file must start them with 270 (5 otherwise).
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // A new multileader, not during loading, gets the version extended data "ACAD_MLEADERVER";
  // a new or changed one (not while loading, undoing, erased) then has its crossed leader lines
  // moved to a root of their side and every root re-pointed at the content.
  void handleClose() override;
  // After the entity's audit: a leader linetype that is no linetype record ("LineType Id %ls",
  // fixed to ByLayer) and, for text content, a text style that is no text style record
  // ("TextStyle (%ls)", fixed to the first text style).
  void audit(OdAuditInfo* auditInfo) override;
  // The current context's plane; planar.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  // The multileader style; setting it applies the style to the values not overridden.
  OdDbObjectId mleaderStyle() const;
  void setMLeaderStyle(const OdDbObjectId& styleId);
  // The override bits: a set bit keeps the entity's value when the style is applied.
  OdUInt32 overrideFlags() const;
  bool isOverride(OdUInt32 bit) const;
  void setOverride(OdUInt32 bit, bool isOverride = true);
  // Takes the style's values for every bit that is clear.
  void applyStyle();

  OdInt16 leaderLineType() const;
  OdCmColor leaderLineColor() const;
  OdCmColor textColor() const;
  OdInt16 textAttachmentDirection() const;
  double arrowSize() const;
  bool enableLanding() const;
  // True only for an enabled dogleg of a positive length.
  bool enableDogleg() const;
  bool isDoglegEnabled() const { return enableDogleg(); }
  bool enableAnnotationScale() const;
  // The current context's content kind: 0 none, 1 block, 2 text.
  OdInt16 contentType() const;
  // The block values of the current context's block content; the entity's otherwise.
  OdCmColor blockColor() const;
  void blockScale(double& x, double& y, double& z) const;
  double blockRotation() const;
  // The location of the current context's text content: 224 without one.
  OdGePoint3d textLocation() const;
  // A new multi-line text standing for the text content; null without one.
  OdSmartPtr<OdDbMText> mtext() const;
  // Where a leader coming along the vector meets the content: the left connection point, or
  // the right one when the vector points from left to right. Always eOk.
  OdResult connectionPoint(const OdGeVector3d& vector, OdGePoint3d& point) const;

  // The leaders of the current context, by index.
  void getLeaderIndexes(OdArray<int>& indexes) const;
  // The lines of a leader: 28 when no leader has the index.
  void getLeaderLineIndexes(int leaderIndex, OdArray<int>& indexes) const;
  // The stored vertices plus the leader's connection point: 28 for an unknown line.
  OdResult numVertices(int leaderLineIndex, int& count) const;
  // A stored vertex: 28 for an unknown line, 72 outside the stored ones.
  OdResult setVertex(int leaderLineIndex, int position, const OdGePoint3d& point);
  // A stored vertex or, at the stored count, the connection point: throws 28 for an unknown
  // line, 72 outside.
  void getVertex(int leaderLineIndex, int position, OdGePoint3d& point) const;
  // Throws 28 when no leader has the index.
  void getDoglegDirection(int leaderIndex, OdGeVector3d& direction) const;
  // The leader's dogleg length; sets override bit 0x80. Nothing for an unknown leader.
  void setDoglegLength(int leaderIndex, double length);
  // Throws 5 for an unknown leader.
  double doglegLength(int leaderIndex) const;
  // Moves parts of the current context by the vector: type 0 every leader-line vertex, 1 all but
  // the first (arrow) vertex of each line, 2 none; with types 0 to 2 also the content, every
  // root's connection point and the plane origin. Other types move nothing. Always eOk.
  OdResult moveMLeader(const OdGeVector3d& vector, int moveType);
  // The content's extents written into the box: a block reference of the block content, or the
  // text widened by the landing gap along its direction; other content leaves the box.
  void contentExtents(OdGeExtents3d& extents) const;

protected:
  // Extents regeneration: the leader-line vertices; an annotative multileader leaves display and
  // explode to the viewport draw.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // The content, every leader-line vertex and every arrowhead; always eOk.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // The entities the drawing becomes, in drawn order; 153 when none.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // Every context (the embedded one, then each annotation scale's while annotative): points
  // and vectors transformed, directions not normalised, sizes kept; a mirrored block content
  // reverses one plane axis. 137 for a matrix that is not uniformly scaled and orthogonal; 4
  // when a context's content disagrees with its kind.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // A transformed clone; 135 for a matrix that is not uniformly scaled and orthogonal.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;

  explicit OdDbMLeader(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // The current style ("Standard" made when the drawing has none) applied.
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;
};
using OdDbMLeaderPtr = OdSmartPtr<OdDbMLeader>;

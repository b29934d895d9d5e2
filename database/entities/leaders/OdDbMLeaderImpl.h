#pragma once
// The data of a multileader: the entity's values, its embedded context with the leader roots,
// leader lines and content, and the records they are made of.

#include "database/core/OdDbObjectId.h"
#include "database/core/contexts/OdDbObjectContextDataImpl.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

#include <memory>

class OdDbDatabase;
class OdDbDxfFiler;
class OdGeExtents3d;
class OdDbDwgFiler;
class OdDbMLeader;
class OdDbMText;
class OdGePlane;
class OdCmPackedColor;
class OdDbMLeaderStyle;
class OdGiCommonDraw;
class OdGiGeometry;
class OdGiViewportDraw;
class OdGiWorldGeometry;

// A colour of the given method, word otherwise 0.
OdCmColor oddbMLeaderColor(OdCmColor::ColorMethod method);

// One leader line: its vertices from the arrow end (the root's connection point is the implied
// last vertex) and the values that replace the entity's for this line where its bits say so.
struct MLeaderLine {
  OdArray<OdGePoint3d> vertices;
  OdInt32 leaderLineIndex = 0;
  OdInt32 leaderIndex = 0;
  OdInt16 leaderLineType = 1;
  OdCmColor color = oddbMLeaderColor(OdCmColor::ColorMethod::kByBlock);
  OdDbObjectId lineTypeId;
  OdInt32 lineWeight = -2;
  double arrowSize = 0.0;
  OdDbObjectId arrowheadId;
  OdUInt32 overrideFlags = 0;
};

// One leader: where its lines end at the content, its dogleg and its lines.
struct MLeaderRoot {
  bool lastLeaderLinePointSet = false;
  bool doglegVectorSet = false;
  OdGePoint3d connectionPoint;
  OdGeVector3d direction;
  OdInt32 leaderIndex = 0;
  double landingDistance = 0.0;
  OdArray<MLeaderLine> leaderLines;
  OdInt16 attachmentDirection = 0;
};

struct MLeaderBlockLabel {
  OdDbObjectId attributeDefinitionId;
  OdString text;
  OdInt16 uiIndex = 0;
  double width = 0.0;
};

struct MLeaderArrowheadEntry {
  bool isDefault = false;
  OdDbObjectId arrowheadId;
};

// The content of a context: a block reference (type 1) or a multi-line text (type 2).
class CMLContent {
public:
  explicit CMLContent(OdInt16 type) : contentType(type) {}
  virtual ~CMLContent() = default;
  // The four common fields of another content.
  void copyCommon(const CMLContent& other);
  // A copy of the whole content.
  virtual std::unique_ptr<CMLContent> clone() const = 0;

  OdInt16 contentType;
  OdGePoint3d location;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  double rotation = 0.0;
};

class MLContent_Block : public CMLContent {
public:
  MLContent_Block() : CMLContent(1) {}
  std::unique_ptr<CMLContent> clone() const override;
  // T(location) S(scale) P(normal) R(rotation).
  OdGeMatrix3d blockTransform() const;
  // The extents of a block reference of the record under the transformation; empty (min 1e20,
  // max -1e20) when it has none.
  OdGeExtents3d geomExtents(OdDbDatabase* database) const;

  OdDbObjectId blockRecordId;
  double scale[3] = {1.0, 1.0, 1.0};
  OdCmColor color = oddbMLeaderColor(OdCmColor::ColorMethod::kByBlock);
  OdGeMatrix3d transformation;
};

class MLContent_Text : public CMLContent {
public:
  MLContent_Text() : CMLContent(2) {}
  std::unique_ptr<CMLContent> clone() const override;

  OdString text;
  OdDbObjectId textStyleId;
  OdGeVector3d direction;
  double width = 0.0;
  double height = 0.0;
  double lineSpacingFactor = 0.0;
  OdInt16 lineSpacingStyle = 1;
  OdCmColor color = oddbMLeaderColor(OdCmColor::ColorMethod::kByBlock);
  OdInt16 attachment = 0;
  OdInt16 flowDirection = 5;
  OdCmColor backgroundColor;
  double backgroundScaleFactor = 0.0;
  OdUInt32 backgroundTransparency = 0x01000000;
  bool backgroundColorOn = false;
  bool backgroundFillOn = false;
  OdInt16 columnType = 0;
  bool useAutoHeight = false;
  double columnWidth = 0.0;
  double columnGutter = 0.0;
  bool columnFlowReversed = false;
  OdArray<double> columnSizes;
  bool wordBreak = false;
  bool textExtraFlag = false;
};

// The values of one annotation scale: content, leader roots, sizes and the plane.
class OdDbMLeaderAnnotContextImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdDbMLeaderAnnotContextImpl() = default;
  ~OdDbMLeaderAnnotContextImpl() override;

  // The context form alone, without the common context-data fields. Counts read from the file
  // are checked against what is left to read (OdError 83); the writer throws 25 when the text
  // flag is set over a content that is no text.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The context groups; without `noMarkers` the reader expects "CONTEXT_DATA{" (or a first 40)
  // and the writer puts both markers. 5 for another first group.
  OdResult readDxfFields(OdDbDxfFiler* filer, bool noMarkers);
  void writeDxfFields(OdDbDxfFiler* filer, bool noMarkers) const;

  // Makes the content of that kind (1 block, 2 text, else none), keeping one of the kind held.
  CMLContent* setContent(OdInt16 kind);
  // A copy of the content given (none for null or another kind).
  void copyContentFrom(const CMLContent* content);
  void copyFrom(const OdDbMLeaderAnnotContextImpl& other);
  // The plane of origin and axes.
  OdGePlane plane() const;
  MLContent_Text* textContent() const;
  MLContent_Block* blockContent() const;
  // The first root with that index, or null.
  MLeaderRoot* findRoot(OdInt32 leaderIndex);
  const MLeaderRoot* findRoot(OdInt32 leaderIndex) const;
  // The first line with that index in any root, or null; `root` gets its root.
  MLeaderLine* findLine(OdInt32 leaderLineIndex, MLeaderRoot** root = nullptr);
  const MLeaderLine* findLine(OdInt32 leaderLineIndex, const MLeaderRoot** root = nullptr) const;

  OdArray<MLeaderRoot> leaderRoots;
  double overallScale = 1.0;
  OdGePoint3d contentBasePoint;
  double textHeight = 0.0;
  double arrowSize = 0.0;
  double landingGap = 0.0;
  OdInt16 textLeftAttachment = 0;
  OdInt16 textRightAttachment = 0;
  OdInt16 textAlignmentType = 0;
  OdInt16 blockConnectionType = 0;
  bool hasText = false;
  bool hasBlock = false;
  OdGePoint3d planeOrigin;
  OdGeVector3d planeXAxis;
  OdGeVector3d planeYAxis;
  bool planeNormalReversed = false;
  OdInt16 contentKind = 0;
  OdInt16 textTopAttachment = 9;
  OdInt16 textBottomAttachment = 9;
  std::unique_ptr<CMLContent> content;

private:
  void readDxfText(OdDbDxfFiler* filer, MLContent_Text& text);
  void readDxfBlock(OdDbDxfFiler* filer, MLContent_Block& block);
};

class OdDbMLeaderImpl : public OdDbEntityImpl {
public:
  OdDbMLeaderImpl();

  // The graphics the file gave an unchanged multileader, for a release of the form they were read
  // in; else drawn.
  void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                          OdDb::DwgVersion version) const override;

  static OdDbMLeaderImpl* getImpl(const OdDbMLeader* leader);

  // The context that applies now: the embedded one unless annotative; else the context data of
  // the scale shown to the leader (oddbAnnotationScaleForDraw: the collection's current one, or
  // CANNOSCALE until it has one, without a draw, for regenerations above render or with TILEMODE
  // on, else the viewport's), or the default context data; the embedded one when there is
  // neither.
  OdDbMLeaderAnnotContextImpl* currentContext(const OdDbMLeader* leader,
                                              const OdGiCommonDraw* drawContext = nullptr);
  const OdDbMLeaderAnnotContextImpl*
  currentContext(const OdDbMLeader* leader, const OdGiCommonDraw* drawContext = nullptr) const;
  // The record of a multileader context data: the embedded one when not annotative; null for
  // null; OdError 63 for data of another class.
  OdDbMLeaderAnnotContextImpl* contextOf(const OdDbObjectContextData* data);
  // The style's values for every value whose override bit is clear (OdError 63 when the style id
  // names no multileader style; nothing without a style).
  void applyStyle();
  // One label per attribute definition of the block, with uiIndex 1, 2, 3 ...
  void rebuildBlockLabels(const OdDbObjectId& blockId);
  bool isOverride(OdUInt32 bit) const { return (overrideFlags & bit) != 0; }

  // --- Layout ---

  // The MText of the context's text content; null without one.
  OdSmartPtr<OdDbMText> buildMText(const OdDbMLeader* leader,
                                   const OdDbMLeaderAnnotContextImpl& context) const;
  // The MText's bounding box narrowed to its actual width by its horizontal mode: top-left,
  // top-right, bottom-right, bottom-left. OdError 28 when the MText gives fewer than four points.
  static void textBoxCorners(const OdDbMText* text, OdGePoint3d corners[4]);
  // Lowers a point of the text box's top edge to where a leader of the attachment type meets the
  // text (horizontal attachment only).
  static void offsetForAttachment(const OdDbMText* text, OdGePoint3d& point, const OdGeVector3d& up,
                                  OdInt16 attachment, OdInt16 attachmentDirection);
  // The left and right connection points of the context's content.
  void getConnectionPoints(const OdDbMLeader* leader, const OdDbMLeaderAnnotContextImpl& context,
                           OdGePoint3d& left, OdGePoint3d& right) const;
  // Moves crossed leader lines to a root of their side and re-points every root at the content.
  void updateLeadersToContent(const OdDbMLeader* leader, OdDbMLeaderAnnotContextImpl& context);
  // Lines on the negative side of the axis held by roots of the positive side go to `negative`,
  // the reverse to `positive`; lines without vertices stay.
  static void detachCrossedLeaderLines(OdDbMLeaderAnnotContextImpl& context,
                                       const OdGeVector3d& axis, const OdGePoint3d& centre,
                                       OdArray<MLeaderLine>& negative,
                                       OdArray<MLeaderLine>& positive);
  // Puts the lines into the first root whose direction opposes the side, or into a new one.
  void attachLeaderLines(const OdArray<MLeaderLine>& lines, OdDbMLeaderAnnotContextImpl& context,
                         const OdGeVector3d& side) const;
  // Appends a root with the smallest unused leader index; its position in the roots.
  unsigned addLeaderRoot(OdDbMLeaderAnnotContextImpl& context) const;
  static void removeEmptyRoots(OdDbMLeaderAnnotContextImpl& context);

  // --- Drawing ---

  // The context to draw in a viewport: the embedded one when not annotative; null when the
  // viewport's annotation scale does not show the entity.
  const OdDbMLeaderAnnotContextImpl* contextForViewport(const OdDbMLeader* leader,
                                                        OdGiViewportDraw* draw) const;
  // Content, frame or underlines, then per root its lines with their arrowheads and its dogleg,
  // each under its selection marker. `viewportDraw` set: the context is the viewport's.
  void draw(const OdDbMLeader* leader, OdGiCommonDraw* draw, OdGiGeometry& geometry,
            OdGiViewportDraw* viewportDraw) const;
  void drawBlockContent(const OdDbMLeader* leader, OdGiCommonDraw* draw, OdGiGeometry& geometry,
                        const OdDbMLeaderAnnotContextImpl& context, const OdDbMLeaderStyle* style,
                        const OdCmPackedColor& baseColor) const;
  // Draws the arrowhead at points[0] and pulls points[0] back by the size unless the block is
  // one drawn to the tip. Nothing for a size of 0, fewer than two points or a first segment
  // shorter than twice the size.
  void drawArrowhead(const OdDbMLeader* leader, OdGiCommonDraw* draw, OdGiGeometry& geometry,
                     OdGePoint3dArray& points, double size, const OdCmColor& color,
                     const OdGeVector3d& normal, OdInt32 leaderLineIndex) const;
  // The arrowhead block of a leader line; null for the filled arrow.
  OdDbObjectId arrowheadForLine(OdInt32 leaderLineIndex) const;
  // Reduces runs of equal consecutive points to one; true when none was removed.
  static bool removeRepeatedVertices(OdGePoint3dArray& points);
  // The text box grown by 0.1 × text height; `sides` 15 all, else bits 2 top, 4 right, 8
  // bottom, 1 left.
  static void drawTextFrame(const OdDbMText* text, OdGiGeometry& geometry, OdUInt32 sides);
  void drawTextUnderlines(const OdDbMLeader* leader, OdGiCommonDraw* draw, OdGiGeometry& geometry,
                          const OdDbMText* text, const OdDbMLeaderAnnotContextImpl& context,
                          const OdDbMLeaderStyle* style) const;
  // Transforms one context; 4 when its content disagrees with its kind.
  OdResult transformContext(OdDbMLeaderAnnotContextImpl& context, const OdGeMatrix3d& transform);
  // The embedded context, then while annotative every annotation scale's.
  OdResult transformBy(const OdGeMatrix3d& transform);

  // Adds every leader-line vertex of the context, and with `arrowheads` the arrowhead of every
  // line (ending at its root's connection point when the dogleg is shown, else the landing end).
  void addLeaderExtents(const OdDbMLeader* leader, const OdDbMLeaderAnnotContextImpl& context,
                        OdGeExtents3d& extents, bool arrowheads) const;
  // Adds the arrowhead drawn at points[0] in the context's arrow size: nothing for a size of 0
  // or a first segment shorter than twice the size; OdError 28 for fewer than two points.
  void addArrowheadExtents(const OdDbMLeader* leader, const OdDbMLeaderAnnotContextImpl& context,
                           const OdGePoint3dArray& points, OdInt32 leaderLineIndex,
                           OdGeExtents3d& extents) const;
  // Whether the root's dogleg is drawn.
  bool doglegShown(const MLeaderRoot& root) const;

  // The box of every leader-line vertex, set when valid.
  static void setExtentsForRegen(const OdDbMLeaderAnnotContextImpl& context,
                                 OdGiWorldGeometry& geometry);

  // --- Older releases ---

  // 2000 to 2010 saves under SAVEROUNDTRIP: what the release cannot hold goes into the xrecord
  // "ACAD_XREC_ROUNDTRIP"; up to 2007 a vertical attachment is folded into a horizontal one.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // Before 2000: exploded into an anonymous block up to R13; for R14 a proxy with SAVEROUNDTRIP
  // on, else erased.
  void replaceForOldRelease(OdDbEntity* leader, OdDb::SaveType format, OdDb::DwgVersion version);
  // The round-trip record of what the release (up to 2010) cannot hold, with the vertical
  // attachment folded for releases up to 2007.
  void writeRoundTripRecord(OdDbObject* object, int release);
  // Takes the round-trip xrecord's sections back and erases it (kept when a section beginning
  // with "A" is unknown).
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The landing moved into the connection points; a vertical text attachment turned into the
  // horizontal one older releases draw. The text-box steps need text content.
  void foldVerticalAttachment(const OdDbMLeader* leader, OdDbMLeaderAnnotContextImpl& context);
  void unfoldVerticalAttachment(const OdDbMLeader* leader, OdDbMLeaderAnnotContextImpl& context);
  // The n-th line over all roots in order, from 0; null past the end.
  static MLeaderLine* leaderLineByOrdinal(OdDbMLeaderAnnotContextImpl& context, int n);

  void readDwg(OdDbDwgFiler* filer);
  void writeDwg(OdDbDwgFiler* filer) const;
  OdResult readDxf(OdDbDxfFiler* filer);
  void writeDxf(OdDbDxfFiler* filer) const;

  OdDbMLeaderAnnotContextImpl context;
  OdInt16 classVersion = 2;
  OdArray<MLeaderBlockLabel> blockLabels;
  OdArray<MLeaderArrowheadEntry> arrowheads;
  OdUInt16 contentType = 0;
  OdUInt32 overrideFlags = 0;
  OdDbObjectId styleId;
  OdInt16 leaderLineType = 1;
  OdCmColor leaderLineColor = oddbMLeaderColor(OdCmColor::ColorMethod::kByBlock);
  OdDbObjectId leaderLineTypeId;
  OdInt32 leaderLineWeight = -2;
  bool enableDogleg = true;
  bool enableLanding = true;
  // Set, unlike the rest, for a file written before any style is applied: the metric style's
  // value that goes with the arrowhead size 4.0.
  double doglegLength = 8.0;
  OdDbObjectId arrowheadId;
  double arrowheadSize = 4.0;
  OdDbObjectId textStyleId;
  OdInt16 textAngleType = 0;
  OdCmColor textColor = oddbMLeaderColor(OdCmColor::ColorMethod::kByBlock);
  bool enableFrameText = false;
  OdDbObjectId blockContentId;
  OdCmColor blockColor = oddbMLeaderColor(OdCmColor::ColorMethod::kByBlock);
  double blockScale[3] = {1.0, 1.0, 1.0};
  bool textDirectionNegative = false;
  double blockRotation = 0.0;
  OdInt16 blockContentConnection = 0;
  OdInt16 textAlignInIPE = 0;
  bool enableAnnotationScale = false;
  OdInt16 justification = 1;
  double scaleFactor = 1.0;
  OdInt16 textAttachmentDirection = 0;
  bool extendLeaderToText = false;
};

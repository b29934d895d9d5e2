#pragma once
// Table styles ("AcDbTableStyle", DXF "TABLESTYLE") and multileader styles ("AcDbMLeaderStyle",
// DXF "MLEADERSTYLE"), kept in the named-objects dictionaries "ACAD_TABLESTYLE" and
// "ACAD_MLEADERSTYLE". Here their names and their place in the dictionary, and the cell styles of
// a table style; the other cell and leader settings come with the table and multileader code.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdCmColor;
class OdDbDatabase;
class OdDbMText;

class OdDbTableStyle : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbTableStyle)

public:
  // From release 28 on (and for filers other than files) the whole cell styles under their ids;
  // up to 27 the old form: description, flow, flags, filed margins, suppression switches and
  // the three standard cell styles (data type, unit and format from 26 on). Copies also carry
  // the flags, filed margins and suppression switches. OdError_InvalidIndex without the three
  // standard cell styles; an old record's flow direction other than 0 and 1 fails with 5.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // The old form in every release ("AcDbTableStyle"); a record without the subclass keeps the
  // defaults. Group 7 starts the next standard cell style: a fourth is OdError_InvalidIndex.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate.
  OdString getName() const;
  // Write gate.
  void setName(const OdString& name);
  // The settings of a new style of the database: its first text style and the imperial or
  // (MEASUREMENT 1) metric sizes; OdError 122 without a database. Write gate.
  void setDatabaseDefaults(OdDbDatabase* database = nullptr);
  // Stores the style under its name in "ACAD_TABLESTYLE" (made when missing); its id.
  OdDbObjectId postTableStyleToDb(OdDbDatabase* database, const OdString& name);

  // A new style holds the cell styles "_DATA" (id 3), "_TITLE" (1) and "_HEADER" (2) and, beside
  // them, the style of the table as a whole, "Table" (4). Read gate for both.
  // The id of the cell style of the name (exact comparison); 0 when there is none.
  OdInt32 cellStyleIdByName(const OdString& name) const;
  // The name of the cell style of the id; empty when there is none.
  OdString cellStyleNameById(OdInt32 id) const;

  // The settings of the style as a whole; read gate. Flow direction: 0 rows run down, 1 up (bit
  // 0x10000 of the flags of "Table"); the margins are those of "Table" (code 2 horizontal, code 1
  // vertical).
  OdInt32 flowDirection() const;
  double horizontalCellMargin() const;
  double verticalCellMargin() const;
  bool isTitleSuppressed() const;
  bool isHeaderSuppressed() const;
  OdString description() const;
  OdUInt16 flags() const;

  // Write gates. OdError 5: a description over 255 characters, flags over 15, a flow direction
  // other than 0 and 1.
  void setDescription(const OdString& description);
  void setFlags(OdUInt32 flags);
  void setFlowDirection(OdInt32 flowDirection);
  void setHorizontalCellMargin(double margin);
  void setVerticalCellMargin(double margin);
  void suppressTitleRow(bool suppress);
  void suppressHeaderRow(bool suppress);

  // By row type: 1 data ("_DATA"), 2 title ("_TITLE"), 4 header ("_HEADER"); another row type
  // gives the values of an unknown name below (getDataType and format: OdError 5). Read gates.
  OdDbObjectId textStyle(OdInt32 rowType) const;
  // The fixed height of the text style when it has one, else the cell style's.
  double textHeight(OdInt32 rowType) const;
  OdInt32 alignment(OdInt32 rowType) const;
  OdCmColor color(OdInt32 rowType) const;
  OdCmColor backgroundColor(OdInt32 rowType) const;
  bool isBackgroundColorNone(OdInt32 rowType) const;
  // Grid-line types 1 to 32; another gives -3, ByLayer and 0.
  OdInt32 gridLineWeight(OdInt32 gridLineType, OdInt32 rowType) const;
  OdCmColor gridColor(OdInt32 gridLineType, OdInt32 rowType) const;
  OdInt32 gridVisibility(OdInt32 gridLineType, OdInt32 rowType) const;
  void getDataType(OdInt32& dataType, OdInt32& unitType, OdInt32 rowType) const;
  OdString format(OdInt32 rowType) const;

  // By a mask of row types (bits 1, 2, 4; over 7: OdError 5) and of grid-line types (over 63:
  // OdError 5). Write gates.
  // OdError 5 for a null id or one without an object.
  void setTextStyle(const OdDbObjectId& textStyleId, OdInt32 rowTypes);
  // OdError 5 for a height not above 0.
  void setTextHeight(double height, OdInt32 rowTypes);
  // OdError 5 above 9.
  void setAlignment(OdInt32 alignment, OdInt32 rowTypes);
  void setColor(const OdCmColor& color, OdInt32 rowTypes);
  // The fill is on unless the colour is of method None.
  void setBackgroundColor(const OdCmColor& color, OdInt32 rowTypes);
  // A fill turned on gets colour index 7, one turned off a colour of method None.
  void setBackgroundColorNone(bool none, OdInt32 rowTypes);
  void setGridLineWeight(OdInt32 lineWeight, OdInt32 gridLineTypes, OdInt32 rowTypes);
  void setGridColor(const OdCmColor& color, OdInt32 gridLineTypes, OdInt32 rowTypes);
  void setGridVisibility(OdInt32 visibility, OdInt32 gridLineTypes, OdInt32 rowTypes);
  void setDataType(OdInt32 dataType, OdInt32 unitType, OdInt32 rowTypes);
  void setFormat(const OdString& format, OdInt32 rowTypes);

  // The text style of each standard cell style must open as a text style; in fix mode a bad one
  // becomes the first of the text style table. OdError 122 without a database.
  void audit(OdAuditInfo* auditInfo) override;

  // The values of a cell style by its name; read gate. "Table" and the empty name give the style
  // of the table itself, except for cellTextStyle, which looks only among the named cell styles.
  // A name the style does not define gives: text style null, text height 0.0, alignment 1,
  // colours of method none, rotation 0.0, margin 0.0.
  OdDbObjectId cellTextStyle(const OdString& name) const;
  // The fixed height of the cell style's text style when it has one, else the cell style's.
  double cellTextHeight(const OdString& name) const;
  OdInt32 cellAlignment(const OdString& name) const;
  OdCmColor cellColor(const OdString& name) const;
  OdCmColor cellBackgroundColor(const OdString& name) const;
  double cellRotation(const OdString& name) const;
  // Margin codes 1, 2, 4, 8, 16 and 32 (OdCellMarginKind); 0.0 for another code.
  double cellMargin(OdInt32 marginKind, const OdString& name) const;
  // One grid line (OdGridLineKind 1 to 32) of a cell style. A name the style does not define, or
  // another kind, gives: lineweight -3, colour by layer, visibility 0, spacing 0.0, line style 1,
  // linetype null.
  OdInt32 cellGridLineWeight(OdInt32 gridLineKind, const OdString& name) const;
  OdCmColor cellGridColor(OdInt32 gridLineKind, const OdString& name) const;
  OdInt32 cellGridVisibility(OdInt32 gridLineKind, const OdString& name) const;
  double cellGridDoubleLineSpacing(OdInt32 gridLineKind, const OdString& name) const;
  OdInt32 cellGridLineStyle(OdInt32 gridLineKind, const OdString& name) const;
  OdDbObjectId cellGridLinetype(OdInt32 gridLineKind, const OdString& name) const;

protected:
  explicit OdDbTableStyle(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbTableStylePtr = OdSmartPtr<OdDbTableStyle>;

class OdDbMLeaderStyle : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbMLeaderStyle)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Fields after the object's: the version (after 2007), the leader, arrow, landing, text and
  // block settings, and after 2007 the attachment direction and the values of leader directions
  // 3 and 4, after 2010 option2012. A 2007-or-older file without the version extended data
  // holds no text angle type and no always-left switch.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // The three colours, and 1..5000 leader points (2 when outside).
  void audit(OdAuditInfo* auditInfo) override;
  // A new style gets the version extended data when it is closed.
  void handleClose() override;

  // The name under which the owner dictionary holds the style: OdError 188 without an owner,
  // 187 when the owner is no dictionary. Read gate.
  OdString getName() const;
  // Renames the dictionary entry: OdError 5 for an empty or invalid name (oddbIsValidStyleName)
  // or one the dictionary holds already; 188 and 187 as getName.
  void setName(const OdString& name);
  // The database's text style and entity linetype, then the imperial or (MEASUREMENT 1) metric
  // defaults; OdError 122 without a database. Write gate.
  void setDatabaseDefaults(OdDbDatabase* database = nullptr);
  // Stores the style under the name in "ACAD_MLEADERSTYLE" (made when missing); a style in a
  // database already keeps its id. OdError 5 for an empty name.
  OdDbObjectId postMLeaderStyleToDb(OdDbDatabase* database, const OdString& name);
  // Every member of another style, filed or not. Write gate.
  void copyFrom(const OdDbMLeaderStyle* other);

  // Read gates (textColor excepted) and write gates; no setter checks its value.
  OdString description() const;
  void setDescription(const OdString& description);
  OdInt32 unfiledFlags() const;
  void setUnfiledFlags(OdInt32 flags);
  OdInt16 styleVersion() const;
  OdInt16 drawMLeaderOrder() const;
  void setDrawMLeaderOrder(OdInt16 order);
  OdInt16 drawLeaderOrder() const;
  void setDrawLeaderOrder(OdInt16 order);
  OdUInt16 contentType() const;
  void setContentType(OdUInt16 contentType);
  // Leader direction 1 to 4; OdError 5 for another.
  OdUInt16 textAttachmentType(OdInt32 leaderDirection) const;
  void setTextAttachmentType(OdUInt16 attachment, OdInt32 leaderDirection);
  OdUInt16 textAngleType() const;
  void setTextAngleType(OdUInt16 angleType);
  OdInt16 textAlignmentType() const;
  void setTextAlignmentType(OdInt16 alignmentType);
  OdUInt16 blockConnectionType() const;
  void setBlockConnectionType(OdUInt16 connectionType);
  double firstSegmentAngleConstraint() const;
  void setFirstSegmentAngleConstraint(double angle);
  double secondSegmentAngleConstraint() const;
  void setSecondSegmentAngleConstraint(double angle);
  OdInt32 maxLeaderSegmentsPoints() const;
  void setMaxLeaderSegmentsPoints(OdInt32 points);
  OdInt16 leaderLineType() const;
  void setLeaderLineType(OdInt16 lineType);
  OdDbObjectId leaderLinetypeId() const;
  void setLeaderLinetypeId(const OdDbObjectId& linetypeId);
  OdCmColor leaderLineColor() const;
  void setLeaderLineColor(const OdCmColor& color);
  OdInt32 leaderLineWeight() const;
  void setLeaderLineWeight(OdInt32 lineWeight);
  bool enableDogleg() const;
  void setEnableDogleg(bool enable);
  double landingGap() const;
  void setLandingGap(double gap);
  bool enableLanding() const;
  void setEnableLanding(bool enable);
  double doglegLength() const;
  void setDoglegLength(double length);
  OdDbObjectId arrowSymbolId() const;
  void setArrowSymbolId(const OdDbObjectId& blockId);
  double arrowSize() const;
  void setArrowSize(double size);
  OdString defaultText() const;
  void setDefaultText(const OdString& text);
  OdDbObjectId textStyleId() const;
  void setTextStyleId(const OdDbObjectId& textStyleId);
  bool textAlignAlwaysLeft() const;
  void setTextAlignAlwaysLeft(bool alwaysLeft);
  // Reads without the read gate.
  OdCmColor textColor() const;
  void setTextColor(const OdCmColor& color);
  double textHeight() const;
  void setTextHeight(double height);
  bool enableFrameText() const;
  void setEnableFrameText(bool enable);
  double alignSpace() const;
  void setAlignSpace(double space);
  OdDbObjectId blockId() const;
  void setBlockId(const OdDbObjectId& blockId);
  OdCmColor blockColor() const;
  void setBlockColor(const OdCmColor& color);
  void blockScale(double& x, double& y, double& z) const;
  void setBlockScale(double x, double y, double z);
  bool enableBlockScale() const;
  void setEnableBlockScale(bool enable);
  double blockRotation() const;
  void setBlockRotation(double rotation);
  bool enableBlockRotation() const;
  void setEnableBlockRotation(bool enable);
  double scale() const;
  void setScale(double scale);
  bool overwritePropChanged() const;
  void setOverwritePropChanged(bool changed);
  bool annotative() const;
  void setAnnotative(bool annotative);
  double breakSize() const;
  void setBreakSize(double size);
  OdInt16 textAttachmentDirection() const;
  void setTextAttachmentDirection(OdInt16 direction);
  bool option2012() const;
  void setOption2012(bool option);

  // A new multiline text with the style's first attachment, text style, colour, height (OdError 5
  // when it is not positive) and default text.
  OdSmartPtr<OdDbMText> defaultMText() const;
  // Takes those five from the text. Write gate.
  void setDefaultMText(const OdDbMText* text);

protected:
  explicit OdDbMLeaderStyle(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbMLeaderStylePtr = OdSmartPtr<OdDbMLeaderStyle>;

// A style name: at most 254 characters, none of <>/\":;*+?|, (the empty name passes).
// OdError 5 for more than 65534 characters.
bool oddbIsValidStyleName(const OdString& name);

// The "ACAD_MLEADERVER" extended data of a style holds version 2: 1 is raised to 2, none is
// made (registering the application). Other data stays.
void oddbEnsureMLeaderVersionXData(OdDbObject* style);

// A packed colour word of DXF: methods 0xC0, C1, C2, C3, C5 and C8 are kept, any other gives
// ByLayer.
void oddbDxfInPackedColor(OdUInt32 packed, OdCmColor& color);

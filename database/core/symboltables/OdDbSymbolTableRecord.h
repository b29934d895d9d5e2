#pragma once
// Symbol-table records: the named entries of the symbol tables. Every record has a name, a flag
// byte whose bits 0x10 (dependent on an xref), 0x20 (resolved) and 0x40 (filed as true up to
// AC1018) this base owns, and the id of the xref block a dependent record comes from. A dependent
// record's name is its xref block's name, "|" and the name proper.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/symboltables/OdDimVarTypes.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/text/OdString.h"

class OdDbSymbolTableRecord : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSymbolTableRecord)

  // Registers "AcDbSymbolTableRecord" (parent "AcDbObject", DXF name "SYMBOL_TABLE_RECORD",
  // application "AutoCAD 2000", proxy flags 128, a pseudo-constructor of a plain record): 312
  // when registered already; unregisterClass: 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The record's name (read gate).
  virtual OdString getName() const;
  // Write gate. OdError 37 for a name that breaks the name rules; a record in a database renames
  // its entry through its owner table: 106 for an empty name, OdError_DuplicateRecordName (104)
  // with the holder's id for a name another record holds. The same name changes nothing.
  virtual void setName(const OdString& name);
  // Flag bits 0x10 and 0x20 (read gate).
  bool isDependent() const;
  bool isResolved() const;

  // Un-erasing is refused (104) while the owner table holds another record of the name.
  OdResult handleErase(bool erasing) override;
  // The owner table's name index is resorted after the swap.
  void swapIdentityWith(const OdDbObjectId& otherId, bool swapXData, bool swapExtDict) override;

  // DWG: name, flags (one byte for in-memory filers; for files a 16-bit value from AC1021, else
  // bool, 16-bit, bool), the xref block id. A dependent record read from a file while VISRETAIN
  // is off erases itself (88).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: 100 "AcDbSymbolTableRecord", 100 the class's name, 2 the name, 70 the flags less 0x40
  // (not for block records). Derived classes read 2 and 70 in their own subclass data.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // 2 the name, 70 the flags less 0x40.
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

  // Puts a freshly cloned record into its owner table, naming it by the mapping's duplicate-record
  // mode and xref context; another owner goes to the object base.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;

protected:
  explicit OdDbSymbolTableRecord(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};

using OdDbSymbolTableRecordPtr = OdSmartPtr<OdDbSymbolTableRecord>;

class OdAnsiString;
class OdCmColor;
class OdCmPackedTransparency;

// A layer: visibility, lock and plot states, colour, linetype, lineweight, plot style, material,
// transparency and description shared by the entities on it. Layer "0" can neither be renamed
// nor erased; a layer named "Defpoints" never plots; a name starting with "*" is hidden.
class OdDbLayerTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbLayerTableRecord)

public:
  // Read gate on getters, write gate on setters.
  bool isFrozen() const;
  void setIsFrozen(bool frozen);
  bool isOff() const;
  void setIsOff(bool off);
  bool isFrozenInNewViewports() const;
  void setIsFrozenInNewViewports(bool frozen);
  bool isLocked() const;
  void setIsLocked(bool locked);
  // False for "Defpoints" (any letter case) whatever the stored flag.
  bool isPlottable() const;
  void setIsPlottable(bool plottable);
  OdCmColor color() const;
  void setColor(const OdCmColor& color);
  OdUInt16 colorIndex() const;
  // OdError 5 for an index outside 1..255 (after the write gate).
  void setColorIndex(OdUInt16 index);
  // "Continuous" while unset.
  OdDbObjectId linetypeObjectId() const;
  void setLinetypeObjectId(const OdDbObjectId& linetypeId);
  OdDb::LineWeight lineWeight() const;
  void setLineWeight(OdDb::LineWeight lineWeight);
  OdString plotStyleName() const;
  // 122 without database, 286 for colour-dependent plot styles, 2 when the dictionary does not
  // open; 26 when the name was missing and a place holder was made for it; eOk.
  OdResult setPlotStyleName(const OdString& name);
  void setPlotStyleName(const OdDbObjectId& plotStyleNameId);
  // "Global" while unset.
  OdDbObjectId materialId() const;
  void setMaterialId(const OdDbObjectId& materialId);
  // From the "AcCmTransparency" extended data (first 1071); opaque by alpha (0x020000FF) when
  // none or of another method.
  OdCmPackedTransparency transparency() const;
  void setTransparency(const OdCmPackedTransparency& transparency);
  // The second 1000 item of the "AcAecLayerStandard" extended data.
  OdString description() const;
  // OdError 122 without database when the layer has no "AcAecLayerStandard" data yet.
  void setDescription(const OdString& description);
  // Meaningful after OdDbLayerTable::generateUsageData; true before.
  bool isInUse() const;
  bool isHidden() const;

  // Per-viewport overrides, read from the layer's extension dictionary; the layer's own value
  // when there is none (`found`, when given, tells which).
  OdCmColor colorOverride(const OdDbObjectId& viewportId, bool* found = nullptr) const;
  OdDbObjectId linetypeOverride(const OdDbObjectId& viewportId, bool* found = nullptr) const;
  OdDb::LineWeight lineWeightOverride(const OdDbObjectId& viewportId, bool* found = nullptr) const;
  OdDbObjectId plotStyleNameIdOverride(const OdDbObjectId& viewportId, bool* found = nullptr) const;
  OdString plotStyleNameOverride(const OdDbObjectId& viewportId, bool* found = nullptr) const;
  OdCmPackedTransparency transparencyOverride(const OdDbObjectId& viewportId,
                                              bool* found = nullptr) const;
  bool hasViewportOverrides() const;

  // Layer traits: 0x8000 for layer "0", 0x10000 frozen, 0x20000 off, 0x40000 plottable.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // False when the layer has viewport overrides (looked up once).
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The viewport's overrides into the sub-entity traits.
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // Erasing layer "0" or the current layer answers 116.
  OdResult handleErase(bool erasing) override;
  // DWG: up to AC1014 four bools (frozen, off, frozen in new viewports, locked); later a flags
  // word (bits 0 frozen, 1 off, 2 frozen in new viewports, 3 locked, 4 plottable, 5-9 the
  // lineweight code) and the plot style; the colour; the material above AC1018; the linetype (a
  // null one read becomes ByLayer, reported); an extra id above AC1024.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: 62 (negated when off), 420 and 430 above AC1015 for a colour by colour, 6, and above
  // AC1014 290, 370, 390, then 347 above AC1018 and 348 above AC1024. A linetype named before
  // the linetype table is read is bound when loading ends.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // R12: 62 and 6.
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // The record base's audit, then colour, linetype, plot style and material.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbLayerTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbLayerTableRecordPtr = OdSmartPtr<OdDbLayerTableRecord>;

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbTextStyleTableRecord)

public:
  // Read gate on getters, write gate on setters.
  // A shape-file record names an SHX shape file rather than a text font.
  bool isShapeFile() const;
  void setIsShapeFile(bool shapeFile);
  bool isVertical() const;
  void setIsVertical(bool vertical);
  bool isBackwards() const;
  void setIsBackwards(bool backwards);
  bool isUpsideDown() const;
  void setIsUpsideDown(bool upsideDown);
  // The fixed text height; 0 for none.
  double textSize() const;
  void setTextSize(double size);
  // The width factor; a factor that is not positive becomes 1.0.
  double xScale() const;
  void setXScale(double factor);
  // Radians; reduced into [0, 2*pi), angles between 85 and 275 degrees become 0.
  double obliquingAngle() const;
  void setObliquingAngle(double angle);
  // The last text height used with the style.
  double lastHeightUsed() const;
  void setLastHeightUsed(double height);
  // The font file; setting it drops the TrueType description (and its "ACAD" data).
  OdString fileName() const;
  void setFileName(const OdString& fileName);
  OdString bigFontFileName() const;
  void setBigFontFileName(const OdString& fileName);
  // The TrueType description: bit 25 bold, bit 24 italic, bits 8-15 character set, bits 0-7
  // pitch and family. Setting it mirrors it into the "ACAD" extended data {1000, 1071}.
  void font(OdString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  void setFont(const OdString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);
  // Raised each time the record is closed after a change outside file loading.
  OdUInt32 changeCount() const;

  // Hands the record's text style to text style traits, the fonts loaded first.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // A new record takes TEXTSIZE as last height used; a changed one counts the change and drops
  // its loaded fonts.
  void handleClose() override;
  // Erasing the standard or the current text style answers 116; erasing removes the font files
  // from the drawing's dependencies, un-erasing registers them again.
  OdResult handleErase(bool erasing) override;
  // The font files leave the drawing's dependencies.
  void handOverDataTo(OdDbObject* newObject) override;
  // The file filer takes the TrueType description from the "ACAD" extended data.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  // DWG: shape and vertical flags, size, width, obliquing, generation byte (2 backward, 4 upside
  // down), last height, font file, big font; the descriptor and typeface for in-memory filers
  // only (files carry them in the "ACAD" extended data).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: 40, 41, 50 (degrees), 71, 42, 3, 4 after the record's 2 and 70.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // The record base's audit, then last height used, width factor and text size.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbTextStyleTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbTextStyleTableRecordPtr = OdSmartPtr<OdDbTextStyleTableRecord>;
OD_DB_DECLARE_LEAST_CLASS(OdDbFontTableRecord, OdDbSymbolTableRecord)

class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbLinetypeTableRecord)

public:
  // At most this many dashes (the DWG form counts them in 8 bits).
  static constexpr OdInt32 kMaxDashes = 127;
  // At most this many dashes are filed in DXF.
  static constexpr OdInt32 kMaxDxfDashes = 12;

  // The description (read gate); the setter passes the write gate.
  OdString comments() const;
  void setComments(const OdString& comments);
  // The pattern alignment code (DXF 72, 'A' for new records).
  OdUInt16 alignment() const;
  void setAlignment(OdUInt16 alignment);
  // The length of one repetition; computed from the dashes while no length is stored.
  double patternLength() const;
  // Stores the length; a length within 1e-10 of 0 makes it computed from the dashes.
  void setPatternLength(double length);
  OdInt32 numDashes() const;
  // OdError 5 for a count above 127 (before the write gate). Every dash becomes a default dash.
  void setNumDashes(OdInt32 count);
  // Dash accessors: OdError 28 for an index outside the dashes.
  double dashLengthAt(OdInt32 index) const;
  void setDashLengthAt(OdInt32 index, double length);
  OdDbObjectId shapeStyleAt(OdInt32 index) const;
  void setShapeStyleAt(OdInt32 index, const OdDbObjectId& styleId);
  // The shape number of a shape dash; 0 for any other dash.
  OdUInt16 shapeNumberAt(OdInt32 index) const;
  void setShapeNumberAt(OdInt32 index, OdUInt16 shapeNumber);
  OdGeVector2d shapeOffsetAt(OdInt32 index) const;
  void setShapeOffsetAt(OdInt32 index, const OdGeVector2d& offset);
  double shapeScaleAt(OdInt32 index) const;
  void setShapeScaleAt(OdInt32 index, double scale);
  bool isRotationAbsoluteAt(OdInt32 index) const;
  void setShapeIsUcsOrientedAt(OdInt32 index, bool absolute);
  double shapeRotationAt(OdInt32 index) const;
  void setShapeRotationAt(OdInt32 index, double rotation);
  OdString textAt(OdInt32 index) const;
  // A non-empty text makes the dash a text dash (a shape dash no longer), the empty text clears
  // the text flag.
  void setTextAt(OdInt32 index, const OdString& text);
  // The dash's flags (OdGiLinetypeDashEntry).
  OdUInt16 dashFlagsAt(OdInt32 index) const;

  // "Continuous" (0x20000), "ByBlock" (0x8000) and "ByLayer" (0x10000) answer by flag; any other
  // linetype hands its dashes and stored pattern length to linetype traits, the scale divided by
  // the current annotation scale while TILEMODE and MSLTSCALE are on.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // Erasing "Continuous", "ByLayer", "ByBlock" or the current linetype answers 116.
  OdResult handleErase(bool erasing) override;
  // DWG: comments, pattern length, alignment and count (8 bits each), then the dashes; the file
  // form keeps texts in a string area after the dashes (256 code-page bytes up to AC1018, 512
  // UTF-16 bytes later).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: 3, 72, 73 (at most 12), 40, then per dash 49, 74 and, for a shape or text, 75, 340, 46,
  // 50, 44, 45 and 9 for a text.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // R12: 3, 72, 73, 40 and the dash lengths (49).
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // The record base's audit, then the dash count, dash flags, the pattern length of a dashless
  // linetype and unprintable characters in the comments.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbLinetypeTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbLinetypeTableRecordPtr = OdSmartPtr<OdDbLinetypeTableRecord>;

// A dimension style: one complete block of dimension variables (OdDimensionInfo) under a name.
// Every change of its variables is counted; dimensions following the style rebuild while the
// change flag (oddbIsChangedDimStyle) is set, until the style's modified state is reset.
class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbDimStyleTableRecord)

public:
  // The stored value of each of the 78 variables (dimadec / setDimadec ... dimaltmzs /
  // setDimaltmzs). A getter passes the read gate. A setter checks, unless the style is being
  // undone, DIMATFIT (0..3), DIMTAD (0..4), DIMTMOVE (0..2), DIMSCALE (not negative), DIMBLK and
  // DIMLDRBLK (a record of the block table, or null) and DIMTXSTY (a record of the text style
  // table): OdError_InvalidSysvarValue with the variable's key ("Dimatfit"), nothing changed.
  // Then it passes the write gate, stores and counts a change. The other setters do not check.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  ODDB_DIM_VAR_VALUE(kind) accessor() const;                                                       \
  void set##key(ODDB_DIM_VAR_PARAM(kind) value);
#include "database/core/symboltables/OdDimVars.def"
  // The arrowhead block of arrow 0 or 1 (read gate): DIMBLK1 or DIMBLK2 while DIMSAH is set and
  // that id is not null; DIMBLK otherwise and for any other index.
  OdDbObjectId arrowBlockId(int arrowIndex) const;

  // Erasing the database's current dimension style (DIMSTYLE) answers 116; otherwise the record
  // base's rule.
  OdResult handleErase(bool erasing) override;
  // DWG, after the record base. R13/R14: eight flags in one byte (DIMTOL the high bit), the
  // 8-bit and 16-bit values, DIMFIT and DIMUNIT composed, 17 reals, DIMPOST, DIMAPOST, the three
  // arrowhead block names and three colour indexes. R2000 on: every variable of the release in
  // its own width, colours in full from AC1018. Then a zero bit and the references (DIMTXSTY;
  // from R2000 DIMLDRBLK and the three arrowheads; from AC1021 the three linetypes). Reading
  // through a filer of type below 4 counts a change.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: the "AcDbDimStyleTableRecord" groups by release, defaults omitted from R2000 unless the
  // filer includes them. Reading counts a change; the text style and the arrowhead names a file
  // gives before its blocks are bound when loading ends.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // R12: the groups of that release, every group written; the text style becomes the current one
  // when loading ends.
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // The object's audit, every variable of the block, then DIMLFAC 0 ("Dimlfac", "Not >0",
  // fixed to 1.0).
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbDimStyleTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbDimStyleTableRecordPtr = OdSmartPtr<OdDbDimStyleTableRecord>;

// Whether the object is a dimension style whose variables changed since its modified state was
// last reset; false for any other object and for null.
bool oddbIsChangedDimStyle(const OdDbObject* object);

// The drawing's code page (DWGCODEPAGE); the system's without a database, 0 when the system
// services give none.
OdInt32 oddbDrawingCodePage(const OdDbDatabase* database);

// The narrow text of old files: the text in the drawing's code page, or in the big font's when
// the text style (the standard one for a null id) names a known big font; what the code page
// lacks becomes \M+ or \U+ escapes; format codes are kept. The system's code page without a
// database.
OdAnsiString oddbConvertToNarrowText(const OdString& text, OdDbDatabase* database,
                                     const OdDbObjectId& textStyleId);

// The index of the first character of the name that breaks the record-name rules, or -1: "*" only
// first, space and "|" neither first nor last ("|" only with `barAllowed`), any other character
// within the allowed UTF-16 ranges; a zero unit ends the check. OdError 5 for a name longer than
// 65534 characters.
int oddbFindInvalidNameChar(const OdString& name, bool barAllowed);
// The name made unique among the records of the record's owner table (its symbol table, else
// OdError_NotThatKindOfClass): the name itself, else a base-36 counter appended (or written over
// its last characters beyond 25 characters). OdError 145 once the counter needs 8 digits. With
// `maxBytes`, a candidate whose narrow form (OdDbCodePageText) passes that many bytes keeps only
// the characters of the name that fit before the counter.
OdString oddbMakeUniqueRecordName(const OdDbSymbolTableRecord* record, const OdString& name,
                                  OdInt32 codePage, int maxBytes = 0);

// Counts the characters below 32 (other than 0) of the text and, with `fix`, removes them.
int oddbAuditDescription(OdString& text, bool fix);
// Whether the name is "ByLayer" or "ByBlock" (any letter case).
bool oddbIsByLayerName(const OdString& name);
bool oddbIsByBlockName(const OdString& name);

class OdGiTextStyle;
// Fills the style from the text style record of the id (erased records too), loading its fonts
// when needed; nothing for a null id or another kind of object.
void oddbGetGiTextStyle(const OdDbObjectId& textStyleId, OdGiTextStyle& style);
// The record's style (fonts loaded for a record in a database, the drawing's code page) copied
// into `style` under the record's name; nothing for a null record.
void oddbFillGiTextStyle(const OdDbTextStyleTableRecord* record, OdGiTextStyle& style);
// Text size 0, obliquing 0, width 1, not backward or upside down, last height 2.5 for metric
// drawings, else 0.2; no write gate.
void oddbSetTextStyleDefaults(OdDbTextStyleTableRecord* record, bool metric);
// The shape number of the name, or the name of the number, in the shape file of a shape-file
// text style (its font loaded); 0 or empty for another style or a font without shapes.
OdUInt16 oddbShapeIndexByName(const OdDbObjectId& textStyleId, const OdString& shapeName);
OdString oddbShapeNameByIndex(const OdDbObjectId& textStyleId, OdUInt16 shapeNumber);
// The name under which a font file is registered with the drawing: without a typeface the file
// name with ".shx" appended unless its fourth character from the end is "."; with a typeface
// the TrueType file found for it, else the file name.
OdString oddbTextStyleFontDependency(const OdGiTextStyle& style, OdDbDatabase* database);
// The name with ".shx" appended unless it is empty or its fourth character from the end is ".".
OdString oddbFontFileNameWithShx(const OdString& name);
OdString oddbTextStyleBigFontDependency(const OdGiTextStyle& style, OdDbDatabase* database);

class OdDbXrecord;
class OdDbXrecordIterator;
// The xrecord under the key of the object's extension dictionary, open for read; null when there
// is none (an entry of another class too).
OdSmartPtr<OdDbXrecord> oddbOpenLayerOverrideXrecord(const OdDbObject* object, const OdString& key);
OdSmartPtr<OdDbXrecordIterator> oddbNewLayerOverrideIterator(const OdDbObject* object,
                                                             const OdString& key);
// Moves the iterator to the value item of the viewport's entry ({102 tag, 335 viewport handle,
// value}; the tag compared exactly) or to the end.
void oddbSeekViewportOverride(OdDbXrecordIterator* iterator, const OdDbObjectId& viewportId,
                              const OdString& tag);
// An iterator on the value item of the viewport's entry; null when there is none.
OdSmartPtr<OdDbXrecordIterator> oddbFindViewportOverride(const OdDbObject* object,
                                                         const OdDbObjectId& viewportId,
                                                         const OdString& key, const OdString& tag);

class DxfLoadResolver;
class OdDbDxfFiler;
// A colour index read from a file: 1..255 pass; any other is reported (to the filer's audit
// information, else as a host warning) and becomes 7.
void oddbLayerCheckColorIndex(OdInt16& colorIndex, OdDbDxfFiler* filer, OdDbObject* layer);
// The linetype record of the name (erased ones left out); null when none.
OdDbObjectId oddbLayerLinetypeIdByName(const OdString& name, OdDbDatabase* database);
// A resolver that gives the layer the linetype of the name once loading ends.
OdSmartPtr<DxfLoadResolver> oddbNewLinetypeDxfLoadResolver(const OdDbObjectId& layerId,
                                                           const OdString& linetypeName);

// The block record is the one record class with a header of its own.
#include "database/core/symboltables/OdDbBlockTableRecord.h" // IWYU pragma: export

#pragma once
// Implementations of the symbol-table records.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimensionInfo.h"
#include "database/core/symboltables/OdViInfo.h"
#include "database/core/symboltables/PlotStyleRef.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbDependentFileName.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbIdMapping;
class OdDbLayerTableRecord;
class OdDbIdPair;
class OdDbSymbolTable;
class OdDbSymbolTableRecord;
class OdDbTextStyleTableRecord;
class OdResBuf;

// The part every record has: flags byte (0), xref block id (null) and name (empty).
class OdDbSymbolTableRecordImpl : public OdDbObjectImpl {
public:
  enum RecordFlags : OdUInt8 {
    kDependent = 0x10,
    kResolved = 0x20,
    kFiledTrue = 0x40, // the flag files of AC1018 and older always carry as true
  };

  static OdDbSymbolTableRecordImpl* getImpl(const OdDbSymbolTableRecord* record);

  // The object base's overrides: extended data is filed above release 16 only; a record freed
  // after its erase leaves its table's name index to be resorted.
  bool isXDataFiled(OdDb::DwgVersion version) const override;
  bool canFreeErased() override;
  // Saving to AC1014 and older fits the name to the old rules (shortened, sanitised, upper case),
  // keeping the former name for the round trip; loading takes it back.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // When the name has a "|" after its first character, the xref block id becomes the block
  // table's record named by the part before the first "|" (null when absent). Flags unchanged.
  virtual void setXrefBlockIdFromName(OdDbSymbolTable* blockTable);
  // The flag byte; the low four bits belong to the record class.
  virtual OdUInt8 getFlags() const { return m_flags; }
  using OdDbObjectImpl::setFlags;
  virtual void setFlags(OdUInt8 flags) { m_flags = flags; }
  // Write gate on the record; a non-null id makes it dependent (0x10), the null id not.
  virtual void setXrefBlockId(OdDbSymbolTableRecord* record, const OdDbObjectId& xrefBlockId);
  // Names the clone (the pair's value; its key is the source) in its destination; `selfMapping`
  // receives a pair for the record itself.
  virtual void resolveCloneName(OdDbIdPair& idPair, OdDbIdMapping& idMap,
                                OdDbIdMapping& selfMapping);
  // The add step of an xref clone, then bit 0x20 on a dependent clone.
  virtual void afterXrefClone(OdDbIdPair& idPair, OdDbSymbolTable* ownerTable, OdDbIdMapping& idMap,
                              OdDbSymbolTableRecord* record);
  // The name of a clone bound or inserted from an xref: mode 3 in context 4 prefix + "|" + base;
  // mode 5 the part after a leading "$digits$"; else prefix + "$n$" + base. True.
  virtual bool renameForBind(OdInt32 cloneContext, OdInt32 duplicateRecordPolicy,
                             const OdString& baseName, OdInt32 number, const OdString& prefix);
  // Audit of the dependency on an xref and of the name; run by the table's audit.
  virtual void auditXrefDependency(OdDbSymbolTableRecord* record, OdAuditInfo* auditInfo);
  // OdError 37 for a name that breaks the name rules ("|" allowed inside).
  virtual void validateName(const OdString& name) const;
  virtual void auditName(OdDbSymbolTableRecord* record, OdAuditInfo* auditInfo);
  void getName(OdString& name) const { name = storedName(); }
  // The name getName gives, without a copy.
  virtual const OdString& storedName() const { return m_name; }
  // Renames through the owner table (see OdDbSymbolTableRecord::setName).
  virtual void setName(const OdString& name);
  // Stores the name without any check.
  virtual void setNameRaw(const OdString& name) { m_name = name; }
  // The save conversion's rename to the old-release form of the name (the checked setName).
  virtual void setOldReleaseName(OdDbSymbolTableRecord* record, const OdString& name);
  // The load conversion's return to the long name (stored without checks).
  virtual void restoreLongName(const OdString& name) { setNameRaw(name); }
  OdString name() const {
    OdString result;
    getName(result);
    return result;
  }

  // A dependent record without a "|" in its name is no longer dependent (0x10 and 0x20 cleared).
  // The index of the first "|", negative when none.
  int clearDependencyWithoutBar();
  // A dependent record of a name of 32 or more characters flags its xref block for short prefixes
  // (stub flag kLongXrefNames) once, listing the block's id.
  void flagXrefBlockForLongNames(OdArray<OdDbObjectId>& ids);

  bool isDependent() const noexcept { return (m_flags & kDependent) != 0; }
  bool isResolved() const noexcept { return (m_flags & kResolved) != 0; }

  OdUInt8 m_flags = 0;
  OdDbObjectId m_xrefBlockId;
  OdString m_name;
};

// The cached transparency word of a layer, shared by reference.
class OdDbLayerTableRecordImplTransparencyContainer : public OdRxObject {
public:
  OdUInt32 m_transparency = 0;
};

class OdDbLayerTableRecordImpl : public PlotStyleRef<OdDbSymbolTableRecordImpl> {
public:
  // Record flag bits that belong to the layer.
  enum LayerFlags : OdUInt8 {
    kFrozen = 0x01,
    kFrozenInNewViewports = 0x02,
    kLocked = 0x04,
  };
  // Bits of m_overrideState.
  enum OverrideState : OdUInt8 {
    kOverridesLookedUp = 0x01,
    kHasOverrides = 0x02,
  };

  OdDbLayerTableRecordImpl();

  static OdDbLayerTableRecordImpl* getImpl(const OdDbLayerTableRecord* record) {
    return static_cast<OdDbLayerTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
  }

  // Layer "0" of a database keeps its name: OdError 5.
  void setName(const OdString& name) override;
  // Saving to releases that cannot hold them: hidden layers get ordinary names, lineweight, plot
  // style, plottable flag, true colour and material go into the round-trip xrecord.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // Loading takes the round-trip data back, restores the special layer names and retires the
  // auxiliary layers an annotative save left behind.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Cloning into another database: duplicate layers are replaced unless VISRETAIN is on.
  void afterXrefClone(OdDbIdPair& idPair, OdDbSymbolTable* ownerTable, OdDbIdMapping& idMap,
                      OdDbSymbolTableRecord* record) override;

  // The linetype; "Continuous" of the database (stored) while unset.
  virtual OdDbObjectId linetypeId();
  // A record without database takes the database of the id.
  virtual void setLinetypeId(const OdDbObjectId& linetypeId, bool doSubents = false);
  // The material; "Global" of the database (stored) while unset.
  virtual OdDbObjectId materialId();
  // The plot style name entry; the default entry of the database's dictionary while unset
  // (stored when it belongs to the same database).
  OdDbObjectId plotStyleNameId();

  bool isPlottable() const;
  bool isLayerZero() const;
  bool isFrozen() const { return (m_flags & kFrozen) != 0; }
  bool isLocked() const { return (m_flags & kLocked) != 0; }
  OdInt16 signedColorIndex(bool negateWhenOff) const;
  OdString plotStyleName();
  // The name of the linetype record; empty when the id opens as none.
  OdString linetypeName();
  // The transparency word through the cache.
  OdUInt32 transparency(const OdDbObject* record);

  OdDbObjectId m_linetypeId;
  OdDbObjectId m_materialId;
  OdInt16 m_lineWeight = -3;
  OdCmColor m_color;
  OdSmartPtr<OdDbLayerTableRecordImplTransparencyContainer> m_transparencyCache;
  OdDbObjectId m_extraHardPointerId;
  OdUInt8 m_overrideState = 0;
  bool m_isPlottable = true;
  bool m_isOff = false;
  bool m_isInUse = true;
};

// A text style record keeps its data as the drawing-side style the vectoriser draws with. The
// shape-file and vertical bits of the record flags live in the style's flags.
class OdDbTextStyleTableRecordImpl : public OdDbSymbolTableRecordImpl, public OdGiTextStyle {
public:
  static OdDbTextStyleTableRecordImpl* getImpl(const OdDbTextStyleTableRecord* record) {
    return static_cast<OdDbTextStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
  }

  // The flag byte with 0x01 (shape file) and 0x04 (vertical) merged in; setting takes them out.
  OdUInt8 getFlags() const override;
  using OdDbSymbolTableRecordImpl::setFlags;
  void setFlags(OdUInt8 flags) override;
  // Both bases have a flags word; the object's state flags are meant unless qualified.
  using OdDbObjectImpl::flags;
  // A shape file's name is empty for output and takes no name checks.
  const OdString& storedName() const override;
  void validateName(const OdString& name) const override;
  void auditName(OdDbSymbolTableRecord* record, OdAuditInfo* auditInfo) override;
  // The base step; a shape file left without xref block is flagged erased.
  void setXrefBlockIdFromName(OdDbSymbolTable* blockTable) override;
  // A cloned shape file gets the empty name and its table resorts.
  void resolveCloneName(OdDbIdPair& idPair, OdDbIdMapping& idMap,
                        OdDbIdMapping& selfMapping) override;
  // A shape file keeps its name, except "SHAPE|REF" when resolved with xref prefixes.
  bool renameForBind(OdInt32 cloneContext, OdInt32 duplicateRecordPolicy, const OdString& baseName,
                     OdInt32 number, const OdString& prefix) override;

  // The "ACAD" extended data {1000 typeface, 1071 descriptor} in step with the style; removed
  // when the style has neither.
  void updateFontXData(OdDbObject* record);
  // Typeface (1000) and descriptor (1071) from the record's "ACAD" extended data; the last wins.
  void readFontXData(const OdResBuf* chain);

  // The font file dependency, looked up now when a file read left it pending.
  const OdDbDependentFileName& fontDependency(OdDbDatabase* database);
  // Names the font file dependency after the style's font (its TrueType file for a typeface).
  void updateFontDependency(OdDbDatabase* database);

  // The font files as registered with the drawing's file dependencies. A style read from a file
  // with a typeface leaves its font file pending: finding the TrueType file starts the system's
  // font catalogue, which a read does not need.
  OdDbDependentFileName m_fontDependency{u"Acad:Text"};
  OdDbDependentFileName m_bigFontDependency{u"Acad:Text"};
  bool m_fontDependencyPending = false;
  double m_lastHeightUsed = 0.2;
  OdUInt32 m_changeCount = 0;
};
OD_DB_DECLARE_LEAST_IMPL(OdDbFontTableRecordImpl, OdDbSymbolTableRecordImpl)

// One orthographic origin of a UCS record.
struct OdUcsOrthographicOrigin {
  OdInt16 m_viewType = 0;
  OdGePoint3d m_origin;
};

// The UCS part holds origin, axes, type (filed as 16 bits), elevation and base UCS; the named UCS
// of OdUCSInfo is not used by records.
class OdDbUCSTableRecordImpl : public OdDbSymbolTableRecordImpl, public OdUCSInfo {
public:
  // Filed in DWG only.
  OdDbObjectId m_secondUcsId;
  OdArray<OdUcsOrthographicOrigin> m_orthographicOrigins;
};

// An application name never becomes xref-dependent and keeps its name when cloned.
class OdDbRegAppTableRecordImpl : public OdDbSymbolTableRecordImpl {
public:
  void setXrefBlockId(OdDbSymbolTableRecord* record, const OdDbObjectId& xrefBlockId) override;
  bool renameForBind(OdInt32 cloneContext, OdInt32 duplicateRecordPolicy, const OdString& baseName,
                     OdInt32 number, const OdString& prefix) override;

  // The byte DWG files carry after the record base; kept, not interpreted.
  OdUInt8 m_dwgByte = 0;
};

// Viewport-entity-header records take any name.
class OdDbVXTableRecordImpl : public OdDbSymbolTableRecordImpl {
public:
  enum VXFlags : OdUInt8 { kViewportOn = 0x01 };

  void validateName(const OdString& name) const override;
  void auditName(OdDbSymbolTableRecord* record, OdAuditInfo* auditInfo) override;
};

// A linetype record keeps its pattern as the pattern record the vectoriser reads.
class OdDbLinetypeTableRecordImpl : public OdDbSymbolTableRecordImpl, public OdGiLinetype {
public:
  // Saving to AC1014 and older drops the "ACAD_EXEMPT_FROM_CAD_STANDARDS" data in DXF.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The base step; then dependent shape files of the dashes follow the linetype's xref block.
  void setXrefBlockIdFromName(OdDbSymbolTable* blockTable) override;
  // "Continuous", "ByLayer" and "ByBlock" keep their names (any letter case): OdError 5.
  void setName(const OdString& name) override;

  OdString m_comments;
  OdUInt16 m_alignment = 'A';
};

// A dimension style keeps the dimension-variable block and counts the changes of its variables;
// dimensions following the style rebuild only while `m_dimVarsChanged` is set.
class OdDbDimStyleTableRecordImpl : public OdDbSymbolTableRecordImpl {
public:
  static OdDbDimStyleTableRecordImpl* getImpl(const OdDbDimStyleTableRecord* record) {
    return static_cast<OdDbDimStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
  }

  // Resetting the modified state (false) also clears `m_dimVarsChanged`.
  void setModified(bool modified) override;
  // The record base's step, then the style's own through the installed conversion (nothing
  // while none is installed).
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // One more change of the variables.
  void countChange() {
    ++m_changeCount;
    m_dimVarsChanged = 1;
  }
  OdUInt32 changeCount() const { return m_changeCount; }
  bool dimVarsChanged() const { return m_dimVarsChanged != 0; }

  // The arrowhead block of the handle in the record's database (no stub is made: null when the
  // handle is unknown). No write gate, no change counted.
  void setDimblkFromHandle(OdUInt64 handle);
  void setDimldrblkFromHandle(OdUInt64 handle);
  void setDimblk1FromHandle(OdUInt64 handle);
  void setDimblk2FromHandle(OdUInt64 handle);

  // The linetypes of the dimension line and the extension lines, without the read gate.
  OdDbObjectId dimltype() const { return m_dimInfo.m_DIMLTYPE; }
  OdDbObjectId dimltex1() const { return m_dimInfo.m_DIMLTEX1; }
  OdDbObjectId dimltex2() const { return m_dimInfo.m_DIMLTEX2; }

  // The block's variables and the record's own check: DIMLFAC 0 is an error (1.0 when fixed).
  void auditRecord(OdDbDimStyleTableRecord* record, OdAuditInfo* auditInfo);

  OdDimensionInfo m_dimInfo;
  OdUInt32 m_changeCount = 0;
  OdUInt8 m_dimVarsChanged = 0;
};

// The release conversion of dimension styles, which needs the dimension library: that library
// installs it while the database module runs; null removes it.
struct OdDbDimStyleConversion {
  void (*decomposeForSave)(OdDbObject* style, OdDb::SaveType format, OdDb::DwgVersion version);
  void (*composeForLoad)(OdDbObject* style, OdDb::SaveType format, OdDb::DwgVersion version);
};
void oddbSetDimStyleConversion(const OdDbDimStyleConversion* conversion);

// The add step of a cloned record (see OdDbSymbolTableRecord::appendToOwner): true when the
// record joined the table; false when the mode settled a duplicate name otherwise.
bool oddbAppendCloneToTable(OdDbSymbolTableRecord* record, OdDbSymbolTable* table,
                            OdDbIdPair& idPair, OdDbIdMapping& idMap);
// The xref step of appendToOwner, by the mapping's deep-clone context (3 bind, 4 resolve, 9
// insert).
void oddbAppendXrefBoundRecord(OdDbSymbolTableRecord* record, OdDbSymbolTable* table,
                               OdDbIdPair& idPair, OdDbIdMapping& idMap);

// The block record has a header of its own.
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h" // IWYU pragma: export

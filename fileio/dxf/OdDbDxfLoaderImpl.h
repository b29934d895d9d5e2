#pragma once
// The DXF loader: it walks the sections of a DXF file into a database (the HEADER through its
// pre-scan and reader, then CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS and THUMBNAILIMAGE), reads
// every record through one record reader that decides handle, id and class, and finishes with
// the completion passes, the deferred resolvers and the binding of externally dependent records.
// It is the class "OdDbDxfLoader" that the file dispatch creates; objects reach it through its
// base OdDbDxfLoader.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "fileio/dxf/OdDbCommonDxfFilerImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector3d.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OdDbBlockTableRecord;
class OdDbObject;
class OdError;
class OdDbStub;

class OdDbDxfLoaderImpl : public OdDbDxfLoader {
public:
  // One entry of the DXF class dictionary: a record name and the class that builds its objects.
  struct DXFClassItem {
    OdString name;
    OdSmartPtr<OdRxClass> objectClass;
  };

  // The header's names and view values kept from the HEADER reader to the resolution pass.
  struct HeaderWorkArea {
    OdString clayer, celtype, cmlstyle, dimblk, dimblk1, dimblk2, dimldrblk, dimstyle, dimtxsty,
        textstyle, ucsname, ucsbase, pucsname, pucsbase, ucsorthoref, pucsorthoref, dimltype,
        dimltex1, dimltex2;
    OdGePoint2d viewCenter;
    double viewHeight = 0.0;
    // Old files without $VIEWDIR look along the z axis.
    OdGeVector3d viewDirection = OdGeVector3d(0.0, 0.0, 1.0);
    OdInt16 snapMode = 0;
    OdGePoint2d snapUnit;
    OdGePoint2d snapBase;
    double snapAngle = 0.0;
    OdInt16 snapStyle = 0;
    OdInt16 snapIsoPair = 0;
    OdInt16 gridMode = 0;
    OdGePoint2d gridUnit;
    OdInt16 fastZoom = 0;
    // Whether the header gave any of the view values.
    bool hasView = false;
  };

  // Fills the class dictionary: every registered class under its DXF name, then the record
  // names whose classes are chosen here: "DIMENSION", "INSERT", "VERTEX" and "POLYLINE" go to
  // their wrappers (OdDbDxfBase.h), "3DLINE" to the line.
  OdDbDxfLoaderImpl();
  ~OdDbDxfLoaderImpl() override;
  OdDbDxfLoaderImpl(const OdDbDxfLoaderImpl&) = delete;
  OdDbDxfLoaderImpl& operator=(const OdDbDxfLoaderImpl&) = delete;

  // A new loader without a filer (the pseudo-constructor of "OdDbDxfLoader").
  static OdRxObjectPtr pseudoConstructor();

  // The filer everything is read through; this loader becomes its controller. Without one the
  // loader makes the filer its stream needs at first use: the binary filer (by its class name,
  // OdError 254 while it is not registered) with the file's group-code width for a stream
  // starting with the binary sentinel, else the ASCII filer.
  void setFiler(OdDbCommonDxfFilerImpl* filer);
  OdDbCommonDxfFilerImpl* filer();

  // OdDbFilerController: a load reads the whole file at once.
  void startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter = nullptr) override;
  // The preview image of the file (a bitmap, or PNG data) without loading it.
  void loadPreviewImage(OdDbPreviewData* preview) override;
  bool supportsPartialLoading() const override;
  OdDbObjectId dxfLoaderObjectId() const override { return m_currentId; }
  OdSmartPtr<OdDbObject> loadObject() override;
  void loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) override;
  OdRxClass* classByDxfName(const OdString& dxfName) const override;

  // Reads the whole file into the controller's database. Errors leave as OdError, after the
  // host heard which line (829 in the header, 830 elsewhere).
  void loadDatabase();
  // Appends the file's preview bytes when it has them (a file of more than 1023 bytes whose
  // first section is a HEADER of release above 21 and whose last section is THUMBNAILIMAGE).
  void readThumbnail(OdBinaryData& bytes);

  // The record at the offset (0: the current position): the object it read, or null when the
  // record was skipped. OdError 67 when no group 0 starts there.
  OdSmartPtr<OdDbObject> loadObject(OdUInt64 offset);
  // The same for a record whose name was just read (`name` as the file gives it; the record starts
  // at `recordStart`).
  OdSmartPtr<OdDbObject> loadNamedRecord(const OdString& name, OdUInt64 recordStart);
  // The handle of the record whose name was just read, else the database's next handle.
  // `recordName` tells an old file's DIMSTYLE record, whose group 5 names its arrow block.
  OdDbHandle readHandle(const OdString& recordName = OdString());
  // A new object of the class the class dictionary holds for the record name (any letter
  // case); null when the name is not there.
  OdSmartPtr<OdDbObject> createObjectByDxfName(const OdString& name) const;
  // A new object of the class findClass gave for a record name; null for none.
  OdSmartPtr<OdDbObject> createRecordObject(OdRxClass* objectClass) const;
  // The class held for a record name (any letter case), or null.
  OdRxClass* findClass(const OdString& name) const;
  // Adds the name, or gives it another class.
  void setClassForDxfName(const OdString& name, OdRxClass* objectClass);
  // The kind of the last DIMENSION record read (0 before any): the likely kind of the next.
  OdInt16 lastDimensionKind() const { return m_lastDimensionKind; }
  void setLastDimensionKind(OdInt16 kind) { m_lastDimensionKind = kind; }

  // Learns release, handle seed and the HEADER's position (and line) from a HEADER that comes
  // first; changes an out value only when the file gives it.
  void prescanHeader(OdInt32& version, OdDbHandle& handseed, OdUInt64& headerPosition,
                     OdUInt64& headerLine);
  // Where the first subclass marker (group 100) from the current position on stands ("line N",
  // "byte offset N"); empty for none.
  OdString firstSubclassMarkerPlace();
  // Reads and applies the variables of the HEADER section (the filer just after its name).
  void readHeaderSection();
  // Turns the names kept from the header into ids and builds a missing "*Active" viewport.
  void resolveHeaderReferences();
  // The "*Active" viewport of the header's view values when the viewport table has none.
  void addActiveViewport();
  // Where reading stands: "line N" in text files, "byte offset N" in binary ones.
  OdString positionText();
  // The error with the place where reading stopped after its text (code unchanged).
  OdError positionedError(const OdError& error);

  // The name of the next section, or false at "EOF" (or at the end of the stream after the
  // sections, reported). A record outside a section is reported with its line; when a section's
  // name (group 2) follows it, that section is read. A "SECTION" without its name is reported
  // and known by its first record (sectionOfRecord), or else its groups are passed over.
  bool findNextSection(OdString& name);
  // The section the next record opens (it stays unread): HEADER for a variable, CLASSES, TABLES
  // or BLOCKS for their records, ENTITIES for an entity, OBJECTS for another object; empty when
  // the record tells none.
  OdString sectionOfRecord();
  // Whether the next group (it stays unread) is a header variable's name (group 9).
  bool nextIsVariable();
  void loadSections();
  void loadSectionsR12();
  // Reads a section the loader knows (or the preview of a preview-only read); false for any
  // other, which is passed over.
  bool readSection(const OdString& name);
  // Advances the meter to the filer's position.
  void updateProgress();

  // Each reads up to its ENDSEC, or up to a record "SECTION" or "EOF" that stays unread when the
  // section lacks its ENDSEC (reported). Damage costs the record it is in: it is reported with
  // its line, and reading goes on at the next record.
  void readClassesSection();
  void readTablesSection();
  void readBlocksSection();
  void readEntitiesSection();
  void readObjectsSection();
  void readThumbnailSection(OdBinaryData& bytes);
  // ACDSDATA: groups 70 and 71 (reported when missing), then schemas and records, each handed
  // to the database once read.
  void readAcDsDataSection();
  // The ACDSSCHEMA or ACDSRECORD record at the offset (0: the current position), read with the
  // database set; another record name is OdError 67. Errors of its reading go on, unless the
  // load has audit information (then the object comes back as far as it was read).
  OdRxObjectPtr loadAcDsObject(OdUInt64 offset);

  // A finding of damage: with audit information one error found and fixed (`where`, `what`,
  // "Invalid", the action: "Skip" when empty), else a warning "where: what - action".
  void reportDamage(const OdString& where, const OdString& what,
                    const OdString& action = OdString());
  // Reports what was met (`what`, with where reading stands) and goes on at the next group after
  // `stepStart` that opens a record; OdError 46 when the stream ends first.
  void passOverGroups(const OdString& where, const OdString& what, OdUInt64 stepStart);
  // Where reading can start again at the next group.
  OdUInt64 readingPosition();
  // What an error met while reading says, with its place: the code line that was no code, or the
  // error's text and where reading stood.
  OdString damageText(const OdError& error);
  // "line N" of a text file, "byte offset N" of a binary one: where a record starts.
  OdString placeText(OdUInt64 position, OdUInt64 line);
  // "name (line N)": a record and where it starts.
  OdString recordPlace(const OdString& name, OdUInt64 position, OdUInt64 line);
  // Damage in what the step from `stepStart` read costs that step: it is reported (`where`,
  // with the error and the line) and reading goes on at the next group after `stepStart` that
  // opens a record. The end of the stream and a lack of memory go on as errors.
  void passOverDamage(const OdString& where, const OdError& error, OdUInt64 stepStart);

  const HeaderWorkArea& headerWorkArea() const { return m_header; }
  HeaderWorkArea& headerWorkArea() { return m_header; }

private:
  // The next record of the section `section` (its group 0 read, its name in capitals in
  // `record`, its start in `recordStart`): false at the section's end, ENDSEC read or a record
  // "SECTION" or "EOF" left unread (a section without ENDSEC, reported). Groups where a record
  // must start (stray codes of ENTITIES aside), groups 0 that name no record and, when `only` is
  // given, records of another name are damage: reported and passed over. With `name` the name as
  // the file gives it too.
  bool nextRecordOf(const OdChar* section, OdString& record, OdUInt64& recordStart,
                    bool passStrayCodes = false, const OdChar* only = nullptr,
                    OdString* name = nullptr);
  // The line of the code line of the record whose name was just read (text files).
  OdUInt64 nameCodeLine();
  // An object a damaged record made, taken from its id (objects the database held before stay).
  void dropRecordObject(const OdSmartPtr<OdDbObject>& object);
  // One CLASS record, its name read (its name code on `line`, the record at `start`);
  // `otherName` is the name of a record read in the place of one (empty for a CLASS).
  void readClassRecord(OdUInt64 start, OdUInt64 line, const OdString& otherName);
  // A CLASS record damage cost, or one without a class name: its number stays taken by none.
  void leaveClassNumberEmpty();
  // One TABLE record and the records it holds (its name read; it starts at `start`, on `line`).
  void readTable(OdUInt64 start, OdUInt64 line);
  // Records passed over up to and including the next ENDTAB (a TABLE or the section's end stays).
  void skipToEndOfTable();
  // One BLOCK record, its entities and its ENDBLK; false when the section ended before ENDBLK.
  bool readBlock(OdUInt64 start, OdUInt64 line);
  void readBlockEnd(OdDbBlockTableRecord* block, OdUInt64 start, OdUInt64 line);
  // The records of a block that has no record to hold them, up to its ENDBLK; false when the
  // section ended first.
  bool skipBlockRecords();
  // A block table for a file that brought none before its blocks or entities.
  void addBlockTable();
  // The symbol tables and the named-objects dictionary a file did not bring, made empty so that
  // the completion of the default objects finds them.
  void addMissingTables();
  // The records old files need not bring, added once by the loop of old files before blocks
  // and entities are read: layer "0", text style "Standard" (font "txt"), application "ACAD",
  // linetype "Continuous" (the drawing's from then on) and the current dimension style
  // ("Standard", else the table's first, else a new "Standard"). Records the file has stay.
  void addDefaultRecords();
  // Groups up to the next group 0 are passed over (that group stays unread). A code line that is
  // no code is passed over with its value line and a warning naming the record and the line.
  void skipToNextRecord();
  // The finding of a record whose groups outside its subclass markers were not read.
  void reportRecordWithoutMarkers(const OdDbObject* object, const OdDbObjectId& id);
  // The failed record's report (its handle, the line it starts on and the line of a code line
  // that was no code), the id freed, the record passed over: reading goes on at the next record
  // after the record's start.
  void dropFailedRecord(const OdString& recordName, const OdDbObjectId& id,
                        OdSmartPtr<OdDbObject>& object, OdUInt64 recordStart, OdUInt64 line,
                        const OdString& detail = OdString());
  // Whether the record just read ends at damage: a group 0 that names no record (a line lost or
  // added in the record put a value where a code stood), said in `what`, or a code line that is
  // no code.
  bool recordCutShort(OdString& what);
  // The record whose name was just read (it starts at `recordStart`, on line `recordLine`).
  OdSmartPtr<OdDbObject> loadRecord(const OdString& name, OdUInt64 recordStart,
                                    OdUInt64 recordLine);
  // The object read, or its proxy when it asks for one; eOk or the reader's answer. With
  // `insertRecord` the object is the block reference of an INSERT record, read as the INSERT
  // wrapper reads it (OdDbDxfInsert::readReference).
  OdResult readRecordObject(OdSmartPtr<OdDbObject>& object, const OdDbObjectId& id,
                            bool insertRecord = false);
  // A handle of this file that an object read from the file holds already: the next handle
  // instead, with a report.
  OdDbHandle replaceDuplicateHandle(const OdString& recordName, const OdDbObjectId& id);
  // A record no class reads, kept for the report after the sections.
  void noteUnknownRecord(const OdString& name, OdUInt64 recordStart, OdUInt64 recordLine);
  // One finding per record name no class reads: how many such records were passed over and
  // where the first starts; and one per CLASS record that took the name of a registered class
  // away: the records of the name it made proxies.
  void reportUnknownRecords();
  // A record of a name a CLASS record took away from a registered class, counted for the report.
  void noteDisplacedRecord(const OdString& name, const OdDbObjectId& id);
  void warn(const OdString& text) const;
  void bindDependentRecords(const OdDbObjectId& blockTableId);
  // The objects of the database before the sections are read.
  void notePreexistingObjects();

  OdSmartPtr<OdDbCommonDxfFilerImpl> m_pFiler;
  OdDbObjectId m_currentId;
  OdInt32 m_stepsDone = 0;
  OdUInt64 m_bytesPerStep = 1;
  // Record names compared upper-cased, found without an upper-cased copy.
  struct UpperCaseHash {
    std::size_t operator()(const OdString& name) const;
  };
  struct UpperCaseEqual {
    bool operator()(const OdString& first, const OdString& second) const;
  };
  // Each record name names its item in insertion order.
  std::vector<DXFClassItem> m_classItems;
  std::unordered_map<OdString, std::size_t, UpperCaseHash, UpperCaseEqual> m_classIndex;
  // Names findClass looked up lately with their answers, a slot for each name by its length and
  // its first and last code units (a file's records take turns among a few names); cleared when
  // a name gets another class.
  struct FoundClass {
    OdString name;
    OdRxClass* objectClass = nullptr;
    bool valid = false;
  };
  static constexpr std::size_t kFoundClasses = 16;
  mutable FoundClass m_foundClasses[kFoundClasses];
  // The data-storage records: "ACDSRECORD" and "ACDSSCHEMA".
  std::vector<DXFClassItem> m_dataStorageItems;
  HeaderWorkArea m_header;
  // Stubs that held objects before the sections were read: a record may read into those.
  std::unordered_set<const OdDbStub*> m_preexisting;
  bool m_sectionsStarted = false;
  OdInt16 m_lastDimensionKind = 0;
  // Whether a record became a proxy: only then do the proxies' references need a walk of the
  // drawing after the read.
  bool m_proxyRead = false;
  // Whether a damaged CLASS record left its number without a class: the list is closed up once
  // the records that name classes by number are read.
  bool m_classNumberLeftEmpty = false;
  // The search for the next section passes over a section no reader took: its records are no
  // damage.
  bool m_passingOverSection = false;
  // Whether a section was found: a stream that ends after one lacks only its EOF record.
  bool m_sectionFound = false;
  // Records no class reads, by upper-cased name in the order first met.
  struct UnknownRecordName {
    OdString name;
    OdUInt64 count = 0;
    OdUInt64 position = 0;
    OdUInt64 line = 0;
  };
  std::vector<UnknownRecordName> m_unknownRecords;
  std::map<OdString, std::size_t> m_unknownRecordIndex;
  // CLASS records whose class is not registered while a registered class reads their record
  // name (a damaged class name): the records they make are proxies.
  struct DisplacedClass {
    OdString dxfName;
    OdString className;
    OdString registeredName;
    OdUInt64 position = 0;
    OdUInt64 line = 0;
    OdUInt64 count = 0;
    OdString handles;
  };
  std::vector<DisplacedClass> m_displacedClasses;
  // The file's $HANDSEED: old files give their records' handles only with one.
  OdDbHandle m_fileHandseed;
  // The file's $ACADVER as written, and where reading stood after it.
  OdString m_versionName;
  OdUInt64 m_versionPosition = 0;
  OdUInt64 m_versionLine = 0;
  // Where a first section whose head is damaged (its SECTION word or name) stands; empty for none.
  OdString m_damagedHeaderPlace;
};
using OdDbDxfLoaderImplPtr = OdSmartPtr<OdDbDxfLoaderImpl>;

// The text upper-cased as OdString::convertToUpper does it; the text itself, shared, when that
// changes nothing.
OdString oddbDxfUpperCase(const OdString& text);

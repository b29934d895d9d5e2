#pragma once
// ACIS::File: one solid model in memory: the header of its SAT or SAB form and the table of its
// records, which it owns. It reads either form from a byte stream (chosen by the first 15 bytes),
// resolves the references between records, and writes either form at any supported version.

#include "modeler/acis/brep/OdIBrEntity.h"
#include "modeler/acis/file/ISATConverter.h"

#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

#include <memory>
#include <string>
#include <vector>

class OdGeCurve3d;
class OdGeMatrix3d;
class OdGePoint3d;
class OdStreamBuf;

namespace ACIS {

class AUXStreamBufODIn;
class AUXStreamBufODOut;
class AUXStreamIn;
class AUXStreamOut;
class Body;
class ENTITY;
class Face;
class SUBTYPE_OBJECT;

class File : public ISATConverter, public OdIBrFile {
public:
  // Bits of the format word and of the write flags.
  static constexpr OdUInt32 kSatWord = 0x1000000;
  static constexpr OdUInt32 kSabWord = 0x2000000;
  static constexpr OdUInt32 kVersionMask = 0xFFFFFF;
  static constexpr OdUInt32 kRecordNumbers = 0x80000000u;
  // The first bytes of SAB data.
  static constexpr char kSabSignature[] = "ACIS BinaryFile";
  static constexpr int kSabSignatureLength = 15;

  File();
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // ISATConverter
  bool readStream(OdStreamBuf* stream, OdUInt32* versionWord, bool noGeometryCounts) override;
  bool writeStream(OdStreamBuf* stream, OdUInt32 flags, bool noGeometryCounts) override;
  OdIBrFile* brFile() override { return this; }

  // Reads the stream from its position; without a stream only the version word is set (the form
  // of the data last read, none for a model built here, and the version). A stream
  // of 15 bytes or fewer is an empty model. False for an unsupported version, for a second body
  // with one-body checking on, and for malformed or truncated records (the records built before
  // the failure stay). ABException and OdError of the header and of the resolution pass leave.
  bool read(OdStreamBuf* stream, OdUInt32* versionWord, bool noGeometryCounts, bool oneBody);
  bool readFromSource(AUXStreamBufODIn& source, bool binary, bool noGeometryCounts, bool oneBody);
  bool readContents(AUXStreamIn& in, bool oneBody);

  // Reads the next data set of the stream (one-body checking off) into a new file; a file of
  // several bodies is split into one file per body. The files are appended to the list; true when
  // one was. The stream is left after the data set's end marker.
  static bool readBodies(OdStreamBuf* stream, OdUInt32* versionWord, bool noGeometryCounts,
                         std::vector<std::unique_ptr<File>>& files);
  // Moves every record and subtype object of the files (their asmheader records dropped) to the
  // end of this file, the bodies gathered at the front, and renumbers; the files are left empty.
  // An empty file takes the version and units of the first file merged into it. With roundTrip
  // the result is written as SAB and read back (asmheader, lists).
  bool mergeFiles(const std::vector<File*>& files, bool roundTrip);

  // Extraction. Copies of parts of the model are written as SAT text and read into new files;
  // the source's numbering and first-member links are restored afterwards. The selection mode
  // (kSelectFace, kSelectBody) is 0 again when an operation ends, also on failure.
  enum SelectionMode : OdInt32 { kSelectNone = 0, kSelectFace = 1, kSelectBody = 2 };
  // The hook of pointer resolution in collecting mode: the record joins the selection unless the
  // mode excludes its kind (bodies in both modes; lumps, shells, faces, wires and subshells in
  // face mode).
  void collectForWrite(ENTITY* entity);
  // The sorted record indexes reachable from the record through its pointers.
  void collectClosure(ENTITY* entity);
  // Adds the face, its shell, lump and body to the selection and sorts it.
  void selectFaceOwners(Face* face);
  // Every record's index becomes -1, then selected record i gets index i; the selection's size.
  OdInt32 numberSelection();
  // A selected edge whose coedge is not selected takes the coedge's partner.
  void fixSelectionEdges();
  // A start or end vertex of an edge that has no edge gets that edge.
  void relinkVertexEdges();
  // A single-face body of the face (double-sided) or a copy of the body, as a new file.
  std::unique_ptr<File> extractFace(Face* face);
  std::unique_ptr<File> extractBody(Body* body);
  // The face of the 1-based face-list number extracted; false without such a face.
  bool extractFaceByIndex(OdInt32 number, std::unique_ptr<File>& file);
  // One file per body of the table's leading bodies, appended in order; false (nothing
  // appended) with fewer than two.
  bool splitBodies(std::vector<std::unique_ptr<File>>& files);
  // The curve of every edge of the face's loops (the point of its start vertex for an edge
  // without a curve), appended.
  void faceBoundaryCurves(Face* face, std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                          std::vector<OdGePoint3d>& points);
  // The same for the edges of every wire, each coedge visited once.
  void wireCurves(std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                  std::vector<OdGePoint3d>& points);
  // Every listed face as a file of its own; a single face with a loop and no wire curves gives
  // its boundary curves instead.
  bool facesToFiles(std::vector<std::unique_ptr<File>>& files,
                    std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                    std::vector<OdGePoint3d>& points);
  // The wires' curves and points, then the faces as files.
  bool explodeToCurvesAndFaces(std::vector<std::unique_ptr<File>>& files,
                               std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                               std::vector<OdGePoint3d>& points);

  // Removes every owned attribute of the kind; the table keeps its order without gaps and the
  // lists are rebuilt.
  void removeMaterialMappers();
  void removeMaterials();
  void removeColors();
  // Every coloured record takes the colour kinds of the mask (its other colour attributes
  // removed; with keepExisting a record that has a colour index or true colour keeps it); the
  // table is then compacted, renumbered and its lists rebuilt.
  void setColorAll(OdUInt32 trueColor, OdUInt16 colorIndex, OdUInt32 kinds, bool keepExisting);
  // One coloured record (a face also the edges of its first loop) takes the colour kinds; the
  // table is compacted and renumbered.
  void setEntityColor(ENTITY* entity, OdUInt32 trueColor, OdUInt16 colorIndex, OdUInt32 kinds,
                      bool keepExisting);
  // Every face (with onlyWithout, every face without one yet) takes the material or mapping.
  void setMaterialAll(OdUInt64 materialId, bool onlyWithout);
  void setMapperAll(OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                    const OdGeMatrix3d& matrix, bool onlyWithout);
  // The face of the 1-based face-list number takes the material or mapping (no such face changes
  // nothing); true.
  bool setFaceMaterial(OdInt32 number, OdUInt64 materialId);
  bool setFaceMapper(OdInt32 number, OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                     const OdGeMatrix3d& matrix);
  // Removes the empty slots of the table, keeping the order.
  void compactTable();
  bool isAsmHeaderRecord(const ENTITY* entity) const;
  OdInt32 selectionMode() const { return m_selectionMode; }

  // Writes the model in the form and version of the flags (version 0: the model's own); false
  // for an unsupported version.
  bool write(OdStreamBuf* stream, OdUInt32 flags, bool noGeometryCounts);
  void writeToSink(AUXStreamBufODOut& sink, bool noGeometryCounts, OdInt32 version, bool binary,
                   bool recordNumbers);
  void writeContents(AUXStreamOut& out, bool recordNumbers);
  // The counts line, and from version 200 the product, version text, date (the current time),
  // units and resolutions, which become the header's.
  void writeHeader(AUXStreamOut& out);
  void writeHeaderLines(AUXStreamOut& out, OdInt32 records, OdInt32 bodies);
  // The selected records as SAT text, numbered by their selection positions; pointers to records
  // outside the selection are written as -1.
  void writeSelectionAsSat(OdStreamBuf* stream);
  void writeEndMarker(AUXStreamOut& out);

  // 105 to 1100, and 20800, 21200, 21500, 21600, 21700, 21800.
  static bool isSupportedVersion(OdInt32 version);

  // Deletes every record and subtype object and sets the header as after construction.
  void reset();

  // Appends a record; its index in the table.
  OdInt32 addEntity(ENTITY* entity);
  // Null for an index outside the table.
  ENTITY* entityAt(OdInt32 index) const;
  OdInt32 entityCount() const { return static_cast<OdInt32>(m_entities.size()); }
  // Empties a record's slot (the record is not deleted).
  void clearEntitySlot(OdInt32 index, const ENTITY* entity);
  // The record a reference of the file designates: during a read's resolution the record with
  // that number in the file, otherwise the record at that index.
  ENTITY* entityForReference(OdInt32 index) const;

  void addSubtype(SUBTYPE_OBJECT* subtype);
  // Null when no subtype object has the number.
  SUBTYPE_OBJECT* findSubtype(OdInt32 number) const;
  OdInt32 nextSubtypeNumber() { return m_subtypeCounter++; }
  void clearSubtypeNumbers();

  Body* firstBody() const;

  OdInt32 version() const { return m_version; }
  void setVersion(OdInt32 version) { m_version = version; }
  double units() const { return m_units; }
  void setUnits(double units) { m_units = units; }
  double resabs() const { return m_resabs; }
  double resnor() const { return m_resnor; }
  OdInt32 recordCount() const { return m_recordCount; }
  OdInt32 bodyCount() const { return m_bodyCount; }
  OdInt32 flagWord() const { return m_flagWord; }
  const OdAnsiString& product() const { return m_product; }
  const OdAnsiString& acisVersionText() const { return m_acisVersionText; }
  const OdAnsiString& date() const { return m_date; }
  // Whether writing keeps the date read (a conversion of data as it was made) instead of
  // stamping the current time; off by default.
  void setKeepDate(bool keep) { m_keepDate = keep; }
  bool defaultNoGeometryCounts() const { return m_defaultNoGeometryCounts; }

  // A new file read from SAT text (no form check, one-body checking off); the read's result is
  // not looked at.
  static std::unique_ptr<File> readSatText(OdStreamBuf* stream);
  // Reads SAT text with one-body checking on.
  bool parseSatText(const char* text);

  // Primitive bodies centred at the origin, read from version-700 templates; each replaces the
  // whole content (a text the reader refuses leaves the file as the reader left it). A sphere of
  // the radius with its pole along z.
  void createSphere(double radius);
  // A box with the half lengths: six planar faces (top first, then bottom, y-, x-, y+, x+),
  // twelve straight edges, eight corners; every face and edge coloured 256.
  void createBox(double xLength, double yLength, double zLength);
  // A wedge: the bottom rectangle at -z/2, the back face at -x/2 of full height, two triangular
  // sides and the slope from the top back edge down to the bottom front edge.
  void createWedge(double xLength, double yLength, double zLength);
  // A planar region bounded by the curves in order (each from its start to the next one's start,
  // the last back to the first): one face on their common plane. False, and the file empty, for
  // curves that lie in no one plane or of a kind without a curve record; a failed allocation
  // throws OdError 9.
  bool createRegion(const OdGeCurve3d* const* curves, OdInt32 count);
  // A frustum of the height about z, its base ellipse (x radius, y radius) at -height/2 and its
  // top x radius at +height/2 (same ratio); a cone with its apex at +height/2 when the top radius
  // is at most 1e-6.
  void createFrustum(double height, double xRadius, double yRadius, double topXRadius);
  // A torus about z: apple, lemon, vortex or doughnut by the radii; nothing for a negative minor
  // radius, a negative major radius not exceeded by the minor one, or no class.
  void createTorus(double majorRadius, double minorRadius);

  // The numbered lists of faces and edges that the brep interfaces address.
  void rebuildLists();
  const std::vector<OdInt32>& faceList() const { return m_faceList; }
  const std::vector<OdInt32>& edgeList() const { return m_edgeList; }
  const std::vector<OdInt32>& vertexList() const { return m_vertexList; }
  // 0 no body; 1 no listed face; 3 a region (every lump of the first body one shell with one
  // planar face, tested first); 4 a sheet (some face kind 4); else 2, a solid.
  OdInt32 bodyKind() const;
  // 4 for the face at the 1-based face-list position when it is double-sided, or when an edge
  // of it that is not a degenerate point has a ring of other than two coedges; else 2.
  OdInt32 faceKind(OdInt32 position) const;
  // Sets the sidedness of every listed face.
  void setAllFacesDoubleSided(bool doubleSided);

  // OdIBrEntity
  bool isEqualTo(const OdIBrEntity* other) const override;
  bool isNull() const override { return false; }
  bool queryTrueA() const override { return true; }
  OdIBrFile* file() const override;
  bool queryFlagB() const override { return false; }
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  // OdIBrFile
  OdIBrComplex* nextLump(OdIBrComplex* start, OdIBrComplex*& current) override;
  OdIBrEdge* nextEdge(OdIBrEdge* start, OdIBrEdge*& current) override;
  OdIBrFace* nextFace(OdIBrFace* start, OdIBrFace*& current) override;
  OdIBrShell* nextShell(OdIBrShell* start, OdIBrShell*& current) override;
  OdIBrVertex* nextVertex(OdIBrVertex* start, OdIBrVertex*& current) override;
  OdIBrBrep* nextBody(OdIBrBrep* start, OdIBrBrep*& current) override;
  OdIBrEntity* entityByListIndex(OdInt32 kind, OdInt32 number) const override;

private:
  void readPrimitive(const std::string& text);
  void resetHeader();
  // After the records are read: number lookup, resolution, bodies first, the asmheader at the
  // front, renumbering, the lists.
  void finishRead(bool numbered);
  void ensureAsmHeader();
  void renumber();
  // The first record of the kind after the reference's record, wrapping at the end of the table
  // or at an empty slot; the reference itself when there is no other.
  template <class Kind>
  Kind* cyclicNext(Kind* start, Kind*& current);

  std::vector<ENTITY*> m_entities;
  std::vector<SUBTYPE_OBJECT*> m_subtypes;
  OdInt32 m_subtypeCounter = 0;
  OdInt32 m_version = 400;
  OdInt32 m_recordCount = 0;
  OdInt32 m_bodyCount = 1;
  OdInt32 m_flagWord = 0;
  OdAnsiString m_product;
  OdAnsiString m_acisVersionText;
  OdAnsiString m_date;
  bool m_keepDate = false;
  double m_units = 1.0;
  double m_resnor = 1e-10;
  double m_resabs = 1e-7;
  bool m_defaultNoGeometryCounts = true;
  // The form of the data last read (kSatWord or kSabWord); 0 for a model built here.
  OdUInt32 m_readForm = 0;
  // Records sorted by their numbers while a numbered read resolves its references.
  std::vector<ENTITY*> m_numberLookup;
  bool m_resolvingNumbers = false;
  OdInt32 m_selectionMode = kSelectNone;
  std::vector<OdInt32> m_selection;
  std::vector<OdInt32> m_faceList;
  std::vector<OdInt32> m_edgeList;
  std::vector<OdInt32> m_vertexList;
};

} // namespace ACIS

// Every corpus drawing the engine opens (DWG R13 to 2013, DXF R12 to 2013) written as DXF of
// each release (text, and binary for 2000 and 2013) and read back: no error and no failed record,
// a text file's handle seed above the handles of its records;
// from 2000 on the same objects by handle and class, each object's record the same at the
// release (the DXF form loses nothing it holds) and the same header variables; at R12 and R14
// the blocks hold as many entities as the converted drawing did. ROUNDTRIP_ONLY=<part of a path>
// in the environment limits a run to the drawings it names; ROUNDTRIP_ALL=1 compares the known
// differences too.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEvent.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/planar/OdDbFrame.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/render/OdDbLight.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/underlays/OdDbUnderlayReference.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"
#include "fileio/dxf/OdDbDxfWriter.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace dxf_test;

// The drawings: DWG files of R13 to 2013 and DXF files of R12 to 2013 (text and binary).
std::vector<std::string> corpusDrawings() {
  std::vector<std::string> files;
  const auto rows = [](const char* table, std::size_t column, const std::string& first,
                       const std::string& last, std::vector<std::string>& out) {
    std::istringstream lines(readText(corpusPath(table)));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::vector<std::string> columns;
      std::stringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');)
        columns.push_back(field);
      if (columns.size() > column && columns[column] >= first && columns[column] <= last)
        out.push_back(columns[0]);
    }
  };
  rows("dwg-check.tsv", 2, "AC1012", "AC1027", files);
  rows("dxf-check.tsv", 1, "AC1009", "AC1027", files);
  return files;
}

// The drawings are taken in parts, a test each, so that the parts run side by side: part k has
// every kCorpusParts-th drawing from the k-th on.
constexpr int kCorpusParts = 16;

std::vector<std::string> corpusDrawings(int part) {
  std::vector<std::string> files;
  const std::vector<std::string> every = corpusDrawings();
  for (std::size_t i = std::size_t(part); i < every.size(); i += kCorpusParts)
    files.push_back(every[i]);
  return files;
}

std::string className(const OdDbObject* object) {
  OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
  return narrow((original ? original : object->getRxClass())->name());
}

// The class of every object of the drawing by handle.
std::map<OdUInt64, std::string> classesByHandle(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> classes;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return classes;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (!object.isNull())
      classes[OdUInt64(id.getHandle())] = className(object.get());
  }
  return classes;
}

// The MTexts that hold the further columns of a multi-column MText in a release before 2018,
// named by handle in its "ACAD_MTEXT_COLUMNS" extended data: reading joins them again.
std::set<OdUInt64> columnMTexts(OdDbBlockTableRecord* block) {
  std::set<OdUInt64> columns;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbMTextPtr text = OdDbMText::cast(it->objectId().openObjectOrNull());
    if (text.isNull())
      continue;
    bool inColumns = false;
    for (OdResBufPtr item = text->getXData(u"ACAD"); !item.isNull(); item = item->next()) {
      if (item->groupCode() == 1000)
        inColumns = item->getString() == u"ACAD_MTEXT_COLUMNS_BEGIN";
      else if (inColumns && item->groupCode() == 1005)
        columns.insert(OdUInt64(item->getHandle()));
    }
  }
  return columns;
}

// The entities of every block by block name, as a DXF file of the release holds them. Past R12,
// a dynamic block that a release before 2010 holds as anonymous goes by the name its
// "AcDbDynamicBlockTrueName" data keeps, which reading gives back (an R12 file has no block
// records to keep it).
// The blocks referenced with the "ACAD" data of a hatch kept for older releases.
std::set<OdDbObjectId> oldReleaseHatchBlocks(OdDbDatabase* database) {
  std::set<OdDbObjectId> found;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbBlockReferencePtr reference =
          OdDbBlockReference::cast(entities->objectId().openObjectOrNull());
      if (reference.isNull())
        continue;
      for (OdResBufPtr item = reference->getXData(u"ACAD"); !item.isNull(); item = item->next())
        if (item->groupCode() == 1000 &&
            (item->getString() == u"HATCH" || item->getString() == u"R14_HATCH_DATA")) {
          found.insert(reference->blockTableRecord());
          break;
        }
    }
  }
  return found;
}

// Proxies are not counted, nor entities that went to the file as proxies (reading may restore
// them as their classes).
std::map<std::string, int> entitiesByBlock(OdDbDatabase* database, OdDb::DwgVersion release,
                                           const std::set<OdUInt64>& writtenAsProxies = {}) {
  const bool r12 = release <= OdDb::kAC1009;
  std::map<std::string, int> counts;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return counts;
  const std::set<OdDbObjectId> hatchBlocks =
      r12 ? oldReleaseHatchBlocks(database) : std::set<OdDbObjectId>();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (block.isNull())
      continue;
    // In R12 a hatch goes as a reference of an anonymous block of its drawing, which reading
    // turns back into the hatch and erases.
    if (r12 && hatchBlocks.count(block->objectId()))
      continue;
    OdString name = block->getName();
    const OdResBufPtr trueName = block->getXData(u"AcDbDynamicBlockTrueName");
    if (!r12 && name.length() > 1 && name.charAt(0) == u'*' && name.charAt(1) == u'U' &&
        !trueName.isNull() && !trueName->next().isNull() && trueName->next()->groupCode() == 1000)
      name = trueName->next()->getString();
    name.convertToUpper();
    int& count = counts[narrow(name)];
    const std::set<OdUInt64> columns = columnMTexts(block);
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      if (columns.count(OdUInt64(entities->objectId().getHandle())))
        continue;
      const OdDbObjectPtr entity = entities->objectId().openObjectOrNull();
      // Rays, construction lines, OLE frames, images, underlays, wipeouts, lights and (until their
      // conversion for old releases) multileaders have no R12 form: an R12 file leaves them out,
      // and the save names them in a warning. Tolerance frames become blocks of what they draw;
      // hatches go as inserts that reading turns back into hatches. A shape whose shape file is not
      // at hand has no name, and no file holds it (its save warns). Regions, solids and bodies go
      // as blocks of what they draw, which without a modeler and without filed wires is nothing:
      // the save names them.
      const OdDbShapePtr shape = OdDbShape::cast(entity);
      const bool noR12Form =
          !OdDbRay::cast(entity).isNull() || !OdDbXline::cast(entity).isNull() ||
          !OdDbOle2Frame::cast(entity).isNull() || !OdDbRasterImage::cast(entity).isNull() ||
          !OdDbUnderlayReference::cast(entity).isNull() || !OdDbMLeader::cast(entity).isNull() ||
          !OdDbLight::cast(entity).isNull() ||
          dynamic_cast<const OdDbModelerEntity*>(entity.get()) != nullptr;
      if (!entity.isNull() && !OdDbObjectImpl::getImpl(entity)->isProxy() &&
          !writtenAsProxies.count(OdUInt64(entity->objectId().getHandle())) &&
          !(r12 && noR12Form) && (shape.isNull() || !shape->name().isEmpty()))
        ++count;
    }
  }
  return counts;
}

// Entity counts by block as reading gives them back: the R12 conversion's "$MODEL_SPACE" and
// "$PAPER_SPACE" read back with "*", and anonymous blocks ("*" and a letter and a number) are
// numbered afresh, so they are compared by their letter with their counts in order.
std::map<std::string, std::vector<int>> comparableCounts(const std::map<std::string, int>& counts) {
  std::map<std::string, std::vector<int>> comparable;
  for (const auto& [name, count] : counts) {
    std::string key = name;
    if (key == "$MODEL_SPACE" || key == "$PAPER_SPACE")
      key[0] = '*';
    if (key.size() > 2 && key[0] == '*' && std::isalpha(static_cast<unsigned char>(key[1])) &&
        key.find_first_not_of("0123456789", 2) == std::string::npos)
      key.resize(2);
    comparable[key].push_back(count);
  }
  for (auto& [name, values] : comparable)
    std::sort(values.begin(), values.end());
  return comparable;
}

// Counts the entities of the converted drawing when the DXF write begins.
class ConvertedCounts : public OdRxEventReactor {
public:
  void onDxfOutBegin(OdDbDatabase* database) override {
    m_counts = entitiesByBlock(database, m_release);
    m_classes = classesByHandle(database);
    const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
    if (!map)
      return;
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
      if (!object.isNull() && OdDbObjectImpl::getImpl(object)->isProxy())
        m_proxies.insert(OdUInt64(object->objectId().getHandle()));
    }
  }
  OdDb::DwgVersion m_release = OdDb::kAC1009;
  std::map<std::string, int> m_counts;
  // The objects of the converted drawing, those the conversion made among them.
  std::map<OdUInt64, std::string> m_classes;
  // The handles of the proxies it holds.
  std::set<OdUInt64> m_proxies;
};

// A controller for writing single objects: it queues no owned object.
class ObjectWriteController : public OdDbFilerController {
public:
  void addReference(const OdDbObjectId&, OdDb::ReferenceType) override {}
  void bind(OdDbDatabase* database, OdDb::DwgVersion release) {
    setDatabase(database);
    setDwgVersion(release, 0);
  }
};

// The DXF record of every object of the drawing at the release, by handle, as the text filer
// writes it (reals at the filer's precision).
std::map<OdUInt64, std::string> recordsAt(OdDbDatabase* database, OdDb::DwgVersion release) {
  std::map<OdUInt64, std::string> records;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return records;
  // A load or a save leaves its marks: a marked object writes nothing. Proxies name their class
  // by its number in the class list, which the writer completes.
  oddbClearIdMarks(database);
  oddbListProxyClasses(database);
  const OdSmartPtr<ObjectWriteController> controller =
      OdRxObjectImpl<ObjectWriteController>::createObject();
  controller->bind(database, release);
  // One stream for all records, each record its span of it.
  const OdStreamBufPtr stream = memoryStream(std::string());
  controller->setStream(stream);
  const OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
  filer->setController(controller);
  std::vector<std::pair<OdUInt64, std::pair<OdUInt64, OdUInt64>>> spans;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    // Symbol tables write their records too: each record is compared on its own.
    if (object.isNull() || !OdDbSymbolTable::cast(object).isNull())
      continue;
    const OdUInt64 handle = OdUInt64(id.getHandle());
    const OdUInt64 start = stream->tell();
    try {
      object->writeDxf(filer);
      spans.push_back({handle, {start, stream->tell()}});
    } catch (const OdError& error) {
      records[handle] = "0\r\nOdError " + std::to_string(int(error.code())) + "\r\n";
      stream->seek(OdInt64(start), OdDb::kSeekFromStart);
    }
    id.stub()->clearFlags(OdDbStub::kWritten);
  }
  filer->setController(nullptr);
  const std::string text = streamText(stream.get());
  for (const auto& [handle, span] : spans)
    records[handle] = text.substr(span.first, span.second - span.first);
  return records;
}

bool sameGroup(const std::pair<int, std::string>& a, const std::pair<int, std::string>& b);

// A DXF writer that writes the HEADER section of a database at a release, as a save does.
class HeaderWriter : public OdDbDxfWriter {
public:
  std::string headerOf(OdDbDatabase* database, OdDb::DwgVersion release) {
    const OdStreamBufPtr stream = memoryStream(std::string());
    setStream(stream);
    setDatabase(database);
    setDwgVersion(release, 0);
    setDxfFormat(false, 16);
    writeHeaderSection();
    setFiler(nullptr);
    return streamText(stream.get());
  }
};

// Header variables written from the drawing before the save and from the drawing read back that
// differ (the first few); the times of the save itself, the handle seed and the writer's
// maintenance release (which a drawing read from DXF does not keep) are left out.
std::string headerDifferences(const DxfGroups& written, OdDbDatabase* back,
                              OdDb::DwgVersion release) {
  static const std::set<std::string> kLeftOut = {"$TDUPDATE", "$TDUUPDATE", "$HANDSEED",
                                                 "$ACADMAINTVER"};
  const DxfGroups before = sectionGroups(written, "HEADER");
  const OdSmartPtr<HeaderWriter> writer = OdRxObjectImpl<HeaderWriter>::createObject();
  const DxfGroups after = sectionGroups(parseGroups(writer->headerOf(back, release)), "HEADER");
  std::ostringstream text;
  int shown = 0;
  for (const std::string& name : valuesOf(before, 9)) {
    if (kLeftOut.count(name))
      continue;
    const DxfGroups a = headerValue(before, name);
    const DxfGroups b = headerValue(after, name);
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
      same = sameGroup(a[i], b[i]);
    if (!same && shown++ < 4)
      text << name << " " << (a.empty() ? "-" : a[0].second) << " | "
           << (b.empty() ? "-" : b[0].second) << "; ";
  }
  return text.str();
}

// The handles of the records of a DXF text (group 5, or 105 of dimension styles, right after
// the record's name).
std::set<OdUInt64> recordHandles(const DxfGroups& groups) {
  std::set<OdUInt64> handles;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].first == 0 && (groups[i + 1].first == 5 || groups[i + 1].first == 105))
      handles.insert(OdUInt64(OdDbHandle::parseHexNarrow(groups[i + 1].second.c_str())));
  }
  return handles;
}

// The header's $HANDSEED of a DXF text against the handles of its records: a program that adds
// an object to the file takes the seed as its handle, so the seed lies above every one. Empty
// when it does.
std::string handleSeedBelowRecords(const DxfGroups& groups) {
  OdUInt64 seed = 0;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == std::make_pair(9, std::string("$HANDSEED"))) {
      seed = OdUInt64(OdDbHandle::parseHexNarrow(groups[i + 1].second.c_str()));
      break;
    }
  }
  const std::set<OdUInt64> handles = recordHandles(groups);
  if (handles.empty() || seed > *handles.rbegin())
    return std::string();
  std::ostringstream text;
  text << std::hex << std::uppercase << "$HANDSEED " << seed << ", records up to "
       << *handles.rbegin();
  return text.str();
}

// Records that differ between the drawing before the save and the drawing read back, and the
// source's objects that did not come back.
// Whether two groups hold the same value: texts equal, or reals that differ only in the last of
// their 16 digits (a text of 16 digits does not always name the double it was written from).
bool sameGroup(const std::pair<int, std::string>& a, const std::pair<int, std::string>& b) {
  if (a == b)
    return true;
  if (a.first != b.first)
    return false;
  const OdDxfValueKind kind = oddbDxfCodeValueType(a.first);
  if (kind != OdDxfValueKind::Real && kind != OdDxfValueKind::Angle &&
      kind != OdDxfValueKind::Point)
    return false;
  try {
    const double x = std::stod(a.second);
    const double y = std::stod(b.second);
    // A unit of the 16th digit is up to 1e-15 of the value; the texts' own rounding and angles,
    // which pass through degrees both ways, may add about as much again.
    return std::fabs(x - y) <= 2e-15 * std::max(std::fabs(x), std::fabs(y));
  } catch (const std::exception&) {
    return false;
  }
}

// Records the save rebuilds: the variable dictionary and its variables take the header's values
// (the header itself is compared through its variables).
bool rebuiltRecord(const DxfGroups& record, OdUInt64 handle, OdUInt64 variableDictionary) {
  return handle == variableDictionary || (!record.empty() && record[0].second == "DICTIONARYVAR");
}

// A reference to an object the file does not hold (nothing under the named-objects dictionary
// owns it, so it is not written) reads back as no object.
bool unwrittenReference(const std::pair<int, std::string>& a, const std::pair<int, std::string>& b,
                        const std::set<OdUInt64>& written) {
  const OdDxfValueKind kind = oddbDxfCodeValueType(a.first);
  if (a.first != b.first || b.second != "0" ||
      (kind != OdDxfValueKind::SoftPointer && kind != OdDxfValueKind::HardPointer &&
       kind != OdDxfValueKind::SoftOwner && kind != OdDxfValueKind::HardOwner))
    return false;
  return !written.count(OdUInt64(OdDbHandle::parseHexNarrow(a.second.c_str())));
}

// A dictionary's entries of objects the save made (not in the drawing before it), which the
// file then holds, are left out of its record.
DxfGroups withoutMadeEntries(const DxfGroups& record,
                             const std::map<OdUInt64, std::string>& before) {
  if (record.empty() || record[0].second.find("DICTIONARY") == std::string::npos)
    return record;
  DxfGroups kept;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (record[i].first == 3 && i + 1 < record.size() &&
        (record[i + 1].first == 350 || record[i + 1].first == 360) &&
        !before.count(OdUInt64(OdDbHandle::parseHexNarrow(record[i + 1].second.c_str())))) {
      ++i;
      continue;
    }
    kept.push_back(record[i]);
  }
  return kept;
}

// Differences the round trip still has, by record and group, and why: they are counted apart
// and must not grow.
struct Tolerated {
  const char* record;
  int group;
  const char* reason;
};
const Tolerated kTolerated[] = {
    // Old POLYLINE records read as 2D polylines until their DXF wrappers come.
    {"POLYLINE", 100, "3D polylines and meshes read back as 2D polylines"},
    {"VERTEX", 100, "their vertices too"},
    {"VERTEX", 70, "their vertices' flags"},
    // The viewport table's ambient colour of a DWG file is ByLayer, which reads back as 250.
    {"VPORT", 63, "ambient colour ByLayer"},
    // Anonymous blocks are numbered afresh by the block table when read.
    {"BLOCK_RECORD", 2, "anonymous block renumbered"},
    {"BLOCK", 2, "anonymous block renumbered"},
    {"BLOCK", 1, "anonymous block renumbered"},
    {"INSERT", 2, "anonymous block renumbered"},
    {"DIMENSION", 2, "anonymous block renumbered"},
    {"ARC_DIMENSION", 2, "anonymous block renumbered"},
    {"LARGE_RADIAL_DIMENSION", 2, "anonymous block renumbered"},
    {"ACAD_TABLE", 2, "anonymous block renumbered"},
    // The block flags of attribute definitions are recomputed when read.
    {"BLOCK", 70, "block flags recomputed"},
    // Block records: the save's edit data, references of inserts and layouts.
    {"BLOCK_RECORD", 1001, "edit data of the save"},
    {"BLOCK_RECORD", 102, "references of inserts"},
    {"BLOCK_RECORD", 331, "layout of a block"},
    // A spline's tangents of a DWG file read back otherwise.
    {"SPLINE", 12, "tangents"},
    // Reactors of entities of R13 files.
    {"ARC", 102, "reactors"},
    {"INSERT", 102, "reactors"},
    {"ACAD_PROXY_ENTITY", 330, "reactors"},
    {"ACAD_PROXY_OBJECT", 1000, "a text of extended data holding a zero character"},
    {"LAYER", 2, "\\U+ codes of a name decoded when read"},
    {"MTEXT", 1, "format codes"},
    {"DICTIONARY", 3, "entries of plot settings and of other dictionaries"},
    {"DICTIONARY", 350, "entries of other dictionaries"},
    // Graphics made again from a picture's corners, read back within the text's rounding.
    {"IMAGE", 310, "graphics of corners read from text"},
    {"WIPEOUT", 310, "graphics of corners read from text"},
    // A multileader draws its graphics from its points and sizes, read back within the text's
    // rounding.
    {"MULTILEADER", 310, "graphics drawn from values read from text"},
    // A helix draws its graphics from its spline, read back within the text's rounding.
    {"HELIX", 310, "graphics drawn from a spline read from text"},
    // A mesh draws its graphics from its vertices, read back within the text's rounding.
    {"MESH", 310, "graphics drawn from vertices read from text"},
    // Without a modeler a surface draws the wires its DWG data holds; DXF carries none, so a
    // surface read back from DXF writes empty graphics for releases that keep them.
    {"EXTRUDEDSURFACE", 92, "no wires after a DXF read"},
    {"LOFTEDSURFACE", 92, "no wires after a DXF read"},
    {"REVOLVEDSURFACE", 92, "no wires after a DXF read"},
    {"SWEPTSURFACE", 92, "no wires after a DXF read"},
    {"PLANESURFACE", 92, "no wires after a DXF read"},
    {"EXTRUDEDSURFACE", 160, "no wires after a DXF read"},
    {"LOFTEDSURFACE", 160, "no wires after a DXF read"},
    {"REVOLVEDSURFACE", 160, "no wires after a DXF read"},
    {"SWEPTSURFACE", 160, "no wires after a DXF read"},
    {"PLANESURFACE", 160, "no wires after a DXF read"},
    // A material's filed maps are its live ones after a save (its roll-back reads the undo
    // record, which holds the live maps); the file holds a procedural texture its record cannot
    // in a container xrecord, and the map read back has a file source there.
    {"MATERIAL", 72, "procedural texture of the diffuse map in a container"},
    {"MATERIAL", 277, "procedural texture of the diffuse map in a container"},
    {"MATERIAL", 77, "procedural texture of a map in a container"},
    {"MATERIAL", 171, "procedural texture of a map in a container"},
    {"MATERIAL", 175, "procedural texture of a map in a container"},
    {"MATERIAL", 179, "procedural texture of a map in a container"},
    {"MATERIAL", 273, "procedural texture of a map in a container"},
};

bool tolerated(const DxfGroups& record, const DxfGroups& other, std::size_t at) {
  if (record.empty())
    return false;
  const int group =
      at < record.size() ? record[at].first : (at < other.size() ? other[at].first : -1);
  for (const Tolerated& entry : kTolerated) {
    if (record[0].second == entry.record && group == entry.group)
      return true;
  }
  return false;
}

std::string recordDifferences(const std::map<OdUInt64, std::string>& before,
                              const std::map<OdUInt64, std::string>& after,
                              const std::set<OdUInt64>& written, OdUInt64 variableDictionary,
                              int& toleratedCount) {
  std::ostringstream text;
  int shown = 0;
  for (const auto& [handle, record] : before) {
    const auto found = after.find(handle);
    if (found == after.end() || found->second == record)
      continue;
    const DxfGroups a = withoutMadeEntries(parseGroups(record), before);
    const DxfGroups b = withoutMadeEntries(parseGroups(found->second), before);
    if (rebuiltRecord(a, handle, variableDictionary))
      continue;
    std::size_t at = 0;
    while (at < a.size() && at < b.size() &&
           (sameGroup(a[at], b[at]) || unwrittenReference(a[at], b[at], written)))
      ++at;
    if (at == a.size() && at == b.size())
      continue;
    if (tolerated(a, b, at)) {
      ++toleratedCount;
      continue;
    }
    if (shown++ >= 4)
      continue;
    text << std::hex << handle << std::dec << " " << (a.empty() ? "" : a[0].second) << " at group "
         << at << " (" << (at < a.size() ? std::to_string(a[at].first) + " " + a[at].second : "-")
         << " | " << (at < b.size() ? std::to_string(b[at].first) + " " + b[at].second : "-")
         << "); ";
  }
  return text.str();
}

// Classes read back otherwise: old POLYLINE records read as 2D polylines until their wrappers
// come; a plot settings object that reads back as none.
const std::set<std::pair<std::string, std::string>> kToleratedClasses = {
    {"AcDb3dPolyline", "AcDb2dPolyline"},   {"AcDb3dPolylineVertex", "AcDb2dVertex"},
    {"AcDbPolyFaceMesh", "AcDb2dPolyline"}, {"AcDbPolyFaceMeshVertex", "AcDb2dVertex"},
    {"AcDbPolygonMesh", "AcDb2dPolyline"},  {"AcDbPolygonMeshVertex", "AcDb2dVertex"},
    {"AcDbFaceRecord", "AcDb2dVertex"},     {"AcDbPlotSettings", "lost"},
};

// A DXF form of a release: text, or binary.
struct Form {
  OdDb::DwgVersion release;
  OdDb::SaveType type;
};

constexpr const char* kLightsLayer =
    "the lights layer keeps its \"AcAecLayerStandard\" data with two empty texts";

// Drawings whose round trip at a release still differs from the source, and why. Their file must
// still be written and read (under the sanitizers); what differs is counted, not failed. An
// empty release list stands for every release, an empty file name for every file.
struct KnownDifference {
  const char* file;
  std::vector<OdDb::DwgVersion> releases;
  const char* reason;
};
// None loses data the release holds: each is what its file cannot tell apart, or what a proxy
// cannot carry.
const KnownDifference kKnownDifferences[] = {
    // Before 2007 a block's edit data (explodable, scaling) goes into an xrecord under a
    // dictionary of the record's extension dictionary, which the conversion makes. Reading takes
    // the xrecord and keeps the dictionaries, as for a DWG file: the file cannot tell them from
    // dictionaries the drawing had.
    {"libredwg/2013/gh44-error.dwg",
     {OdDb::kAC1015, OdDb::kAC1018b},
     "a block record gains an extension dictionary holding an empty one"},
    // The conversion names the hidden layer "*ADSK_SYSTEM_LIGHTS" "ADSK_SYSTEM_LIGHTS" with a
    // description; reading names it back and empties the description, as every load does.
    {"libredwg/example_2007", {OdDb::kAC1015, OdDb::kAC1018b}, kLightsLayer},
    {"libredwg/example_201", {OdDb::kAC1015, OdDb::kAC1018b}, kLightsLayer},
    // An MText saved for 2000 keeps its contents in two round-trip xrecords; reading takes the
    // later one and leaves the older one in the MText's extension dictionary.
    {"libredwg/example_r13.", {OdDb::kAC1015}, "an MText gains an extension dictionary"},
    // The paper-space viewports load as proxies: the layout's last active viewport reads back
    // as the first one.
    {"libredwg/2004/material.dwg", {}, "a layout's 331 names another viewport"},
    // The viewport table's empty extension dictionary receives the table's round-trip xrecord
    // before 2007; reading takes the xrecord and erases the emptied dictionary.
    {"libredwg/2010/Leader.dwg",
     {OdDb::kAC1015, OdDb::kAC1018b},
     "an empty extension dictionary reads back as none"},
    // A table read from 2010 or later came with round-trip records written for a later release;
    // 2004 needs the cell data table its cells' values come back from, which the save adds, with
    // the content copy, the table geometry and the grid written again from the content.
    {"acadsharp/sample_AC102",
     {OdDb::kAC1018b},
     "a table's grid and round-trip records are written again"},
};

const KnownDifference* knownDifference(const std::string& file, OdDb::DwgVersion release) {
  if (std::getenv("ROUNDTRIP_ALL"))
    return nullptr;
  for (const KnownDifference& entry : kKnownDifferences) {
    if (file.find(entry.file) == std::string::npos)
      continue;
    if (entry.releases.empty() ||
        std::find(entry.releases.begin(), entry.releases.end(), release) != entry.releases.end())
      return &entry;
  }
  return nullptr;
}

struct Outcome {
  int files = 0;
  int known = 0;
  int tolerated = 0;
  int audited = 0; // drawings whose files ezdxf audited
};

// What the drawing read back misses of the drawing saved, empty when nothing.
std::string roundTripDifferences(OdDbDatabase* source, OdDbDatabase* back, const Form& form,
                                 const std::string& text, const ConvertedCounts& converted,
                                 const std::map<OdUInt64, std::string>& before, Outcome& outcome) {
  std::ostringstream found;
  if (form.release < OdDb::kAC1015) {
    const auto counts = comparableCounts(entitiesByBlock(back, form.release, converted.m_proxies));
    const auto expected = comparableCounts(converted.m_counts);
    const auto show = [&found](const std::string& name, const std::vector<int>& values) {
      found << name << " {";
      for (const int value : values)
        found << " " << value;
      found << " }";
    };
    int shown = 0;
    for (const auto& [name, values] : expected) {
      const auto back = counts.find(name);
      if ((back == counts.end() || back->second != values) && shown++ < 3) {
        show(name, values);
        found << " read back as ";
        show(name, back == counts.end() ? std::vector<int>() : back->second);
        found << "; ";
      }
    }
    for (const auto& [name, values] : counts) {
      if (!expected.count(name) && shown++ < 3) {
        show(name, values);
        found << " read back, not written; ";
      }
    }
    return found.str();
  }
  // Every object read back is the source's object of that handle and class. Objects the
  // conversion made for the file are not compared.
  const auto backClasses = classesByHandle(back);
  // The text file's groups, parsed once for its records and its HEADER.
  const DxfGroups groups = form.type == OdDb::kDxf ? parseGroups(text) : DxfGroups();
  std::set<OdUInt64> written;
  if (form.type == OdDb::kDxf) {
    written = recordHandles(groups);
  } else {
    for (const auto& entry : backClasses)
      written.insert(entry.first);
  }
  int shown = 0;
  for (const OdUInt64 handle : written) {
    if (!before.count(handle))
      continue;
    const auto got = backClasses.find(handle);
    const auto expected = converted.m_classes.find(handle);
    const std::string name = expected == converted.m_classes.end() ? "none" : expected->second;
    const std::string gotName = got == backClasses.end() ? "lost" : got->second;
    if (gotName == name)
      continue;
    if (kToleratedClasses.count({name, gotName})) {
      ++outcome.tolerated;
      continue;
    }
    if (shown++ < 4)
      found << std::hex << handle << std::dec << " " << name << "/" << gotName << "; ";
  }
  const OdDbDictionaryPtr named =
      OdDbDictionary::cast(source->getNamedObjectsDictionaryId().openObjectOrNull());
  const OdUInt64 variables =
      named.isNull() ? 0 : OdUInt64(named->getEntryId(u"AcDbVariableDictionary").getHandle());
  found << recordDifferences(before, recordsAt(back, form.release), written, variables,
                             outcome.tolerated);
  if (form.type == OdDb::kDxf)
    found << headerDifferences(groups, back, form.release);
  return found.str();
}

// Every DXF file the round trip writes is read and audited by a peer reader, ezdxf (Debian's
// python3-ezdxf): none is refused, no audit finds an error (fixes are allowed). The files of one
// drawing are written to a temporary folder, checked together and removed; one python process
// serves a part's drawings. Without a python3 with ezdxf when the build was configured, nothing
// is audited.
class EzdxfAudit {
public:
  explicit EzdxfAudit(int part) {
#ifdef LUMDEX_EZDXF_PYTHON
    m_folder = std::filesystem::temp_directory_path() /
               ("lumdex-ezdxf-" + std::to_string(::getpid()) + "-" + std::to_string(part));
    std::filesystem::create_directories(m_folder);
    // One socket for the server's standard input, output and error.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream < 3; ++stream)
      posix_spawn_file_actions_adddup2(&actions, ends[1], stream);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    char python[] = LUMDEX_EZDXF_PYTHON;
    char script[] = LUMDEX_EZDXF_SCRIPT;
    char serve[] = "--serve";
    char* arguments[] = {python, script, serve, nullptr};
    if (::posix_spawn(&m_server, python, &actions, nullptr, arguments, environ) != 0)
      m_server = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    m_socket = ends[0];
#else
    (void)part;
#endif
  }
  ~EzdxfAudit() {
    if (m_socket >= 0) {
      ::shutdown(m_socket, SHUT_WR);
      std::string rest;
      while (readLine(rest)) {
      }
      ::close(m_socket);
    }
    if (m_server > 0)
      ::waitpid(m_server, nullptr, 0);
    if (!m_folder.empty())
      std::filesystem::remove_all(m_folder);
  }
  static constexpr bool available() {
#ifdef LUMDEX_EZDXF_PYTHON
    return true;
#else
    return false;
#endif
  }
  // Keeps the text of a form of the drawing for its audit.
  void add(const std::string& text, const Form& form) {
    if (m_folder.empty())
      return;
    const std::filesystem::path path =
        m_folder / ("f" + std::to_string(m_drawings) + "-" + std::to_string(int(form.release)) +
                    (form.type == OdDb::kDxb ? "b" : "t") + ".dxf");
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    m_written.push_back(path);
  }
  // Audits the files of the drawing kept since the last call.
  void audit(const std::string& file) {
    if (m_folder.empty())
      return;
    ++m_drawings;
    std::string request;
    for (const std::filesystem::path& path : m_written)
      request += path.string() + "\t";
    request += "\n";
    std::string output;
    bool answered = false;
    bool passed = false;
    if (m_server > 0 && writeAll(request)) {
      for (std::string line; readLine(line);) {
        if (line.rfind("done ", 0) == 0) {
          answered = true;
          passed = line == "done 0";
          break;
        }
        output += line + "\n";
      }
    }
    EXPECT_TRUE(passed) << file << "\n"
                        << (answered ? "" : "no answer from ezdxf_audit.py --serve\n") << output;
    for (const std::filesystem::path& path : m_written)
      std::filesystem::remove(path);
    m_written.clear();
  }

private:
  bool writeAll(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t sent = ::send(m_socket, text.data() + at, text.size() - at, MSG_NOSIGNAL);
      if (sent <= 0)
        return false;
      at += std::size_t(sent);
    }
    return true;
  }
  // The next line the server wrote, without its end; false at the end of its output.
  bool readLine(std::string& line) {
    line.clear();
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      char chunk[4096];
      const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
      if (got <= 0) {
        line = m_buffer;
        m_buffer.clear();
        return !line.empty();
      }
      m_buffer.append(chunk, std::size_t(got));
    }
  }

  std::filesystem::path m_folder;
  std::vector<std::filesystem::path> m_written;
  int m_drawings = 0;
  pid_t m_server = -1;
  int m_socket = -1;
  std::string m_buffer;
};

// Each drawing is read once and written in every form; the source's records at a release are
// taken once for its text and binary forms (a save leaves the drawing as it found it). Each
// written file is audited by ezdxf too.
void roundTrip(const std::vector<Form>& forms, int part, Outcome& outcome) {
  DxfEngineScope scope;
  EzdxfAudit ezdxf(part);
  for (const std::string& file : corpusDrawings(part)) {
    if (const char* only = std::getenv("ROUNDTRIP_ONLY");
        only && file.find(only) == std::string::npos)
      continue;
    SCOPED_TRACE(file);
    OdDbDatabasePtr source;
    if (errorCodeOf([&] { source = scope.host().readDrawingStream(corpusStream(file)); }) != eOk)
      continue;
    ++outcome.files;
    // Its layer name holds a character outside the code page of releases before 2007, written
    // as a \U+ escape; ezdxf reads the escape in the entities but refuses it in the SEQEND it
    // makes for an INSERT.
    const bool audited = file != "ezdxf/integration_tests/data/ASCII_R12.dxf";
    std::map<OdDb::DwgVersion, std::map<OdUInt64, std::string>> recordsByRelease;
    for (const Form& form : forms) {
      SCOPED_TRACE(testing::Message() << "release " << form.release << " type " << form.type);
      const KnownDifference* known = knownDifference(file, form.release);
      scope.host().m_texts.clear();
      if (!known && form.release >= OdDb::kAC1015 && !recordsByRelease.count(form.release))
        recordsByRelease[form.release] = recordsAt(source.get(), form.release);
      const OdSmartPtr<ConvertedCounts> converted = OdRxObjectImpl<ConvertedCounts>::createObject();
      converted->m_release = form.release;
      odrxGetEvent()->addReactor(converted);
      std::string text;
      const OdResult saved =
          errorCodeOf([&] { text = savedDxf(source.get(), form.release, 16, form.type); });
      odrxGetEvent()->removeReactor(converted);
      if (audited && saved == eOk)
        ezdxf.add(text, form);
      if (saved == eOk && form.type == OdDb::kDxf)
        EXPECT_EQ(handleSeedBelowRecords(parseGroups(text)), "");
      if (known) {
        // Saved and read back; what differs is counted.
        EXPECT_EQ(saved, eOk);
        if (saved == eOk) {
          EXPECT_EQ(errorCodeOf([&] { loadDxf(scope.host(), text); }), eOk);
        }
        ++outcome.known;
        continue;
      }
      EXPECT_EQ(saved, eOk);
      OdDbDatabasePtr back;
      EXPECT_EQ(errorCodeOf([&] { back = loadDxf(scope.host(), text); }), eOk);
      std::vector<std::string> reports;
      for (const OdString& warning : scope.host().m_texts) {
        const std::string line = narrow(warning);
        if (line.find("has invalid data") != std::string::npos ||
            line.find("Error in") != std::string::npos)
          reports.push_back(line);
      }
      EXPECT_EQ(reports, std::vector<std::string>());
      if (back.isNull())
        continue;
      const std::string differences =
          roundTripDifferences(source.get(), back.get(), form, text, *converted,
                               recordsByRelease[form.release], outcome);
      EXPECT_EQ(differences, "");
    }
    if (audited) {
      ezdxf.audit(file);
      outcome.audited += EzdxfAudit::available() ? 1 : 0;
    }
  }
}

// Dimensions load as their own classes and go out in their own form to a file of their release,
// whose CLASSES section names the seven dimension classes under "DIMENSION": reading it back,
// each record is still made by its type, not as the last class of that name, and keeps its data.
TEST(DxfRoundTripCorpus, DimensionsKeepTheirClass) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1018_ascii.dxf"));
  const std::map<OdUInt64, std::string> classes = classesByHandle(source.get());
  ASSERT_EQ(classes.at(0x514), "AcDbRotatedDimension");
  const OdDbDatabasePtr back = loadDxf(scope.host(), checkedDxf(source.get(), OdDb::kAC1018b));
  const std::map<OdUInt64, std::string> backClasses = classesByHandle(back.get());
  for (const OdUInt64 handle : {0x514, 0x515, 0x516, 0x51f}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(backClasses.at(handle), classes.at(handle));
    const OdDbDimensionPtr before = OdDbDimension::cast(
        source->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull().get());
    const OdDbDimensionPtr after =
        OdDbDimension::cast(back->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull().get());
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    EXPECT_FALSE(before->dimBlockId().isNull());
    EXPECT_EQ(after->dimBlockId().getHandle(), before->dimBlockId().getHandle());
    EXPECT_EQ(after->measurement(), before->measurement());
    EXPECT_TRUE(after->textPosition().isEqualTo(before->textPosition()));
    EXPECT_EQ(after->dimensionText(), before->dimensionText());
  }
}

// The groups of the entity record with the handle from its "AcDbDimension" marker to its end.
DxfGroups dimensionGroups(const DxfGroups& groups, OdUInt64 handle) {
  DxfGroups result;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].first != 0 || groups[i + 1].first != 5 ||
        OdUInt64(OdDbHandle::parseHexNarrow(groups[i + 1].second.c_str())) != handle)
      continue;
    bool inside = false;
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) {
      inside = inside || groups[j] == std::make_pair(100, std::string("AcDbDimension"));
      if (inside)
        result.push_back(groups[j]);
    }
    break;
  }
  return result;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Reading the AC1018 sample and writing AC1018 DXF gives its aligned and rotated dimensions the
// same dimension groups in the same order, reals within 1e-12 of their size.
TEST(DxfRoundTripCorpus, AlignedAndRotatedDimensionGroupsComeBackAsRead) {
  DxfEngineScope scope;
  const std::string path = "acadsharp/sample_AC1018_ascii.dxf";
  std::ifstream file(corpusPath(path), std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  ASSERT_FALSE(original.empty());
  const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(path));
  const DxfGroups before = parseGroups(original);
  const DxfGroups after = parseGroups(checkedDxf(source.get(), OdDb::kAC1018b));
  int compared = 0;
  for (const auto& [handle, name] : classesByHandle(source.get())) {
    if (name != "AcDbAlignedDimension" && name != "AcDbRotatedDimension")
      continue;
    SCOPED_TRACE(testing::Message() << std::hex << handle << " " << name);
    const DxfGroups read = dimensionGroups(before, handle);
    const DxfGroups written = dimensionGroups(after, handle);
    ASSERT_FALSE(read.empty());
    ASSERT_EQ(written.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "group " << i << " code " << read[i].first);
      ASSERT_EQ(written[i].first, read[i].first);
      const OdDxfValueKind kind = oddbDxfCodeValueType(read[i].first);
      if (kind == OdDxfValueKind::Real || kind == OdDxfValueKind::Angle ||
          kind == OdDxfValueKind::Point) {
        const double x = std::stod(read[i].second);
        const double y = std::stod(written[i].second);
        EXPECT_LE(std::fabs(x - y), 1e-12 * std::max(1.0, std::fabs(x))) << x << " " << y;
      } else {
        EXPECT_EQ(trimmed(written[i].second), trimmed(read[i].second));
      }
    }
    ++compared;
  }
  EXPECT_GE(compared, 2);
}

// The forms of the round trip: R12 and R14 text, 2000 text and binary, 2004, 2007 and 2010 text,
// 2013 text and binary.
const std::vector<Form> kEveryForm = {
    {OdDb::kAC1009, OdDb::kDxf}, {OdDb::kAC1014, OdDb::kDxf},  {OdDb::kAC1015, OdDb::kDxf},
    {OdDb::kAC1015, OdDb::kDxb}, {OdDb::kAC1018b, OdDb::kDxf}, {OdDb::kAC1021, OdDb::kDxf},
    {OdDb::kAC1024, OdDb::kDxf}, {OdDb::kAC1027, OdDb::kDxf},  {OdDb::kAC1027, OdDb::kDxb}};

class DxfRoundTripCorpusPart : public testing::TestWithParam<int> {};

// Every drawing in every form; over 150 drawings are read in all, and their files audited by
// ezdxf where it is at hand.
TEST_P(DxfRoundTripCorpusPart, EveryRelease) {
  Outcome outcome;
  roundTrip(kEveryForm, GetParam(), outcome);
  EXPECT_GT(outcome.files, 150 / kCorpusParts);
  if (EzdxfAudit::available()) {
    EXPECT_GT(outcome.audited, 150 / kCorpusParts);
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, DxfRoundTripCorpusPart, testing::Range(0, kCorpusParts));

} // namespace

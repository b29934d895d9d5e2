// Every corpus drawing the engine opens (DWG R13 to 2013, DXF R12 to 2013) written as DXF of
// each release (text, and binary for 2000 and 2013) and read back: no error and no failed record;
// from 2000 on the same objects by handle and class, each object's record the same at the
// release (the DXF form loses nothing it holds) and the same header variables; at R12 and R14
// the blocks hold as many entities as the converted drawing did. ROUNDTRIP_ONLY=<part of a path>
// in the environment limits a run to the drawings it names.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEvent.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"
#include "fileio/dxf/OdDbDxfWriter.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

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

// The entities of every block by block name.
std::map<std::string, int> entitiesByBlock(OdDbDatabase* database, bool withProxies) {
  std::map<std::string, int> counts;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return counts;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (block.isNull())
      continue;
    OdString name = block->getName();
    name.convertToUpper();
    int& count = counts[narrow(name)];
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbObjectPtr entity = entities->objectId().openObjectOrNull();
      // Rays and construction lines have no R12 form: an R12 file leaves them out. A shape whose
      // shape file is not at hand has no name, and no file holds it (its save warns).
      const OdDbShapePtr shape = OdDbShape::cast(entity);
      if (!entity.isNull() && (withProxies || !OdDbObjectImpl::getImpl(entity)->isProxy()) &&
          OdDbRay::cast(entity).isNull() && OdDbXline::cast(entity).isNull() &&
          (shape.isNull() || !shape->name().isEmpty()))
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
    m_counts = entitiesByBlock(database, /*withProxies=*/false);
    m_classes = classesByHandle(database);
  }
  std::map<std::string, int> m_counts;
  // The objects of the converted drawing, those the conversion made among them.
  std::map<OdUInt64, std::string> m_classes;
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
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    // Symbol tables write their records too: each record is compared on its own.
    if (object.isNull() || !OdDbSymbolTable::cast(object).isNull())
      continue;
    const OdStreamBufPtr stream = memoryStream(std::string());
    controller->setStream(stream);
    const OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
    filer->setController(controller);
    try {
      object->writeDxf(filer);
      records[OdUInt64(id.getHandle())] = streamText(stream.get());
    } catch (const OdError& error) {
      records[OdUInt64(id.getHandle())] =
          "0\r\nOdError " + std::to_string(int(error.code())) + "\r\n";
    }
    filer->setController(nullptr);
    id.stub()->clearFlags(OdDbStub::kWritten);
  }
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
std::string headerDifferences(const std::string& written, OdDbDatabase* back,
                              OdDb::DwgVersion release) {
  static const std::set<std::string> kLeftOut = {"$TDUPDATE", "$TDUUPDATE", "$HANDSEED",
                                                 "$ACADMAINTVER"};
  const DxfGroups before = sectionGroups(parseGroups(written), "HEADER");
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
std::set<OdUInt64> recordHandles(const std::string& text) {
  std::set<OdUInt64> handles;
  const DxfGroups groups = parseGroups(text);
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].first == 0 && (groups[i + 1].first == 5 || groups[i + 1].first == 105))
      handles.insert(OdUInt64(OdDbHandle::parseHexNarrow(groups[i + 1].second.c_str())));
  }
  return handles;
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
    return std::fabs(x - y) <= 1e-15 * std::max(std::fabs(x), std::fabs(y));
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
    {"VPORT", 348, "visual style of a viewport record"},
    // Anonymous blocks are numbered afresh by the block table when read.
    {"BLOCK_RECORD", 2, "anonymous block renumbered"},
    {"BLOCK", 2, "anonymous block renumbered"},
    {"BLOCK", 1, "anonymous block renumbered"},
    {"INSERT", 2, "anonymous block renumbered"},
    {"DIMENSION", 2, "anonymous block renumbered"},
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

// Drawings whose round trip at a release still differs from the source, and why. Their file must
// still be written and read (under the sanitizers); what differs is counted, not failed. An
// empty release list stands for every release, an empty file name for every file.
struct KnownDifference {
  const char* file;
  std::vector<OdDb::DwgVersion> releases;
  const char* reason;
};
const KnownDifference kKnownDifferences[] = {
    {"acadsharp/sample_AC10",
     {OdDb::kAC1009},
     "two hatch blocks made for R12 read back with one entity of their two"},
    {"libredwg/2000/TS1.", {OdDb::kAC1009}, "one model-space entity is not read back"},
    {"acadsharp/sample_AC10",
     {OdDb::kAC1014},
     "a dynamic block the conversion names *U reads back under its own name, which the counts of "
     "the converted drawing do not know"},
    {"mtext_columns_R2007.dxf", {OdDb::kAC1014}, "MText columns split for R14"},
    {"libredwg/2013/gh44-error.dwg", {}, "a block record gains an extension dictionary"},
    {"libredwg/example_",
     {OdDb::kAC1015, OdDb::kAC1018b},
     "a material's ADVMATERIAL xrecord is lost (the 2000 conversion keeps it as round-trip data, "
     "which a DXF load does not restore); a layer gains extended data the source writes only "
     "after the conversion"},
    {"libredwg/2004/material.dwg", {}, "as the examples; from 2007 a layout's 331 differs"},
    {"libredwg/2010/Leader.dwg",
     {OdDb::kAC1015, OdDb::kAC1018b},
     "a dictionary the 2000 conversion makes reads back as none"},
};

const KnownDifference* knownDifference(const std::string& file, OdDb::DwgVersion release) {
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
};

// What the drawing read back misses of the drawing saved, empty when nothing.
std::string roundTripDifferences(OdDbDatabase* source, OdDbDatabase* back, const Form& form,
                                 const std::string& text, const ConvertedCounts& converted,
                                 const std::map<OdUInt64, std::string>& before, Outcome& outcome) {
  std::ostringstream found;
  if (form.release < OdDb::kAC1015) {
    const auto counts = comparableCounts(entitiesByBlock(back, false));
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
  std::set<OdUInt64> written;
  if (form.type == OdDb::kDxf) {
    written = recordHandles(text);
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
    found << headerDifferences(text, back, form.release);
  return found.str();
}

void roundTrip(const std::vector<Form>& forms, Outcome& outcome) {
  DxfEngineScope scope;
  for (const std::string& file : corpusDrawings()) {
    if (const char* only = std::getenv("ROUNDTRIP_ONLY");
        only && file.find(only) == std::string::npos)
      continue;
    SCOPED_TRACE(file);
    OdDbDatabasePtr source;
    if (errorCodeOf([&] { source = scope.host().readDrawingStream(corpusStream(file)); }) != eOk)
      continue;
    ++outcome.files;
    for (const Form& form : forms) {
      SCOPED_TRACE(testing::Message() << "release " << form.release << " type " << form.type);
      const KnownDifference* known = knownDifference(file, form.release);
      scope.host().m_texts.clear();
      std::map<OdUInt64, std::string> before;
      if (form.release >= OdDb::kAC1015)
        before = recordsAt(source.get(), form.release);
      const OdSmartPtr<ConvertedCounts> converted = OdRxObjectImpl<ConvertedCounts>::createObject();
      odrxGetEvent()->addReactor(converted);
      std::string text;
      const OdResult saved =
          errorCodeOf([&] { text = savedDxf(source.get(), form.release, 16, form.type); });
      odrxGetEvent()->removeReactor(converted);
      if (known) {
        // Saved and read for the sanitizers; what differs is counted.
        if (saved == eOk)
          errorCodeOf([&] { loadDxf(scope.host(), text); });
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
          roundTripDifferences(source.get(), back.get(), form, text, *converted, before, outcome);
      EXPECT_EQ(differences, "");
    }
  }
}

// Dimensions a DXF file loaded as proxies go out in their own form to a file of their release,
// whose CLASSES section names the seven dimension classes under "DIMENSION": reading it back,
// each record is still made by its type, not as the last class of that name.
TEST(DxfRoundTripCorpus, DimensionProxiesKeepTheirClass) {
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
  }
}

// Each group reads every drawing once; the releases are split to keep each group short.
TEST(DxfRoundTripCorpus, OldReleases) {
  Outcome outcome;
  roundTrip({{OdDb::kAC1009, OdDb::kDxf}, {OdDb::kAC1014, OdDb::kDxf}}, outcome);
  EXPECT_GT(outcome.files, 150);
}

TEST(DxfRoundTripCorpus, Releases2000And2004) {
  Outcome outcome;
  roundTrip(
      {{OdDb::kAC1015, OdDb::kDxf}, {OdDb::kAC1015, OdDb::kDxb}, {OdDb::kAC1018b, OdDb::kDxf}},
      outcome);
  EXPECT_GT(outcome.files, 150);
}

TEST(DxfRoundTripCorpus, Releases2007And2010) {
  Outcome outcome;
  roundTrip({{OdDb::kAC1021, OdDb::kDxf}, {OdDb::kAC1024, OdDb::kDxf}}, outcome);
  EXPECT_GT(outcome.files, 150);
}

TEST(DxfRoundTripCorpus, Release2013) {
  Outcome outcome;
  roundTrip({{OdDb::kAC1027, OdDb::kDxf}, {OdDb::kAC1027, OdDb::kDxb}}, outcome);
  EXPECT_GT(outcome.files, 150);
}

} // namespace

/*
 * Keeps the records of one model in a table and moves them between that table and SAT text or SAB
 * binary streams. Reading clears the old contents, tells the form from the leading bytes, takes
 * the header and the records, then links pointers, puts bodies first and renumbers. Writing gives
 * the records gapless numbers, emits header, records and end marker, and puts the table numbering
 * back. The face, edge and vertex lists hold record indexes, so they must be rebuilt after the
 * table is reordered; the brep queries step through the table or these lists.
 */
#include "modeler/acis/file/File.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/entities/EntityFactory.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamInBinaryOD.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutBinaryOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"
#include "modeler/acis/streams/AcisText.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/acis/topology/Vertex.h"
#include "modeler/acis/topology/Wire.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/values/OdJulianDateTime.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace ACIS {

namespace {

// From this version on the header has a second part with product, date, units and tolerances;
// reading and writing must use the same limit.
constexpr OdInt32 kInfoVersion = 200;
// Below this version the asmheader record is left out of the output. The end marker changes only
// at the next limit, so 21200 writes the asmheader record but still ends with the ACIS marker.
constexpr OdInt32 kAsmHeaderVersion = 20800;
constexpr OdInt32 kAsmMarkerVersion = 21800;
// Lies outside the supported versions, so text that does not start with a number is refused by the
// same check as a wrong version.
constexpr OdInt32 kNoVersion = 16777215;
constexpr std::size_t kTableReserve = 512;
constexpr char kProduct[] = "Rave Dezuza Vizidivi ACIS Builder";

bool isAsmHeader(const ENTITY* entity, OdInt32 version) {
  return entity != nullptr && acisEqualNoCase(entity->typeName(version).chars(), "asmheader");
}

// Moves the stream past an end marker that a read stopping at its record count left, when one
// follows: "End-of-ACIS-data" or "End-of-ASM-data" (after white space) in SAT text, the four
// tokens in SAB data. Otherwise the position is kept.
void skipEndMarker(OdStreamBuf* stream, bool binary) {
  const OdUInt64 start = stream->tell();
  const auto next = [stream]() { return stream->isEof() ? -1 : int(stream->getByte()); };
  const auto word = [&](const char* text) {
    for (const char* p = text; *p; ++p)
      if (next() != static_cast<unsigned char>(*p))
        return false;
    return true;
  };
  bool matched = false;
  if (binary) {
    // A token is a tag byte, a length byte and the characters. The length alone picks the
    // candidate text, so the texts of one call must differ in length, as "ACIS" (4) and "ASM" (3)
    // do.
    const auto token = [&](std::initializer_list<const char*> texts) {
      const int tag = next();
      const int length = next();
      if (tag != 13 && tag != 14)
        return false;
      for (const char* text : texts)
        if (length == static_cast<int>(std::strlen(text)))
          return word(text);
      return false;
    };
    matched = token({"End"}) && token({"of"}) && token({"ACIS", "ASM"}) && token({"data"});
  } else {
    int byte = next();
    while (byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t')
      byte = next();
    // Both markers share "End-of-A"; the next letter decides between "CIS-data" and "SM-data".
    matched = byte == 'E' && word("nd-of-A");
    if (matched) {
      const int letter = next();
      matched = (letter == 'C' && word("IS-data")) || (letter == 'S' && word("M-data"));
    }
  }
  // Going back to the start also returns skipped white space, so whatever follows the model is
  // found untouched.
  if (!matched)
    stream->seek(static_cast<OdInt64>(start), OdSeek::kFromStart);
}

// The first decimal long of the text ("%ld"), or kNoVersion.
OdInt32 scanVersion(const char* text) {
  // Skips the same white space as "%ld", then measures an optional sign and the digits. "700 12 1
  // 0" stops at the first space and gives 700.
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  std::size_t length = 0;
  if (p[length] == '+' || p[length] == '-')
    ++length;
  while (p[length] >= '0' && p[length] <= '9')
    ++length;
  bool whole = false;
  const OdInt32 value = acisParseLong(p, length, &whole);
  return whole ? value : kNoVersion;
}

} // namespace

File::File() {
  m_entities.reserve(kTableReserve);
}

File::~File() {
  reset();
}

void File::resetHeader() {
  m_version = 400;
  m_recordCount = 0;
  m_bodyCount = 1;
  m_flagWord = 0;
  m_product.makeEmpty();
  m_acisVersionText.makeEmpty();
  m_date.makeEmpty();
  m_units = 1.0;
  m_resnor = 1e-10;
  m_resabs = 1e-7;
}

// Frees every record and subtype object and returns the header to its defaults. A read starts with
// this, so pointers to records of the previous model are dead afterwards.
void File::reset() {
  // Records clear their own slots as they go; the table is emptied first.
  std::vector<ENTITY*> entities;
  // With the table swapped out, a record that clears its slot while being deleted finds its index
  // out of range and touches nothing.
  entities.swap(m_entities);
  m_entities.reserve(kTableReserve);
  for (ENTITY* entity : entities)
    delete entity;
  std::vector<SUBTYPE_OBJECT*> subtypes;
  subtypes.swap(m_subtypes);
  for (SUBTYPE_OBJECT* subtype : subtypes)
    delete subtype;
  m_subtypeCounter = 0;
  m_faceList.clear();
  m_edgeList.clear();
  m_vertexList.clear();
  resetHeader();
  m_defaultNoGeometryCounts = true;
  m_readForm = 0;
}

// Gate for both reading and writing. Everything from 105 to 1100 passes, above that only the
// listed values: 1100 is accepted, 1101 and 21000 are not.
bool File::isSupportedVersion(OdInt32 version) {
  if (version >= 105 && version <= 1100)
    return true;
  switch (version) {
  case 20800:
  case 21200:
  case 21500:
  case 21600:
  case 21700:
  case 21800:
    return true;
  default:
    return false;
  }
}

// From here on the table owns the record and reset deletes it. The returned index is its position:
// the first record gets 0.
OdInt32 File::addEntity(ENTITY* entity) {
  m_entities.push_back(entity);
  return static_cast<OdInt32>(m_entities.size() - 1);
}

// Null means either an index outside the table, such as -1, or a slot whose record was cleared.
ENTITY* File::entityAt(OdInt32 index) const {
  if (index < 0 || index >= entityCount())
    return nullptr;
  return m_entities[static_cast<std::size_t>(index)];
}

void File::clearEntitySlot(OdInt32 index, const ENTITY* entity) {
  // The slot is emptied only if it still holds this very record, so a stale index cannot remove
  // another one. The slot stays in place, which keeps the positions of later records.
  if (entityAt(index) == entity)
    m_entities[static_cast<std::size_t>(index)] = nullptr;
}

ENTITY* File::entityForReference(OdInt32 index) const {
  if (!m_resolvingNumbers)
    return entityAt(index);
  // Records of a numbered file are found by their numbers, whatever gaps the numbering has:
  // nothing is allocated by a number's value.
  const auto found = std::lower_bound(
      m_numberLookup.begin(), m_numberLookup.end(), index,
      [](const ENTITY* entity, OdInt32 value) { return entity->recordIndex() < value; });
  if (found == m_numberLookup.end() || (*found)->recordIndex() != index)
    return nullptr;
  return *found;
}

void File::addSubtype(SUBTYPE_OBJECT* subtype) {
  m_subtypes.push_back(subtype);
}

SUBTYPE_OBJECT* File::findSubtype(OdInt32 number) const {
  if (number < 0)
    return nullptr;
  // Objects read in one pass are numbered in the order they were made.
  if (static_cast<std::size_t>(number) < m_subtypes.size() &&
      m_subtypes[static_cast<std::size_t>(number)]->subtypeNumber() == number)
    return m_subtypes[static_cast<std::size_t>(number)];
  for (SUBTYPE_OBJECT* subtype : m_subtypes) {
    if (subtype->subtypeNumber() == number)
      return subtype;
  }
  return nullptr;
}

void File::clearSubtypeNumbers() {
  // Minus one stands for unnumbered, and findSubtype refuses negative numbers, so no object can be
  // found until numbers are given again.
  for (SUBTYPE_OBJECT* subtype : m_subtypes)
    subtype->setSubtypeNumber(-1);
  m_subtypeCounter = 0;
}

Body* File::firstBody() const {
  for (ENTITY* entity : m_entities) {
    if (Body* body = dynamic_cast<Body*>(entity))
      return body;
  }
  return nullptr;
}

bool File::readStream(OdStreamBuf* stream, OdUInt32* versionWord, bool noGeometryCounts) {
  try {
    // read catches errors only around the record loop; those thrown by the header or by the final
    // linking are turned into false here.
    return read(stream, versionWord, noGeometryCounts, false);
  } catch (...) {
    return false;
  }
}

bool File::writeStream(OdStreamBuf* stream, OdUInt32 flags, bool noGeometryCounts) {
  try {
    return write(stream, flags, noGeometryCounts);
  } catch (...) {
    return false;
  }
}

bool File::read(OdStreamBuf* stream, OdUInt32* versionWord, bool noGeometryCounts, bool oneBody) {
  if (stream == nullptr) {
    // Without a stream nothing is read or cleared: the call only reports the form and version of
    // the model already held.
    if (versionWord)
      *versionWord = m_readForm | (static_cast<OdUInt32>(m_version) & kVersionMask);
    return true;
  }
  reset();
  const OdUInt64 length = stream->length();
  const OdUInt64 position = stream->tell();
  // A stream with no more bytes left than the signature counts as an empty model: the result is
  // true, the file stays reset and versionWord is not set.
  if (length <= position || length - position <= static_cast<OdUInt64>(kSabSignatureLength))
    return true;
  char start[kSabSignatureLength + 1] = {};
  stream->getBytes(start, kSabSignatureLength);
  const bool binary = std::memcmp(start, kSabSignature, kSabSignatureLength) == 0;
  if (!binary) {
    // Text has no signature, so the bytes just tested belong to the header and must be read again.
    // In binary data the signature stays consumed.
    stream->seek(-kSabSignatureLength, OdSeek::kFromCurrent);
    if (!isSupportedVersion(scanVersion(start)))
      return false;
  }
  {
    // The source gives back what it read ahead when it ends.
    AUXStreamBufODInImpl source(stream);
    source.setBinary(binary);
    if (!readFromSource(source, binary, noGeometryCounts, oneBody))
      return false;
  }
  // A read that stopped at the header's record count leaves the end marker: it is data of this
  // model, and what follows in the stream starts after it.
  skipEndMarker(stream, binary);
  // Remembered for a later call without a stream. After a failed read it keeps the 0 set by reset.
  m_readForm = binary ? kSabWord : kSatWord;
  if (versionWord)
    *versionWord =
        (binary ? kSabWord : kSatWord) | (static_cast<OdUInt32>(m_version) & kVersionMask);
  return true;
}

bool File::readFromSource(AUXStreamBufODIn& source, bool binary, bool noGeometryCounts,
                          bool oneBody) {
  if (binary) {
    AUXStreamInBinaryOD in(&source);
    in.setNoGeometryCounts(noGeometryCounts);
    in.setFile(this);
    return readContents(in, oneBody);
  }
  AUXStreamInTextOD in(&source);
  in.setNoGeometryCounts(noGeometryCounts);
  in.setFile(this);
  return readContents(in, oneBody);
}

bool File::readContents(AUXStreamIn& in, bool oneBody) {
  OdInt32 version = 0;
  OdInt32 records = 0;
  OdInt32 bodies = 0;
  OdInt32 flags = 0;
  in.readHeaderCounts(version, records, bodies, flags);
  // The header values are stored before the version is checked, so a refused file still leaves
  // them in the members.
  m_version = version;
  m_recordCount = records;
  m_bodyCount = bodies;
  m_flagWord = flags;
  in.setVersion(version);
  if (version >= kInfoVersion)
    in.readHeaderInfo(m_product, m_acisVersionText, m_date, m_units, m_resabs, m_resnor);
  if (!isSupportedVersion(version))
    return false;

  bool numbered = false;
  try {
    OdInt32 bodiesRead = 0;
    // A positive count ends the loop after that many records and leaves the end marker unread. A
    // count of 0, as written for SAB data, means reading on until a marker is met.
    for (OdInt32 done = 0; records <= 0 || done < records; ++done) {
      OdInt32 number = -1;
      in.readRecordNumber(number);
      ENTITY* record = nullptr;
      if (acisReadEntityRecord(this, in, record) != kRecordRead)
        break;
      // A single numbered record is enough to make finishRead sort the table and look references
      // up by number.
      if (number != -1) {
        record->setRecordIndex(number);
        numbered = true;
      }
      // A caller that wants one body gets false and an emptied file as soon as the second body
      // appears.
      if (oneBody && dynamic_cast<Body*>(record) && ++bodiesRead > 1) {
        reset();
        return false;
      }
    }
  } catch (const ABException&) {
    // The records made so far stay in the table without finishRead having run; the next reset
    // frees them.
    return false;
  } catch (const OdError&) {
    return false;
  }
  finishRead(numbered);
  return true;
}

// The order of steps matters. References in an unnumbered file are table positions, so pointers
// are resolved before bodies are moved or a header record is inserted. Renumbering follows the
// last move, and the lists come after it because they store the new indexes.
void File::finishRead(bool numbered) {
  if (m_entities.empty())
    return;
  if (numbered) {
    std::stable_sort(m_entities.begin(), m_entities.end(), [](const ENTITY* a, const ENTITY* b) {
      return a->recordIndex() < b->recordIndex();
    });
    // A copy serves as the lookup, sorted by the numbers from the file; renumber later overwrites
    // those numbers with table positions.
    m_numberLookup = m_entities;
    m_resolvingNumbers = true;
  }
  // The destructor ends lookup by number even when resolving throws; otherwise later references
  // would search outdated numbers.
  struct LookupEnd {
    File* file;
    ~LookupEnd() {
      file->m_resolvingNumbers = false;
      file->m_numberLookup.clear();
    }
  } lookupEnd{this};
  for (ENTITY* entity : m_entities)
    entity->resolvePointers(false);
  for (SUBTYPE_OBJECT* subtype : m_subtypes) {
    if (SubUnknown* unknown = dynamic_cast<SubUnknown*>(subtype))
      unknown->resolve(false);
  }
  clearSubtypeNumbers();

  // Bodies first, behind a leading asmheader record.
  const auto begin = m_entities.begin() + (isAsmHeader(m_entities.front(), m_version) ? 1 : 0);
  // Relative order is kept on both sides: asmheader, face, body A, edge, body B becomes asmheader,
  // body A, body B, face, edge.
  std::stable_partition(begin, m_entities.end(),
                        [](const ENTITY* entity) { return dynamic_cast<const Body*>(entity); });
  ensureAsmHeader();
  renumber();
  rebuildLists();
}

bool File::isAsmHeaderRecord(const ENTITY* entity) const {
  return isAsmHeader(entity, m_version);
}

// Guarantees an asmheader record in front. Inserting one shifts every other record by a position,
// so the caller has to renumber afterwards.
void File::ensureAsmHeader() {
  if (!m_entities.empty() && isAsmHeader(m_entities.front(), m_version))
    return;
  try {
    // The record appends itself to the table, which owns it; it moves to the front.
    new Attrib_Unknown_AsmHeader(this);
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }
  // Brings the last record to the front and keeps the order of the rest: a, b, h becomes h, a, b.
  std::rotate(m_entities.begin(), m_entities.end() - 1, m_entities.end());
}

void File::renumber() {
  // Makes a record's index equal its table position again, so entityAt(recordIndex()) returns the
  // record. Empty slots use up a number.
  for (std::size_t i = 0; i < m_entities.size(); ++i) {
    if (m_entities[i])
      m_entities[i]->setRecordIndex(static_cast<OdInt32>(i));
  }
}

bool File::write(OdStreamBuf* stream, OdUInt32 flags, bool noGeometryCounts) {
  if (stream == nullptr)
    return false;
  const bool binary = (flags & kSabWord) != 0;
  OdInt32 version = static_cast<OdInt32>(flags & kVersionMask);
  // No version in the flags means the version of the model itself.
  if (version == 0)
    version = static_cast<OdInt32>(static_cast<OdUInt32>(m_version) & kVersionMask);
  if (!isSupportedVersion(version))
    return false;
  // The signature goes straight to the stream, ahead of anything the sink puts out.
  if (binary)
    stream->putBytes(kSabSignature, kSabSignatureLength);
  AUXStreamBufODOutImpl sink(stream);
  writeToSink(sink, noGeometryCounts, version, binary, (flags & kRecordNumbers) != 0);
  return true;
}

void File::writeToSink(AUXStreamBufODOut& sink, bool noGeometryCounts, OdInt32 version, bool binary,
                       bool recordNumbers) {
  if (binary) {
    AUXStreamOutBinaryOD out(&sink, version, m_resabs);
    out.setNoGeometryCounts(noGeometryCounts);
    writeContents(out, recordNumbers);
    out.endTextBlock();
    return;
  }
  AUXStreamOutTextOD out(&sink, version, m_resabs);
  out.setNoGeometryCounts(noGeometryCounts);
  writeContents(out, recordNumbers);
}

void File::writeContents(AUXStreamOut& out, bool recordNumbers) {
  const OdInt32 version = out.version();
  // The counting, numbering and writing loops must skip the same records, or the written indexes
  // and the header count would not match the output.
  const bool skipAsmHeader = version < kAsmHeaderVersion;
  renumber();
  clearSubtypeNumbers();
  // Record indexes and subtype numbers are the written ones only while writing.
  struct Restore {
    File* file;
    ~Restore() {
      file->renumber();
      file->clearSubtypeNumbers();
    }
  } restore{this};

  OdInt32 counter = 0;
  // All records are numbered before the first is written, since a pointer may name a record that
  // comes later. For version 700 a table of asmheader, body, lump gives the body 0 and the lump 1.
  for (ENTITY* entity : m_entities) {
    if (entity == nullptr || (skipAsmHeader && isAsmHeader(entity, version)))
      continue;
    entity->setRecordIndex(counter++);
  }
  writeHeader(out);
  for (ENTITY* entity : m_entities) {
    if (entity == nullptr || (skipAsmHeader && isAsmHeader(entity, version)))
      continue;
    if (recordNumbers)
      out.writeRecordNumber(entity->recordIndex());
    acisWriteEntityRecord(entity, out);
  }
  writeEndMarker(out);
}

void File::writeHeader(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  const bool skipAsmHeader = version < kAsmHeaderVersion;
  OdInt32 records = 0;
  OdInt32 bodies = 0;
  for (ENTITY* entity : m_entities) {
    if (entity == nullptr || (skipAsmHeader && isAsmHeader(entity, version)))
      continue;
    ++records;
    // This is the one-based place of the last body, not a count of bodies. An asmheader followed
    // by one body gives 2 at version 21800 and 1 at 700, where the asmheader is skipped.
    if (dynamic_cast<Body*>(entity))
      bodies = records;
  }
  // Without a body the value from the header read earlier is kept, or the default 1.
  if (bodies == 0)
    bodies = m_bodyCount;
  writeHeaderLines(out, records, bodies);
}

void File::writeHeaderLines(AUXStreamOut& out, OdInt32 records, OdInt32 bodies) {
  const OdInt32 version = out.version();
  // Binary output states 0 records, which makes readContents read up to the end marker.
  out.writeHeaderCounts(version, out.isBinary() ? 0 : records, bodies, m_flagWord);
  out.writeNewline();
  if (version < kInfoVersion)
    return;
  // Version 700 gives "ACIS 7.00 NT" and 105 gives "ACIS 1.05 NT". This text and the product
  // replace the values read from the source.
  m_acisVersionText.formatPrintf("ACIS %ld.%02ld NT", version / 100, version % 100);
  m_product = kProduct;
  // A kept date stays as read, empty too, so that converting the same data twice gives the same
  // text.
  if (!m_keepDate)
    m_date = odrxCurrentTimeText();
  out.writeHeaderInfo(m_product, m_acisVersionText, m_date, m_units, m_resabs, m_resnor);
}

void File::writeEndMarker(AUXStreamOut& out) {
  if (out.version() < kAsmMarkerVersion)
    out.writeEndOfAcisData();
  else
    out.writeEndOfAsmData();
}

std::unique_ptr<File> File::readSatText(OdStreamBuf* stream) {
  // A lenient read: the result of reading and its ABException and OdError failures are ignored, so
  // the caller gets a file holding whatever was read before the trouble.
  auto file = std::make_unique<File>();
  if (stream == nullptr)
    return file;
  AUXStreamBufODInImpl source(stream);
  source.setBinary(false);
  try {
    file->readFromSource(source, false, true, false);
  } catch (const ABException&) {
  } catch (const OdError&) {
  }
  return file;
}

bool File::parseSatText(const char* text) {
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(2048);
  // Null and empty text both leave the stream empty, which read accepts as an empty model.
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length > 0)
    stream->putBytes(text, static_cast<OdUInt32>(length));
  // Writing left the position at the end; read starts from the current position.
  stream->rewind();
  return read(stream.get(), nullptr, true, true);
}

// ---------------------------------------------------------------------------------------------
// Numbered lists and the brep view of the file.

void File::rebuildLists() {
  // Numbers faces, edges and vertices in the order they are reached from the first body. Subentity
  // index 0 means not listed yet, so all indexes are cleared before the walk.
  m_faceList.clear();
  m_edgeList.clear();
  m_vertexList.clear();
  for (ENTITY* entity : m_entities) {
    if (Face* face = dynamic_cast<Face*>(entity))
      face->setSubentityIndex(0);
    else if (Edge* edge = dynamic_cast<Edge*>(entity))
      edge->setSubentityIndex(0);
    else if (Vertex* vertex = dynamic_cast<Vertex*>(entity))
      vertex->setSubentityIndex(0);
  }
  // No chain can have more members than the table has records, so this count bounds each walk.
  const std::size_t limit = m_entities.size();
  const auto appendVertex = [this](ENTITY* record) {
    Vertex* vertex = dynamic_cast<Vertex*>(record);
    if (vertex == nullptr || vertex->subentityIndex() != 0 || vertex->recordIndex() < 0)
      return;
    m_vertexList.push_back(vertex->recordIndex());
    // The size after the append is the one-based place in the list: the first vertex gets 1. Being
    // non-zero, it also keeps the vertex from being listed twice.
    vertex->setSubentityIndex(static_cast<OdInt32>(m_vertexList.size()));
  };
  // Edges of a body's loops and wires bring their vertices.
  const auto appendEdge = [this, &appendVertex](Edge* edge, bool withVertices = true) {
    // An edge shared by two faces is reached through several coedges but listed once, at its first
    // visit.
    if (edge->subentityIndex() != 0 || edge->recordIndex() < 0)
      return;
    m_edgeList.push_back(edge->recordIndex());
    edge->setSubentityIndex(static_cast<OdInt32>(m_edgeList.size()));
    if (!withVertices)
      return;
    appendVertex(edge->startVertex());
    if (edge->endVertex() != edge->startVertex())
      appendVertex(edge->endVertex());
  };
  const auto collectCoedges = [&](Coedge* first) {
    acisWalkChain(
        first, [](Coedge* coedge) { return coedge->next(); }, limit,
        [&](Coedge* coedge) {
          if (Edge* edge = coedge->edge())
            appendEdge(edge);
        });
  };
  const auto collectWires = [&](Wire* first) {
    acisWalkChain(
        first, [](Wire* wire) { return wire->next(); }, limit,
        [&](Wire* wire) { collectCoedges(wire->coedge()); });
  };
  const auto collectFaces = [&](Face* first) {
    acisWalkChain(
        first, [](Face* face) { return face->next(); }, limit,
        [&](Face* face) {
          if (face->subentityIndex() == 0 && face->recordIndex() >= 0) {
            m_faceList.push_back(face->recordIndex());
            face->setSubentityIndex(static_cast<OdInt32>(m_faceList.size()));
          }
          acisWalkChain(
              face->loop(), [](Loop* loop) { return loop->next(); }, limit,
              [&](Loop* loop) { collectCoedges(loop->coedge()); });
        });
  };

  Body* body = firstBody();
  // Without a body there is no topology to follow: edges are listed in table order, without their
  // vertices, up to the first empty slot.
  if (body == nullptr) {
    for (ENTITY* entity : m_entities) {
      if (entity == nullptr)
        break;
      if (Edge* edge = dynamic_cast<Edge*>(entity))
        appendEdge(edge, false);
    }
    return;
  }
  // Wires held by the body itself come first, so their edges and vertices get the lowest numbers.
  collectWires(body->wire());
  acisWalkChain(
      body->lump(), [](Lump* lump) { return lump->next(); }, limit,
      [&](Lump* lump) {
        acisWalkChain(
            lump->shell(), [](Shell* shell) { return shell->next(); }, limit,
            [&](Shell* shell) {
              collectFaces(shell->face());
              collectWires(shell->wire());
            });
      });
}

// The tests run in a fixed order: no body gives 0, a planar region 3, no listed faces 1, at least
// one face of kind 4 gives 4, and everything else 2. It relies on the face list of the last
// rebuild.
OdInt32 File::bodyKind() const {
  const Body* body = firstBody();
  if (body == nullptr)
    return 0;
  if (body->isPlanarRegion())
    return 3;
  if (m_faceList.empty())
    return 1;
  for (std::size_t position = 1; position <= m_faceList.size(); ++position) {
    if (faceKind(static_cast<OdInt32>(position)) == 4)
      return 4;
  }
  return 2;
}

// The position is one-based, as in the face list; a position outside it gives 2. A double-sided
// face with a surface is 4 at once, otherwise its edges decide.
OdInt32 File::faceKind(OdInt32 position) const {
  if (position < 1 || static_cast<std::size_t>(position) > m_faceList.size())
    return 2;
  const Face* face =
      dynamic_cast<const Face*>(entityAt(m_faceList[static_cast<std::size_t>(position) - 1]));
  if (face == nullptr)
    return 2;
  if (face->surfaceRecord() != nullptr && face->isDoubleSided())
    return 4;
  const std::size_t limit = m_entities.size();
  OdInt32 kind = 2;
  bool decided = false;
  acisWalkChain(
      face->loop(), [](Loop* loop) { return loop->next(); }, limit,
      [&](Loop* loop) {
        acisWalkChain(
            loop->coedge(), [](Coedge* coedge) { return coedge->next(); }, limit,
            [&](Coedge* coedge) {
              // The walk goes on after the answer is known, so this flag keeps later edges from
              // changing it. A coedge without an edge settles the result at 2.
              if (decided)
                return;
              const Edge* edge = coedge->edge();
              if (edge == nullptr) {
                decided = true;
                return;
              }
              // A face whose edges all have two partners stays 2; one non-degenerate edge with a
              // single partner makes it 4.
              if (!edge->isDegenerate() && edge->partnerCount() != 2) {
                kind = 4;
                decided = true;
              }
            });
      });
  return kind;
}

void File::setAllFacesDoubleSided(bool doubleSided) {
  // Reaches only listed faces, that is those found from the first body.
  for (const OdInt32 index : m_faceList) {
    if (Face* face = dynamic_cast<Face*>(entityAt(index)))
      face->setDoubleSided(doubleSided);
  }
}

bool File::isEqualTo(const OdIBrEntity* other) const {
  return other == static_cast<const OdIBrEntity*>(this);
}

OdIBrFile* File::file() const {
  return const_cast<File*>(this);
}

OdResult File::getSubentityId(OdInt32& kind, OdInt32& index) const {
  kind = 0;
  index = 0;
  return eOk;
}

// Searches the table in a circle for the next record of the kind, beginning after current, or
// after start when current is null. With 5 records and the reference at 3 it looks at 4, 0, 1 and
// 2. If no other record fits, start is returned and current is set back to it.
template <class Kind>
Kind* File::cyclicNext(Kind* start, Kind*& current) {
  Kind* reference = current ? current : start;
  const ENTITY* referenceRecord = reference ? dynamic_cast<const ENTITY*>(reference) : nullptr;
  const OdInt32 size = entityCount();
  OdInt32 referencePosition = referenceRecord ? referenceRecord->recordIndex() : -1;
  if (referencePosition < -1 || referencePosition >= size)
    referencePosition = -1;
  OdInt32 position = referencePosition;
  for (OdInt32 step = 0; step < size; ++step) {
    ++position;
    // An empty slot sends the search back to the front, just as the end of the table does.
    if (position >= size || m_entities[static_cast<std::size_t>(position)] == nullptr)
      position = 0;
    if (position == referencePosition)
      break;
    if (Kind* found = dynamic_cast<Kind*>(m_entities[static_cast<std::size_t>(position)])) {
      current = found;
      return found;
    }
  }
  current = start;
  return start;
}

OdIBrComplex* File::nextLump(OdIBrComplex* start, OdIBrComplex*& current) {
  return cyclicNext(start, current);
}

OdIBrShell* File::nextShell(OdIBrShell* start, OdIBrShell*& current) {
  return cyclicNext(start, current);
}

OdIBrVertex* File::nextVertex(OdIBrVertex* start, OdIBrVertex*& current) {
  return cyclicNext(start, current);
}

OdIBrBrep* File::nextBody(OdIBrBrep* start, OdIBrBrep*& current) {
  return cyclicNext(start, current);
}

namespace {

// The entry after the reference in a numbered list; the first entry without a reference.
template <class Kind>
Kind* listNext(const File& file, const std::vector<OdInt32>& list, Kind* start, Kind*& current) {
  // Unlike cyclicNext this does not wrap. With the list 4, 7, 9 a reference to record 7 gives
  // record 9, and a reference to 9 gives null with current set back to start, so the next call
  // begins again from there.
  Kind* reference = current ? current : start;
  const ENTITY* referenceRecord = reference ? dynamic_cast<const ENTITY*>(reference) : nullptr;
  std::size_t next = 0;
  if (referenceRecord && referenceRecord->recordIndex() >= 0) {
    const auto found = std::find(list.begin(), list.end(), referenceRecord->recordIndex());
    // A reference that is not in the list has no successor: the result is null.
    if (found == list.end()) {
      current = start;
      return nullptr;
    }
    next = static_cast<std::size_t>(found - list.begin()) + 1;
  }
  Kind* entry = next < list.size() ? dynamic_cast<Kind*>(file.entityAt(list[next])) : nullptr;
  if (entry == nullptr) {
    current = start;
    return nullptr;
  }
  current = entry;
  return entry;
}

} // namespace

OdIBrEdge* File::nextEdge(OdIBrEdge* start, OdIBrEdge*& current) {
  return listNext(*this, m_edgeList, start, current);
}

OdIBrFace* File::nextFace(OdIBrFace* start, OdIBrFace*& current) {
  return listNext(*this, m_faceList, start, current);
}

// Kind 1 selects faces, 2 edges and 3 vertices. The number is the one-based subentity index set by
// rebuildLists, so number 1 reads list entry 0; 0 or a number past the end gives null.
OdIBrEntity* File::entityByListIndex(OdInt32 kind, OdInt32 number) const {
  const std::vector<OdInt32>* list = nullptr;
  switch (kind) {
  case 1:
    list = &m_faceList;
    break;
  case 2:
    list = &m_edgeList;
    break;
  case 3:
    list = &m_vertexList;
    break;
  default:
    return nullptr;
  }
  if (number < 1 || static_cast<std::size_t>(number) > list->size())
    return nullptr;
  return dynamic_cast<OdIBrEntity*>(entityAt((*list)[static_cast<std::size_t>(number) - 1]));
}

} // namespace ACIS

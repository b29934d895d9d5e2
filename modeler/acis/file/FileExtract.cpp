// ACIS::File: reading one body per file, splitting, extracting faces and bodies into new files,
// merging files, and setting or removing colours, materials and mappers.
#include "modeler/acis/file/File.h"

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/colours/ColourAttributes.h"
#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/entities/EntityFactory.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"
#include "modeler/acis/subtypes/Subtype.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/acis/topology/Vertex.h"
#include "modeler/acis/topology/Wire.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ACIS {

namespace {

// Empty slots are harmless here: a dynamic_cast of a null pointer gives null, so such a slot adds
// 0.
OdInt32 bodiesIn(const File& file) {
  OdInt32 count = 0;
  for (OdInt32 i = 0; i < file.entityCount(); ++i)
    count += dynamic_cast<const Body*>(file.entityAt(i)) != nullptr ? 1 : 0;
  return count;
}

// Resets the selection mode when an operation ends, also by an exception.
class ModeScope {
public:
  ModeScope(OdInt32& mode, OdInt32 value) : m_mode(mode) { m_mode = value; }
  // The destructor sets kSelectNone instead of the earlier value, so scopes must not be nested:
  // the end of an inner scope would switch collecting off for the outer operation. It writes
  // through a reference to the file's member, so the file has to outlive the scope.
  ~ModeScope() { m_mode = File::kSelectNone; }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;

private:
  OdInt32& m_mode;
};

// The kind is recognised by its type name at the given version, not by a class. Only the first 8
// characters are compared, so a longer name that starts with subshell matches too.
bool isSubshell(const ENTITY* entity, OdInt32 version) {
  const OdAnsiString name = entity->typeName(version);
  return std::strncmp(name.chars(), "subshell", 8) == 0;
}

} // namespace

// With three leading bodies splitBodies appends three new files and the file read here is dropped;
// with one body that file itself is handed over without a copy. A failed read returns before
// versionWord is written, while a data set without a body returns false with the word already set.
bool File::readBodies(OdStreamBuf* stream, OdUInt32* versionWord, bool noGeometryCounts,
                      std::vector<std::unique_ptr<File>>& files) {
  auto file = std::make_unique<File>();
  OdUInt32 word = 0;
  if (!file->read(stream, &word, noGeometryCounts, false))
    return false;
  if (versionWord)
    *versionWord = word;
  if (file->splitBodies(files))
    return true;
  if (bodiesIn(*file) == 0)
    return false;
  files.push_back(std::move(file));
  return true;
}

// The hook only pushes indexes, so duplicates are expected and collectClosure removes them. Bodies
// are refused in both modes, which is why extractBody and selectFaceOwners add the body
// themselves. In face mode the refusal of faces, shells and lumps keeps the closure of one face
// from spreading through its owners and neighbours into the rest of the model.
void File::collectForWrite(ENTITY* entity) {
  if (m_selectionMode == kSelectNone || entity == nullptr)
    return;
  if (dynamic_cast<Body*>(entity))
    return;
  if (m_selectionMode == kSelectFace &&
      (dynamic_cast<Shell*>(entity) || dynamic_cast<Face*>(entity) || dynamic_cast<Lump*>(entity) ||
       dynamic_cast<Wire*>(entity) || isSubshell(entity, m_version)))
    return;
  m_selection.push_back(entity->recordIndex());
}

// The closure is built in passes until one adds nothing. If the start record yields 7, 3 and 7,
// the selection becomes 3, 7 and both are followed; if they add 7 and 9, only 9 is fresh in the
// next pass, and when 9 adds nothing new the loop ends. Cycles of pointers therefore end as well.
// The start record gets in only if some followed record refers to it and the mode admits its kind.
// The selection mode must be set beforehand, or nothing is collected.
void File::collectClosure(ENTITY* entity) {
  // The selection holds record indexes that entityAt later uses as table positions, so both must
  // agree before the first one is collected.
  renumber();
  m_selection.clear();
  entity->resolvePointers(true);
  std::vector<OdInt32> followed;
  for (;;) {
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
    // The records that entered since the last pass are followed in turn.
    std::vector<OdInt32> fresh;
    // set_difference needs both ranges sorted, which is why the selection is sorted again in each
    // pass and followed is a copy of the sorted state.
    std::set_difference(m_selection.begin(), m_selection.end(), followed.begin(), followed.end(),
                        std::back_inserter(fresh));
    if (fresh.empty())
      break;
    // The copy is taken before the calls below, because they append to m_selection. For the same
    // reason the loop runs over fresh and not over the selection itself.
    followed = m_selection;
    for (const OdInt32 index : fresh)
      if (ENTITY* record = entityAt(index))
        record->resolvePointers(true);
  }
}

// This has to run after collectClosure, which clears the selection, and before numberSelection,
// which overwrites the indexes read here. A missing owner ends the climb, and the owners above it
// are left out.
void File::selectFaceOwners(Face* face) {
  Shell* shell = face->shell();
  Lump* lump = shell ? shell->lump() : nullptr;
  Body* body = lump ? lump->body() : nullptr;
  for (const ENTITY* owner : {static_cast<const ENTITY*>(body), static_cast<const ENTITY*>(lump),
                              static_cast<const ENTITY*>(shell), static_cast<const ENTITY*>(face)})
    if (owner)
      m_selection.push_back(owner->recordIndex());
  std::sort(m_selection.begin(), m_selection.end());
  // A record listed twice would take two positions in numberSelection and leave a gap in the
  // numbers written.
  m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
}

// For the selection 0, 4, 9 the records in those slots get the indexes 0, 1, 2 and every other
// record -1. From here on a record's index is no longer its table position, so the caller must
// call renumber before anything relies on that again.
OdInt32 File::numberSelection() {
  for (ENTITY* entity : m_entities)
    if (entity)
      entity->setRecordIndex(-1);
  // Indexes are read before the renumbering overwrites them.
  std::vector<ENTITY*> selected;
  selected.reserve(m_selection.size());
  // An index outside the table, or an empty slot, keeps its place as null: the later records are
  // not moved up, and the returned size counts it.
  for (const OdInt32 index : m_selection)
    selected.push_back(index >= 0 && index < entityCount() ? m_entities[std::size_t(index)]
                                                           : nullptr);
  for (std::size_t i = 0; i < selected.size(); ++i)
    if (selected[i])
      selected[i]->setRecordIndex(static_cast<OdInt32>(i));
  return static_cast<OdInt32>(selected.size());
}

// This depends on numberSelection having run, since a negative index is what marks a record as not
// selected. An edge whose coedge is outside the selection would be written with -1 for it; the
// partner, a coedge of the same edge, stands in. The change is made in the source model's edge,
// not in a copy.
void File::fixSelectionEdges() {
  for (ENTITY* entity : m_entities) {
    auto* edge = dynamic_cast<Edge*>(entity);
    if (!edge || edge->recordIndex() < 0)
      continue;
    Coedge* coedge = edge->coedge();
    if (coedge && coedge->recordIndex() < 0 && coedge->partner())
      edge->setCoedge(coedge->partner());
  }
}

// This is meant for a freshly read copy. A vertex may name an edge that was outside the selection;
// that reference was written as -1, so the vertex has no edge after reading. The first edge in
// table order that ends at the vertex is taken, because later ones find the link already set.
void File::relinkVertexEdges() {
  for (ENTITY* entity : m_entities) {
    auto* edge = dynamic_cast<Edge*>(entity);
    if (!edge)
      continue;
    for (ENTITY* end : {edge->startVertex(), edge->endVertex()}) {
      auto* vertex = dynamic_cast<Vertex*>(end);
      if (vertex && !vertex->edge())
        vertex->setEdge(edge);
    }
  }
}

void File::writeSelectionAsSat(OdStreamBuf* stream) {
  // numberSelection gave selected record i the index i, every other record -1.
  std::vector<ENTITY*> selected;
  OdInt32 bodies = 0;
  for (ENTITY* entity : m_entities)
    if (entity && entity->recordIndex() >= 0)
      selected.push_back(entity);
  // References are written as record indexes, so the records must appear in index order for a
  // number to match the position of its record in the text.
  std::sort(selected.begin(), selected.end(),
            [](const ENTITY* a, const ENTITY* b) { return a->recordIndex() < b->recordIndex(); });
  // The count is the position after the last body, not a tally: a body at position 0 gives 1, one
  // at position 2 gives 3. Without a body the header still gets 1.
  for (std::size_t i = 0; i < selected.size(); ++i)
    if (dynamic_cast<Body*>(selected[i]))
      bodies = static_cast<OdInt32>(i) + 1;
  AUXStreamBufODOutImpl sink(stream);
  AUXStreamOutTextOD out(&sink, m_version, m_resabs);
  out.setNoGeometryCounts(m_defaultNoGeometryCounts);
  // Subtype numbers from an earlier write must not carry over, as this text starts its own
  // numbering.
  clearSubtypeNumbers();
  writeHeaderLines(out, static_cast<OdInt32>(selected.size()), bodies > 0 ? bodies : 1);
  for (ENTITY* entity : selected)
    acisWriteEntityRecord(entity, out);
  writeEndMarker(out);
}

// The source model itself is altered for the time of the write and put back afterwards. The caller
// must have set kSelectFace: with no mode the closure stays empty and only the face and its owners
// would be written. The steps depend on each other: closure, owners, numbering, links, edge
// repair, writing.
std::unique_ptr<File> File::extractFace(Face* face) {
  collectClosure(face);
  selectFaceOwners(face);
  numberSelection();
  Shell* shell = face->shell();
  Lump* lump = shell ? shell->lump() : nullptr;
  Body* body = lump ? lump->body() : nullptr;
  // The present first members are remembered before the links are changed, so that Restore can put
  // them back.
  Face* firstFace = shell ? shell->face() : nullptr;
  Shell* firstShell = lump ? lump->shell() : nullptr;
  Lump* firstLump = body ? body->lump() : nullptr;
  struct Restore {
    File* file;
    Shell* shell;
    Lump* lump;
    Body* body;
    Face* firstFace;
    Shell* firstShell;
    Lump* firstLump;
    // Running in a destructor, this also restores the source when writing or reading throws. The
    // renumbering replaces the -1 and selection indexes by table positions again.
    ~Restore() {
      file->renumber();
      file->clearSubtypeNumbers();
      if (shell)
        shell->setFace(firstFace);
      if (lump)
        lump->setShell(firstShell);
      if (body)
        body->setLump(firstLump);
    }
  } restore{this, shell, lump, body, firstFace, firstShell, firstLump};
  // Body, lump and shell each point to their first member only. If the face is the third of its
  // shell, the shell would refer to a face outside the selection, written as -1, and the copy
  // would lose the way down to its face. The links are therefore turned to this face's own chain
  // of owners.
  if (shell)
    shell->setFace(face);
  if (lump)
    lump->setShell(shell);
  if (body)
    body->setLump(lump);
  fixSelectionEdges();
  const OdMemoryStreamPtr text = OdMemoryStream::createWithPageSize(2048);
  writeSelectionAsSat(text.get());
  text->rewind();
  std::unique_ptr<File> copy = readSatText(text.get());
  // The result of the read is not reported, so the copy may have no face at all and the lookup is
  // tested. Double-sided makes faceKind give 4 for the face.
  if (OdIBrEntity* first = copy->entityByListIndex(1, 1))
    if (auto* copiedFace = dynamic_cast<Face*>(first))
      copiedFace->setDoubleSided(true);
  copy->relinkVertexEdges();
  return copy;
}

// The caller must have set kSelectBody for the closure to collect anything. Unlike extractFace,
// this changes only numbers in the source and no links, so Restore has only those to put back.
std::unique_ptr<File> File::extractBody(Body* body) {
  collectClosure(body);
  // The hook refuses bodies, so the body is added by hand. It goes to the front and the selection
  // is not sorted again: with the body at index 1 and a closure of 5, 6 the selection is 1, 5, 6,
  // and the body becomes record 0 of the text.
  m_selection.insert(m_selection.begin(), body->recordIndex());
  numberSelection();
  struct Restore {
    File* file;
    ~Restore() {
      file->renumber();
      file->clearSubtypeNumbers();
    }
  } restore{this};
  const OdMemoryStreamPtr text = OdMemoryStream::createWithPageSize(2048);
  writeSelectionAsSat(text.get());
  text->rewind();
  std::unique_ptr<File> copy = readSatText(text.get());
  copy->relinkVertexEdges();
  return copy;
}

// The file argument is left alone when there is no such face. The mode scope surrounds the
// extraction because extractFace does not set the mode itself.
bool File::extractFaceByIndex(OdInt32 number, std::unique_ptr<File>& file) {
  auto* face = dynamic_cast<Face*>(entityByListIndex(1, number));
  if (!face)
    return false;
  const ModeScope mode(m_selectionMode, kSelectFace);
  file = extractFace(face);
  return file != nullptr;
}

bool File::splitBodies(std::vector<std::unique_ptr<File>>& files) {
  const ModeScope mode(m_selectionMode, kSelectBody);
  std::vector<Body*> bodies;
  // Only the unbroken run of bodies at the start of the table counts, after an asmheader if there
  // is one. For asmheader, body, body, lump the loop stops at the lump with two bodies. Reading
  // and merging keep the bodies in front for this.
  std::size_t i = (!m_entities.empty() && isAsmHeaderRecord(m_entities.front())) ? 1 : 0;
  for (; i < m_entities.size(); ++i) {
    auto* body = dynamic_cast<Body*>(m_entities[i]);
    if (!body)
      break;
    bodies.push_back(body);
  }
  if (bodies.size() < 2)
    return false;
  // The bodies were gathered as pointers beforehand, so the renumbering within each extraction
  // does not affect this loop.
  for (Body* body : bodies)
    files.push_back(extractBody(body));
  return true;
}

namespace {

// The curve of the coedge's edge, or the point of its start vertex.
void contribute(const Coedge* coedge, std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                std::vector<OdGePoint3d>& points) {
  const Edge* edge = coedge ? coedge->edge() : nullptr;
  if (!edge)
    return;
  // The returned curve is owned by the caller from here on, and the list takes it over.
  if (OdGeCurve3d* curve = edge->getCurve()) {
    curves.emplace_back(curve);
    return;
  }
  // An edge without a curve is represented by a point; its start vertex is enough for that.
  if (const auto* vertex = dynamic_cast<const Vertex*>(edge->startVertex()))
    points.push_back(vertex->position());
}

} // namespace

void File::faceBoundaryCurves(Face* face, std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                              std::vector<OdGePoint3d>& points) {
  // No chain of distinct records can be longer than the table, so its size bounds both the walk
  // over the loops and the walk over each loop's coedges.
  const auto limit = static_cast<std::size_t>(entityCount());
  acisWalkChain(
      face->loop(), [](const Loop* loop) { return loop->next(); }, limit,
      [&](const Loop* loop) {
        acisWalkChain(
            loop->coedge(), [](const Coedge* coedge) { return coedge->next(); }, limit,
            [&](const Coedge* coedge) { contribute(coedge, curves, points); });
      });
}

void File::wireCurves(std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                      std::vector<OdGePoint3d>& points) {
  // The marks are shared by all wires, so a coedge reached from two wires contributes once. Record
  // indexes serve as subscripts, so the table must be numbered; an index of -1 or one past the end
  // throws.
  std::vector<bool> visited(m_entities.size(), false);
  for (ENTITY* entity : m_entities) {
    const auto* wire = dynamic_cast<const Wire*>(entity);
    if (!wire)
      continue;
    const Coedge* start = wire->coedge();
    // A walk ends in one of three ways: at a null next, at a coedge already marked, or back at its
    // start. A ring 10, 11, 12 contributes three times and stops when next leads to 10 again.
    for (const Coedge* coedge = start; coedge;) {
      const OdInt32 index = coedge->recordIndex();
      if (index < 0 || static_cast<std::size_t>(index) >= visited.size())
        throw OdError(eInvalidIndex);
      if (visited[std::size_t(index)])
        break;
      visited[std::size_t(index)] = true;
      contribute(coedge, curves, points);
      coedge = coedge->next();
      if (coedge == start)
        break;
    }
  }
}

bool File::facesToFiles(std::vector<std::unique_ptr<File>>& files,
                        std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                        std::vector<OdGePoint3d>& points) {
  // The loop runs over a copy of the list, so it does not depend on the file's own list staying
  // unchanged during the extractions.
  const std::vector<OdInt32> faces = faceList();
  // Only curves are tested, not points. One face with a loop and no curves gives boundary curves;
  // the same face beside one wire curve becomes a file, as do two faces. With no faces the loop
  // has nothing to do and the result is still true.
  if (!curves.empty() || faces.size() != 1) {
    for (const OdInt32 index : faces) {
      auto* face = dynamic_cast<Face*>(entityAt(index));
      if (!face)
        continue;
      // Extraction may hand an edge its partner coedge: every edge's choice is restored.
      std::vector<std::pair<Edge*, Coedge*>> chosen;
      for (ENTITY* entity : m_entities)
        if (auto* edge = dynamic_cast<Edge*>(entity))
          chosen.emplace_back(edge, edge->coedge());
      files.push_back(extractFace(face));
      // The choice is restored after each face, so the next extraction starts from the source's
      // own coedges.
      for (const auto& [edge, coedge] : chosen)
        edge->setCoedge(coedge);
    }
    return true;
  }
  auto* face = dynamic_cast<Face*>(entityAt(faces.front()));
  // A face without a loop has no boundary to hand out, so it is extracted as a file instead.
  if (face && face->loop())
    faceBoundaryCurves(face, curves, points);
  else if (face)
    files.push_back(extractFace(face));
  return true;
}

bool File::explodeToCurvesAndFaces(std::vector<std::unique_ptr<File>>& files,
                                   std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                                   std::vector<OdGePoint3d>& points) {
  const ModeScope mode(m_selectionMode, kSelectFace);
  // The wires come first because facesToFiles decides by whether curves is empty. Curves the
  // caller already had in the list count there too.
  wireCurves(curves, points);
  return facesToFiles(files, curves, points);
}

// Ownership moves with the pointers; no record is copied. Null entries and this file itself are
// skipped, and a file listed twice has nothing left the second time.
bool File::mergeFiles(const std::vector<File*>& files, bool roundTrip) {
  if (files.empty())
    return true;
  std::size_t entityCount = m_entities.size();
  std::size_t subtypeCount = m_subtypes.size();
  for (const File* file : files) {
    if (file && file != this) {
      entityCount += file->m_entities.size();
      subtypeCount += file->m_subtypes.size();
    }
  }
  // With the room reserved up front, the push_back calls below do not reallocate, so they cannot
  // fail while records are between two tables.
  m_entities.reserve(entityCount);
  m_subtypes.reserve(subtypeCount);
  // This is decided once, before anything is moved in. The first usable file then supplies version
  // and units even if it has no records.
  bool adoptHeader = m_entities.empty();
  for (File* file : files) {
    if (!file || file == this)
      continue;
    if (adoptHeader) {
      m_version = file->m_version;
      m_units = file->m_units;
      adoptHeader = false;
    }
    std::vector<ENTITY*> moved;
    moved.swap(file->m_entities);
    if (!moved.empty() && file->isAsmHeaderRecord(moved.front())) {
      ENTITY* header = moved.front();
      header->setFile(nullptr);
      delete header;
      // The table was already swapped out of the file, so the slot is emptied here by hand; the
      // loop below skips it.
      moved.front() = nullptr;
    }
    for (ENTITY* entity : moved) {
      if (!entity)
        continue;
      entity->setFile(this);
      m_entities.push_back(entity);
    }
    for (SUBTYPE_OBJECT* subtype : file->m_subtypes) {
      subtype->setFile(this);
      m_subtypes.push_back(subtype);
    }
    file->m_subtypes.clear();
    file->m_subtypeCounter = 0;
    file->m_faceList.clear();
    file->m_edgeList.clear();
    file->m_vertexList.clear();
  }
  // Numbers given in different files may coincide, so all are dropped now that the subtype objects
  // share one table.
  clearSubtypeNumbers();
  if (!m_entities.empty()) {
    const auto begin = m_entities.begin() + (isAsmHeaderRecord(m_entities.front()) ? 1 : 0);
    // The partition is stable: asmheader, B1, L1 merged with B2, L2 becomes asmheader, B1, B2, L1,
    // L2. splitBodies relies on the bodies being in front, and the asmheader keeps the first slot.
    std::stable_partition(begin, m_entities.end(),
                          [](const ENTITY* entity) { return dynamic_cast<const Body*>(entity); });
  }
  renumber();
  if (roundTrip) {
    const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(2048);
    const bool noGeometryCounts = m_defaultNoGeometryCounts;
    // The flags combine form and version: version 400 is 0x190, which gives 0x2000190. If the
    // write is refused, the result is false but the records have already been moved into this
    // file.
    if (!write(stream.get(), kSabWord | (static_cast<OdUInt32>(m_version) & kVersionMask),
               noGeometryCounts))
      return false;
    stream->rewind();
    // One-body checking is off, since a merged model may well have several bodies.
    return read(stream.get(), nullptr, noGeometryCounts, false);
  }
  return true;
}

namespace {

// Removes every owned attribute of class T from the file's records; whether one went.
template <class T>
bool removeOwned(File& file) {
  bool removed = false;
  // Destroyed attributes empty their slots: each slot is read when it is reached.
  for (OdInt32 i = 0; i < file.entityCount(); ++i) {
    auto* attribute = dynamic_cast<T*>(file.entityAt(i));
    // An attribute without an owner stays in the table, because removal goes through the owner.
    if (!attribute || !attribute->owner())
      continue;
    attribute->owner()->removeAndDestroyAttrib(attribute);
    removed = true;
  }
  return removed;
}

} // namespace

// Records behind a removed slot move up, so their indexes no longer match their positions until
// renumber is called.
void File::compactTable() {
  m_entities.erase(std::remove(m_entities.begin(), m_entities.end(), nullptr), m_entities.end());
}

void File::removeMaterialMappers() {
  removeOwned<Adesk_MaterialMapper>(*this);
  // The order matters: compacting shifts the records, renumber gives them their new positions, and
  // the lists, which hold such indexes, are built last.
  compactTable();
  renumber();
  rebuildLists();
}

void File::removeMaterials() {
  removeOwned<Adesk_material>(*this);
  compactTable();
  renumber();
  rebuildLists();
}

// A colour may be stored in one of three attribute classes, so three passes empty the slots before
// the table is compacted once.
void File::removeColors() {
  removeOwned<Adesk_attached_color>(*this);
  removeOwned<Adesk_attached_truecolor>(*this);
  removeOwned<AttribST_attached_rgb_color>(*this);
  compactTable();
  renumber();
  rebuildLists();
}

void File::setColorAll(OdUInt32 trueColor, OdUInt16 colorIndex, OdUInt32 kinds, bool keepExisting) {
  bool removed = false;
  // New attributes append themselves and removed ones empty their slots: only the slots there
  // before are visited, each read when it is reached.
  const std::size_t count = m_entities.size();
  // The table is indexed, not iterated, because an appended attribute may reallocate the vector.
  for (std::size_t i = 0; i < count; ++i) {
    if (auto* colored = dynamic_cast<ColoredEntity*>(m_entities[i]))
      removed |= colored->setColor(trueColor, colorIndex, true, keepExisting, kinds);
  }
  if (removed)
    compactTable();
  // This runs even when nothing was removed, because new attributes may have been appended.
  renumber();
  rebuildLists();
}

void File::setEntityColor(ENTITY* entity, OdUInt32 trueColor, OdUInt16 colorIndex, OdUInt32 kinds,
                          bool keepExisting) {
  auto* colored = dynamic_cast<ColoredEntity*>(entity);
  if (!colored)
    return;
  // Each later call is joined with |=, which does not short-circuit, so every edge of the loop is
  // coloured even after a change was noted.
  bool changed = colored->setColor(trueColor, colorIndex, false, keepExisting, kinds);
  if (auto* face = dynamic_cast<Face*>(entity)) {
    if (const Loop* loop = face->loop()) {
      acisWalkChain(
          loop->coedge(), [](const Coedge* coedge) { return coedge->next(); },
          static_cast<std::size_t>(entityCount()),
          [&](const Coedge* coedge) {
            if (Edge* edge = coedge->edge())
              changed |= edge->setColor(trueColor, colorIndex, false, keepExisting, kinds);
          });
    }
  }
  if (changed)
    compactTable();
  renumber();
}

void File::setMaterialAll(OdUInt64 materialId, bool onlyWithout) {
  bool changed = false;
  const std::size_t count = m_entities.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto* face = dynamic_cast<Face*>(m_entities[i]);
    OdUInt64 existing = 0;
    // The value fetched into existing is not used; only whether the face has a material counts.
    // Without onlyWithout the lookup is skipped.
    if (face && (!onlyWithout || !face->getMaterial(existing)))
      changed |= face->setMaterial(materialId);
  }
  if (changed)
    compactTable();
  renumber();
  rebuildLists();
}

void File::setMapperAll(OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                        const OdGeMatrix3d& matrix, bool onlyWithout) {
  const std::size_t count = m_entities.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto* face = dynamic_cast<Face*>(m_entities[i]);
    OdGeMatrix3d existing;
    OdUInt8 codes[3] = {};
    if (face && (!onlyWithout || !face->getMaterialMapper(existing, codes[0], codes[1], codes[2])))
      face->setMaterialMapper(projection, tiling, autoTransform, matrix);
  }
  // The mapper calls give no result that is looked at here, so the table is compacted in any case;
  // without empty slots that changes nothing.
  compactTable();
  renumber();
  rebuildLists();
}

bool File::setFaceMaterial(OdInt32 number, OdUInt64 materialId) {
  // Kind 1 addresses the face list. The cast also covers a number without a face, and the steps
  // below then run on an unchanged model.
  if (auto* face = dynamic_cast<Face*>(entityByListIndex(1, number)))
    face->setMaterial(materialId);
  compactTable();
  renumber();
  rebuildLists();
  return true;
}

bool File::setFaceMapper(OdInt32 number, OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                         const OdGeMatrix3d& matrix) {
  if (auto* face = dynamic_cast<Face*>(entityByListIndex(1, number)))
    face->setMaterialMapper(projection, tiling, autoTransform, matrix);
  compactTable();
  renumber();
  rebuildLists();
  return true;
}

} // namespace ACIS

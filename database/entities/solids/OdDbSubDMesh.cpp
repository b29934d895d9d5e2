// Subdivision mesh: its data, the DWG and DXF readers and writers, and the smoothed mesh.
#include "database/entities/solids/OdDbSubDMesh.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/solids/OdDbSubDMeshImpl.h"
#include "runtime/objects/OdError.h"

OD_RX_DEFINE_CLASS(OdDbSubDMesh, OdDbEntity, &OdDbSubDMesh::pseudoConstructor, .dwgVersion = 29,
                   .maintVersion = 0, .proxyFlags = 0, .dxfName = u"MESH",
                   .appName = u"AcDbSubDMesh|Description: AutoCAD subD mesh", .customFlags = 131,
                   .className = u"AcDbSubDMesh")

void OdDbSubDMesh::setClassDescriptor(OdRxClass* descriptor) {
  // The descriptor is kept in one static pointer shared by the whole class, so a later call
  // replaces it for every mesh.
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSubDMesh, OdDbSubDMeshImpl)

namespace {

// writeDxfFields puts this marker before the mesh's own groups, and readDxfFields refuses the data
// without it, so both must use the same text.
const OdChar kSubDMeshMarker[] = u"AcDbSubDMesh";

// Appends while the next group has the code; the first other group is put back.
template <class Read>
void readRepeated(OdDbDxfFiler* filer, int groupCode, Read read) {
  // The end is tested before each nextItem, so a run that closes the subclass data stops without
  // reading into what follows.
  while (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() != groupCode) {
      // The caller's own loop has to see this group, since it usually starts the next section.
      // Without the push back its code would be lost and its value misread.
      filer->pushBackItem();
      return;
    }
    read();
  }
}

// The fewest bits a DWG item can take: a bit double or bit long at least 2.
constexpr OdUInt32 kMinPointBits = 6;
// These minimums go to checkedCount together with each count read from the file. A point is three
// bit doubles, so 3 × 2 = 6 bits; a pair is two bit longs, so 2 × 2 = 4.
constexpr OdUInt32 kMinValueBits = 2;
constexpr OdUInt32 kMinPairBits = 4;

// Colours in DXF take the colour groups shifted by one: 63, 421, 431.
constexpr int kColorGroupOffset = 1;

// The per-vertex xrecords, each element one triple of groups from its first code.
const OdChar kTextureCoordinatesRecord[] = u"ADSK_XREC_SUBDVERTEXTEXCOORDS";
const OdChar kNormalsRecord[] = u"ADSK_XREC_SUBDVERTEXNORMALS";
const OdChar kColorsRecord[] = u"ADSK_XREC_SUBDVERTEXCOLORS";
// The channel is added to the first code: texture coordinates use groups 43 to 45, normals 40 to
// 42 and colours 70 to 72. Changing one of these makes the records in existing drawings
// unreadable, because loadTriples looks for the first code.
constexpr int kTextureCoordinateGroup = 43;
constexpr int kNormalGroup = 40;
constexpr int kColorGroup = 70;

// One triple per element; an empty array leaves the xrecord as it is.
template <class Element, class MakeGroup>
void storeTriples(OdDbObject* object, const OdChar* name, const OdArray<Element>& elements,
                  MakeGroup makeGroup) {
  if (elements.isEmpty())
    return;
  // The head keeps hold of the whole chain while the last item is where the next group is linked.
  // Two vertices give one chain of six groups.
  OdResBufPtr head;
  OdResBufPtr last;
  for (const Element& element : elements) {
    for (int channel = 0; channel < 3; ++channel) {
      const OdResBufPtr group = makeGroup(element, channel);
      if (head.isNull())
        head = group;
      else
        last->setNext(group.get());
      last = group;
    }
  }
  // The data are replaced: appending would double them with every save.
  object->openOrCreateExtensionXrecord(OdString(name))->setFromResBufChain(head.get());
}

// Calls `add` with each complete triple that starts with the group code.
template <class Add>
void loadTriples(OdDbDictionary* dictionary, const OdChar* name, int firstGroup, Add add) {
  // An entry of another class casts to null here and is treated like a record that holds nothing.
  const OdDbXrecordPtr record =
      OdDbXrecord::cast(dictionary->openEntryByName(OdString(name), OdDb::kForRead).get());
  if (record.isNull())
    return;
  OdResBufPtr item = record->getResBufChain();
  while (!item.isNull()) {
    // Groups in front of a triple are skipped one at a time until the first code turns up. The
    // codes of the second and third group are not compared; they are taken by position.
    if (item->groupCode() != firstGroup) {
      item = item->next();
      continue;
    }
    const OdResBufPtr second = item->next();
    const OdResBufPtr third = second.isNull() ? OdResBufPtr() : second->next();
    // A chain that ends inside a triple drops the incomplete rest. With groups 43, 44, 45, 43, 44
    // the first three give one point and the last two are ignored.
    if (third.isNull())
      return;
    add(item.get(), second.get(), third.get());
    item = third->next();
  }
}

} // namespace

// --- OdDbSubDMeshImpl ---

void OdDbSubDMeshImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // An object without an id gets neither the xrecords nor the anonymous block; only the base class
  // part has run for it.
  if (object->objectId().isNull())
    return;
  // The per-vertex arrays are not part of writeDwgData or writeDxfData, so these xrecords are the
  // way they reach the file. composeForLoad reads them back under the same names and codes.
  if (version > OdDb::kAC1009) {
    storeTriples(object, kTextureCoordinatesRecord, m_textureCoordinates,
                 [](const OdGePoint3d& point, int channel) {
                   return OdResBuf::newRbDouble(kTextureCoordinateGroup + channel, point[channel]);
                 });
    storeTriples(object, kNormalsRecord, m_normals, [](const OdGeVector3d& normal, int channel) {
      return OdResBuf::newRbDouble(kNormalGroup + channel, normal[channel]);
    });
    storeTriples(object, kColorsRecord, m_vertexColors,
                 [](const OdCmPackedColor& color, int channel) {
                   // The shifts are 16, 8 and 0. The colour 0xFF8040 is therefore stored as 255 in
                   // group 70, 128 in group 71 and 64 in group 72.
                   const OdUInt32 shift = 16 - 8 * channel; // red, green, blue
                   return OdResBuf::newRbInt16(kColorGroup + channel,
                                               OdInt16((color.color() >> shift) & 0xFF));
                 });
  }
  if (version < OdDb::kAC1012)
    oddbExplodeIntoAnonymousBlock(static_cast<OdDbEntity*>(object), version, true);
}

void OdDbSubDMeshImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (dictionaryId.isNull())
    return;
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObjectOrNull().get());
  if (dictionary.isNull())
    return;
  // The arrays are emptied because the loads below append; composing twice would otherwise double
  // them. This happens only once a dictionary has been opened, so a mesh without one keeps what it
  // holds.
  m_textureCoordinates.clear();
  m_normals.clear();
  m_vertexColors.clear();
  loadTriples(dictionary.get(), kTextureCoordinatesRecord, kTextureCoordinateGroup,
              [this](const OdResBuf* x, const OdResBuf* y, const OdResBuf* z) {
                m_textureCoordinates.append(
                    OdGePoint3d(x->getDouble(), y->getDouble(), z->getDouble()));
              });
  loadTriples(dictionary.get(), kNormalsRecord, kNormalGroup,
              [this](const OdResBuf* x, const OdResBuf* y, const OdResBuf* z) {
                m_normals.append(OdGeVector3d(x->getDouble(), y->getDouble(), z->getDouble()));
              });
  loadTriples(dictionary.get(), kColorsRecord, kColorGroup,
              [this](const OdResBuf* red, const OdResBuf* green, const OdResBuf* blue) {
                OdCmPackedColor color;
                // Each channel was stored as a 16-bit integer from 0 to 255, so narrowing it to a
                // byte gives back the stored value.
                color.setRGB(OdUInt8(red->getInt16()), OdUInt8(green->getInt16()),
                             OdUInt8(blue->getInt16()));
                m_vertexColors.append(color);
              });
}

// The cast is unchecked. It relies on the pseudo constructor pairing each mesh with an
// OdDbSubDMeshImpl. The result is not const even for a const mesh, so callers that opened for read
// must not change it.
OdDbSubDMeshImpl* OdDbSubDMeshImpl::getImpl(const OdDbSubDMesh* mesh) {
  return static_cast<OdDbSubDMeshImpl*>(OdDbObjectImpl::getImpl(mesh));
}

// Both readers call this first because they only append. A new data field that the readers fill
// must be cleared here too, or a second read into the same object would mix old and new data.
void OdDbSubDMeshImpl::clearData() {
  m_creaseBlend = false;
  m_level = 0;
  m_vertices.clear();
  m_faces.clear();
  m_edges.clear();
  m_creases.clear();
  m_overrides.clear();
  m_textureCoordinates.clear();
  m_normals.clear();
  m_vertexColors.clear();
}

// The reference points into m_overrides and holds only until the next append to that array. The
// readers finish one entry before they ask for another.
OdDbSubDMeshOverrideEntry& OdDbSubDMeshImpl::appendOverrideEntry() {
  m_overrides.append(OdDbSubDMeshOverrideEntry());
  return m_overrides.last();
}

// Reads the items in exactly the order in which writeDwgData writes them; DWG data carry no group
// codes, so one item more or less would shift everything after it. The edges are completed only
// after the whole block has been read.
OdResult OdDbSubDMeshImpl::readDwgData(OdDbDwgFiler* filer) {
  clearData();
  try {
    // The leading number, written as 2, is read to move past it; its value does not affect the
    // rest.
    filer->readInt16();
    m_creaseBlend = filer->readBool();
    // Only the low byte is kept, so the level lies between 0 and 255.
    m_level = OdUInt8(filer->readInt32() & 0xFF);
    for (OdUInt32 i = filer->checkedCount(filer->readInt32(), kMinPointBits); i > 0; --i)
      m_vertices.append(filer->readPoint3d());
    // This count is of list entries, not of faces. Each face is its corner count followed by that
    // many vertex indices, so a triangle and a quad take 4 + 5 = 9 entries.
    for (OdUInt32 i = filer->checkedCount(filer->readInt32(), kMinValueBits); i > 0; --i)
      m_faces.append(filer->readInt32());
    // Here the count is of edges, and each one adds two entries to m_edges. Edge e lies at 2e and
    // 2e + 1.
    for (OdUInt32 i = filer->checkedCount(filer->readInt32(), kMinPairBits); i > 0; --i) {
      m_edges.append(filer->readInt32());
      m_edges.append(filer->readInt32());
    }
    for (OdUInt32 i = filer->checkedCount(filer->readInt32(), kMinValueBits); i > 0; --i)
      m_creases.append(filer->readDouble());
    for (OdUInt32 i = filer->checkedCount(filer->readInt32(), kMinPairBits); i > 0; --i) {
      OdDbSubDMeshOverrideEntry& entry = appendOverrideEntry();
      entry.subentity = filer->readInt32();
      for (OdUInt32 j = filer->checkedCount(filer->readInt32(), kMinValueBits); j > 0; --j) {
        OdDbSubDMeshOverride item;
        item.kind = filer->readInt32();
        // The kind decides what follows in the stream: a colour, an object id or an integer. Any
        // other kind takes nothing further, and the item is still kept.
        switch (item.kind) {
        case 0: {
          OdCmColor color;
          color.dwgInColor(filer);
          item.value = color;
          break;
        }
        case 1:
          item.value = filer->readSoftPointerId();
          break;
        case 2:
          item.value = filer->readInt32();
          break;
        default:
          break;
        }
        entry.overrides.append(item);
      }
    }
  } catch (const OdError& error) {
    // Only this code becomes a return value; other errors travel on to the caller. In both cases
    // the arrays keep what had been read so far, and the steps below do not run.
    if (error.code() != eObjectImproperlyRead)
      throw;
    return eObjectImproperlyRead;
  }
  // Files may hold faces without edges. The edges are filled in before updateDerivedData is
  // called, so that it finds the complete control mesh.
  buildEdgesFromFaces();
  updateDerivedData();
  return eOk;
}

void OdDbSubDMeshImpl::writeDwgData(OdDbDwgFiler* filer) const {
  filer->writeInt16(2);
  filer->writeBool(m_creaseBlend);
  filer->writeInt32(m_level);
  filer->writeInt32(static_cast<OdInt32>(m_vertices.length()));
  for (const OdGePoint3d& point : m_vertices)
    filer->writePoint3d(point);
  filer->writeInt32(static_cast<OdInt32>(m_faces.length()));
  for (const OdInt32 value : m_faces)
    filer->writeInt32(value);
  // m_edges holds two entries for each edge, so a cube's 24 entries are written as the count 12,
  // the form the reader expects.
  filer->writeInt32(static_cast<OdInt32>(m_edges.length() / 2));
  for (OdUInt32 i = 0; i + 1 < m_edges.length(); i += 2) {
    filer->writeInt32(m_edges[i]);
    filer->writeInt32(m_edges[i + 1]);
  }
  filer->writeInt32(static_cast<OdInt32>(m_creases.length()));
  for (const double crease : m_creases)
    filer->writeDouble(crease);
  filer->writeInt32(static_cast<OdInt32>(m_overrides.length()));
  for (const OdDbSubDMeshOverrideEntry& entry : m_overrides) {
    filer->writeInt32(entry.subentity);
    filer->writeInt32(static_cast<OdInt32>(entry.overrides.length()));
    for (const OdDbSubDMeshOverride& item : entry.overrides) {
      filer->writeInt32(item.kind);
      // The type held in the value selects the output, not the kind. The two must agree, because
      // the reader goes by the kind alone to decide what to read next.
      if (const auto* color = std::get_if<OdCmColor>(&item.value))
        color->dwgOutColor(filer);
      else if (const auto* id = std::get_if<OdDbObjectId>(&item.value))
        filer->writeHardPointerId(*id);
      else if (const auto* value = std::get_if<OdInt32>(&item.value))
        filer->writeInt32(*value);
    }
  }
}

// The groups form sections, and a section's run of values ends at the first other code. Counts are
// read and dropped, since the runs show their own length. Group 90 means a face entry, an edge
// index, an override count, an item kind or an integer value depending on where it stands, so
// nesting is what tells them apart. An error return leaves the data read so far in place.
OdResult OdDbSubDMeshImpl::readDxfData(OdDbDxfFiler* filer) {
  clearData();
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 71:
      filer->readInt16();
      break;
    case 72:
      m_creaseBlend = filer->readInt16() != 0;
      break;
    case 91:
      m_level = OdUInt8(filer->readInt32() & 0xFF);
      break;
    case 92:
      filer->readInt32();
      readRepeated(filer, 10, [&] {
        OdGePoint3d point;
        filer->readPoint3d(point);
        m_vertices.append(point);
      });
      break;
    case 93:
      filer->readInt32();
      readRepeated(filer, 90, [&] { m_faces.append(filer->readInt32()); });
      break;
    case 94:
      filer->readInt32();
      readRepeated(filer, 90, [&] { m_edges.append(filer->readInt32()); });
      break;
    case 95:
      filer->readInt32();
      readRepeated(filer, 140, [&] { m_creases.append(filer->readDouble()); });
      break;
    // At this level 90 is the override count. It is told from an edge index only because the
    // crease section, 95, comes between the two; straight after the edges it would be read as one
    // more index.
    case 90: {
      filer->readInt32();
      while (!filer->atSubclassDataEnd()) {
        // Inside this section 91 starts an override entry, while outside it the same code is the
        // smoothing level.
        if (filer->nextItem() != 91) {
          filer->pushBackItem();
          break;
        }
        OdDbSubDMeshOverrideEntry& entry = appendOverrideEntry();
        entry.subentity = filer->readInt32();
        if (filer->atSubclassDataEnd() || filer->nextItem() != 92)
          return eBadDxfSequence;
        filer->readInt32();
        while (!filer->atSubclassDataEnd()) {
          // A 90 here starts the next item of the same entry. Anything else goes back to the entry
          // loop, which takes a 91 as the next entry and returns the rest to the main switch.
          if (filer->nextItem() != 90) {
            filer->pushBackItem();
            break;
          }
          OdDbSubDMeshOverride item;
          item.kind = filer->readInt32();
          switch (item.kind) {
          case 0: {
            OdCmColor color;
            color.dxfInColor(filer, kColorGroupOffset);
            item.value = color;
            break;
          }
          case 1:
            if (filer->atSubclassDataEnd() || filer->nextItem() != 330)
              return eBadDxfSequence;
            item.value = filer->readObjectId();
            break;
          case 2:
            // This second 90 is the item's value. It has to be taken here, or the item loop would
            // read it as the kind of a new item.
            if (filer->atSubclassDataEnd() || filer->nextItem() != 90)
              return eBadDxfSequence;
            item.value = filer->readInt32();
            break;
          default:
            break;
          }
          entry.overrides.append(item);
        }
      }
      break;
    }
    default:
      return eBadDxfSequence;
    }
  }
  // As in the DWG reader, edges absent from the file are made from the faces before the derived
  // data are updated.
  buildEdgesFromFaces();
  updateDerivedData();
  return eOk;
}

// The order of sections matters to readDxfData: the 95 group, written even when there are no
// creases, parts the edge indices from the override count that shares their code 90.
void OdDbSubDMeshImpl::writeDxfData(OdDbDxfFiler* filer) const {
  filer->writeInt16(71, 2);
  filer->writeInt16(72, m_creaseBlend ? 1 : 0);
  filer->writeInt32(91, m_level);
  filer->writeInt32(92, static_cast<OdInt32>(m_vertices.length()));
  for (const OdGePoint3d& point : m_vertices)
    filer->writePoint3d(10, point);
  filer->writeInt32(93, static_cast<OdInt32>(m_faces.length()));
  for (const OdInt32 value : m_faces)
    filer->writeInt32(90, value);
  // The count is of edges but the loop writes every index, so three edges give the count 3 and
  // then six groups of code 90.
  filer->writeInt32(94, static_cast<OdInt32>(m_edges.length() / 2));
  for (const OdInt32 value : m_edges)
    filer->writeInt32(90, value);
  filer->writeInt32(95, static_cast<OdInt32>(m_creases.length()));
  for (const double crease : m_creases)
    filer->writeDouble(140, crease);
  filer->writeInt32(90, static_cast<OdInt32>(m_overrides.length()));
  for (const OdDbSubDMeshOverrideEntry& entry : m_overrides) {
    filer->writeInt32(91, entry.subentity);
    filer->writeInt32(92, static_cast<OdInt32>(entry.overrides.length()));
    for (const OdDbSubDMeshOverride& item : entry.overrides) {
      filer->writeInt32(90, item.kind);
      if (const auto* color = std::get_if<OdCmColor>(&item.value))
        color->dxfOutColor(filer, kColorGroupOffset);
      else if (const auto* id = std::get_if<OdDbObjectId>(&item.value))
        filer->writeObjectId(330, *id);
      else if (const auto* value = std::get_if<OdInt32>(&item.value))
        filer->writeInt32(90, *value);
    }
  }
}

void OdDbSubDMeshImpl::computeSmoothedMesh(OdArray<OdGePoint3d>& vertices, OdArray<OdInt32>& faces,
                                           OdSubDEdgeData& edges, OdSubDFaceData& faceData) const {
  // At level 0 the control mesh is itself the result. The edges and the face data are left as the
  // caller passed them.
  if (m_level == 0) {
    vertices = m_vertices;
    faces = m_faces;
    return;
  }
  OdSubDEdgeData control;
  control.vertexPairs = m_edges;
  control.creases = m_creases;
  // Control edges are numbered from 1, which leaves 0 free for edges that descend from none.
  // drawWireframe uses these numbers to give each smoothed piece the marker of its control edge.
  for (OdUInt32 i = 0; i < m_edges.length() / 2; ++i)
    control.numbers.append(static_cast<OdInt32>(i + 1));
  // Levels above 4 compute nothing (the subdivision's own rule).
  if (!oddbSubdivideMesh(m_vertices, m_faces, control, vertices, faces, edges, faceData, m_level))
    throw OdError(eNotImplementedYet);
}

// --- OdDbSubDMesh ---

OdInt32 OdDbSubDMesh::subDLevel() const {
  requireOpenForRead();
  return OdDbSubDMeshImpl::getImpl(this)->m_level;
}

void OdDbSubDMesh::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  // The base class data come first in the stream, and readDwgFields takes them in the same order.
  OdDbEntity::writeDwgFields(filer);
  OdDbSubDMeshImpl::getImpl(this)->writeDwgData(filer);
}

OdResult OdDbSubDMesh::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // A failed base read leaves the stream at an unknown place, so the mesh data are not touched and
  // the mesh keeps its former contents.
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  return OdDbSubDMeshImpl::getImpl(this)->readDwgData(filer);
}

void OdDbSubDMesh::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubDMeshMarker));
  OdDbSubDMeshImpl::getImpl(this)->writeDxfData(filer);
}

OdResult OdDbSubDMesh::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // The marker is checked before readDxfData, which begins by clearing the mesh. A missing marker
  // therefore leaves the mesh's own data as they were.
  if (!filer->atSubclassData(OdString(kSubDMeshMarker)))
    return eBadDxfSequence;
  return OdDbSubDMeshImpl::getImpl(this)->readDxfData(filer);
}

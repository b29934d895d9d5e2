/*
 * Turns the references of the block "RM_SDB" into material objects and lays procedural values out
 * as byte blocks. odaveLoadMaterials passes each reference to odaveReadMaterial, which reads the
 * common values into a standard material and then, if the record names granite, marble or wood,
 * copies them into an object of that class. That object reads its own values from the block
 * through OdAveMaterialFiler. The read and write functions of a class share one fixed layout
 * without field tags, so a change to the order or size of one must be made in the other as well.
 */
#include "modules/legacyrender/OdAveMaterial.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/values/OdRoundToInt.h"

#include <algorithm>

// The procedural classes name OdAveMaterial as their parent, which lets odaveReadMaterial create
// one from its descriptor and cast the result to OdAveMaterial.
OD_RX_DEFINE_CLASS(OdAveMaterial, OdRxObject, &OdAveMaterial::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdAveGraniteMaterial, OdAveMaterial, &OdAveGraniteMaterial::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdAveMarbleMaterial, OdAveMaterial, &OdAveMarbleMaterial::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdAveWoodMaterial, OdAveMaterial, &OdAveWoodMaterial::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdAveGlobalMaterial, OdRxObject, &OdAveGlobalMaterial::pseudoConstructor)

// A flat filer over the bytes of a procedural block: points as three reals, reals as 8 bytes,
// integers as 4, in sequence from the start; reading past the end is the stream's error.
class OdAveMaterialFiler : public OdFlatFiler {
public:
  // Over the array, whose buffer is made private to it first; the array must outlive the filer.
  static OdSmartPtr<OdAveMaterialFiler> createObject(OdBinaryData& bytes) {
    // The stream works directly on the array's buffer, which is how written values end up in the
    // array. The array must therefore keep its size while the filer is in use, since a resize can
    // move the buffer.
    const OdSmartPtr<OdAveMaterialFiler> filer = OdRxObjectImpl<OdAveMaterialFiler>::createObject();
    filer->m_stream = OdFlatMemStream::createNew(bytes.asArrayPtr(), bytes.length());
    filer->setStream(filer->m_stream.get());
    return filer;
  }

private:
  // Holds the stream for as long as the filer lives; setStream is given only the raw pointer.
  OdSmartPtr<OdFlatMemStream> m_stream;
};

namespace {

OdUInt32 componentByte(double value) {
  // Adding 0.5 before truncating rounds to the nearest byte: 0.5 gives 128. A negative component,
  // the mark of inheritance, is clamped to 0.
  const OdInt32 rounded = odrxTruncateToInt(value * 255.0 + 0.5);
  return static_cast<OdUInt32>(std::clamp<OdInt32>(rounded, 0, 255));
}

// Red is in the low byte: (1.0, 0.5, 0.0) gives 0x80FF. An inherited colour still yields a word,
// so that word says nothing about inheritance.
OdUInt32 colorWord(const double (&color)[3]) {
  return componentByte(color[0]) | componentByte(color[1]) << 8 | componentByte(color[2]) << 16;
}

// One negative component is enough. The test needs the stored reals, because the sign is lost once
// they become bytes.
bool inherited(const double (&color)[3]) {
  return color[0] < 0.0 || color[1] < 0.0 || color[2] < 0.0;
}

// The point serves only as a carrier for three reals in the order red, green, blue, 24 bytes in
// the block.
void readColor(OdDbDwgFiler& filer, double (&color)[3]) {
  const OdGePoint3d point = filer.readPoint3d();
  color[0] = point.x;
  color[1] = point.y;
  color[2] = point.z;
}

void writeColor(OdDbDwgFiler& filer, const double (&color)[3]) {
  filer.writePoint3d(OdGePoint3d(color[0], color[1], color[2]));
}

template <std::size_t N>
void readReals(OdDbDwgFiler& filer, double (&values)[N]) {
  // The array's own length decides how many reals are taken, so resizing a member array changes
  // the block layout.
  for (double& value : values)
    value = filer.readDouble();
}

template <std::size_t N>
void writeReals(OdDbDwgFiler& filer, const double (&values)[N]) {
  for (double value : values)
    filer.writeDouble(value);
}

// Reads the block through a flat filer over a copy of its bytes.
template <class Impl>
void readBlock(Impl& material, const OdAveProceduralData& data) {
  // The copy is needed because the data is const and the filer wants an array it may make private.
  // If the block is too short, the throw leaves the material partly filled, and the caller has to
  // drop it.
  OdBinaryData bytes = data.bytes;
  const OdSmartPtr<OdAveMaterialFiler> filer = OdAveMaterialFiler::createObject(bytes);
  material.readProceduralValues(*filer);
}

// Names the block, sizes it and writes it through a flat filer.
template <class Writer>
void writeBlock(OdAveProceduralData& data, const OdChar* name, OdUInt32 length, Writer write) {
  data.name = name;
  // The array gets its full size before the filer is made over it. Clearing it gives any byte the
  // writer does not reach a defined value of 0.
  data.bytes.resize(length);
  std::fill(data.bytes.begin(), data.bytes.end(), OdUInt8(0));
  const OdSmartPtr<OdAveMaterialFiler> filer = OdAveMaterialFiler::createObject(data.bytes);
  write(*filer);
}

} // namespace

// A standard material has no procedural block, so these do nothing, and writing leaves the name
// and bytes of the data as they were.
void OdAveMaterialImpl::readProcedural(const OdAveProceduralData&) {}
void OdAveMaterialImpl::readProceduralValues(OdDbDwgFiler&) {}
void OdAveMaterialImpl::writeProcedural(OdAveProceduralData&) const {}

// Granite: 200 bytes; marble: 112; wood: 152. Each block is read to its last byte.
void OdAveGraniteMaterialImpl::readProcedural(const OdAveProceduralData& data) {
  readBlock(*this, data);
}

// The four colours with their amounts take 4 * (24 + 8) = 128 bytes and the two closing integers
// 8. Of the 200 bytes that leaves 64, or eight reals: m_valueC and seven shared between m_valuesB
// and m_valuesD.
void OdAveGraniteMaterialImpl::readProceduralValues(OdDbDwgFiler& filer) {
  for (int i = 0; i < 4; ++i) {
    readColor(filer, m_colors[i]);
    m_colorAmounts[i] = filer.readDouble();
  }
  readReals(filer, m_valuesB);
  m_valueC = filer.readDouble();
  readReals(filer, m_valuesD);
  // The values are dropped, but reading them makes a block that ends before them fail as damaged.
  filer.readInt32();
  filer.readInt32();
}

void OdAveGraniteMaterialImpl::writeProcedural(OdAveProceduralData& data) const {
  writeBlock(data, u"GRANITE", 200, [this](OdDbDwgFiler& filer) {
    for (int i = 0; i < 4; ++i) {
      writeColor(filer, m_colors[i]);
      filer.writeDouble(m_colorAmounts[i]);
    }
    writeReals(filer, m_valuesB);
    filer.writeDouble(m_valueC);
    writeReals(filer, m_valuesD);
    // Fixed values, not the ones that were read, so a block rewritten after reading can differ
    // from its source in these eight bytes.
    filer.writeInt32(1);
    filer.writeInt32(0);
  });
}

void OdAveMarbleMaterialImpl::readProcedural(const OdAveProceduralData& data) {
  readBlock(*this, data);
}

// Two colours with a real each take 64 bytes, the count and the integer after it 8, m_valueC 8 and
// the closing integers 8. The remaining 24 of the 112 bytes are the three reals of m_valuesD.
void OdAveMarbleMaterialImpl::readProceduralValues(OdDbDwgFiler& filer) {
  readColor(filer, m_colorA);
  m_valueA = filer.readDouble();
  readColor(filer, m_colorB);
  m_valueB = filer.readDouble();
  m_count = filer.readInt32();
  // This integer is not kept; the writer puts 0 in its place, which holds the following reals at
  // their offset.
  filer.readInt32();
  m_valueC = filer.readDouble();
  readReals(filer, m_valuesD);
  filer.readInt32();
  filer.readInt32();
}

void OdAveMarbleMaterialImpl::writeProcedural(OdAveProceduralData& data) const {
  writeBlock(data, u"MARBLE", 112, [this](OdDbDwgFiler& filer) {
    writeColor(filer, m_colorA);
    filer.writeDouble(m_valueA);
    writeColor(filer, m_colorB);
    filer.writeDouble(m_valueB);
    filer.writeInt32(m_count);
    filer.writeInt32(0);
    filer.writeDouble(m_valueC);
    writeReals(filer, m_valuesD);
    filer.writeInt32(1);
    filer.writeInt32(0);
  });
}

void OdAveWoodMaterialImpl::readProcedural(const OdAveProceduralData& data) {
  readBlock(*this, data);
}

// The colours and their reals take 64 bytes, the three unused reals 24 and the closing integers 8,
// which leaves 56 of the 152 bytes, seven reals, for m_valuesC and m_valuesD together.
void OdAveWoodMaterialImpl::readProceduralValues(OdDbDwgFiler& filer) {
  readColor(filer, m_colorA);
  m_valueA = filer.readDouble();
  readColor(filer, m_colorB);
  m_valueB = filer.readDouble();
  readReals(filer, m_valuesC);
  // These reals are read only to reach m_valuesD behind them.
  double zeros[3];
  readReals(filer, zeros);
  readReals(filer, m_valuesD);
  filer.readInt32();
  filer.readInt32();
}

void OdAveWoodMaterialImpl::writeProcedural(OdAveProceduralData& data) const {
  writeBlock(data, u"WOOD", 152, [this](OdDbDwgFiler& filer) {
    writeColor(filer, m_colorA);
    filer.writeDouble(m_valueA);
    writeColor(filer, m_colorB);
    filer.writeDouble(m_valueB);
    writeReals(filer, m_valuesC);
    // The length 3 is deduced from the braced list, so the number of zeros written here must match
    // the array the reader skips with.
    writeReals(filer, {0.0, 0.0, 0.0});
    writeReals(filer, m_valuesD);
    // Wood closes with 0 and 1, where granite and marble close with 1 and 0.
    filer.writeInt32(0);
    filer.writeInt32(1);
  });
}

OdAveMaterial::OdAveMaterial() : m_impl(std::make_unique<OdAveMaterialImpl>()) {}
// Derived classes pass in their own value object, so the accessors of the base and the virtual
// read and write functions all work on that one object.
OdAveMaterial::OdAveMaterial(std::unique_ptr<OdAveMaterialImpl> impl) : m_impl(std::move(impl)) {}
OdAveMaterial::~OdAveMaterial() = default;

OdRxObjectPtr OdAveMaterial::pseudoConstructor() {
  return OdRxObjectImpl<OdAveMaterial>::createObject();
}

OdAveMaterial::Type OdAveMaterial::type() const {
  return kStandard;
}

OdUInt32 OdAveMaterial::ambientColor() const {
  return colorWord(m_impl->m_ambientColor);
}
OdUInt32 OdAveMaterial::diffuseColor() const {
  return colorWord(m_impl->m_diffuseColor);
}
OdUInt32 OdAveMaterial::specularColor() const {
  return colorWord(m_impl->m_specularColor);
}
// Callers should ask this along with the colour, since a colour word of 0 may be black or an
// inherited colour.
bool OdAveMaterial::ambientInherited() const {
  return inherited(m_impl->m_ambientColor);
}
bool OdAveMaterial::diffuseInherited() const {
  return inherited(m_impl->m_diffuseColor);
}
bool OdAveMaterial::specularInherited() const {
  return inherited(m_impl->m_specularColor);
}

// The call itself sets flag 256, whether or not the map names a file, so even a caller that only
// wants to read the map changes the flags.
OdAveBitmap& OdAveMaterial::specularMap() {
  m_impl->m_flags |= 256;
  return m_impl->m_specularMap;
}

// Sets flag 64 in the same way as specularMap sets its own.
OdAveBitmap& OdAveMaterial::bumpMap() {
  m_impl->m_flags |= 64;
  return m_impl->m_bumpMap;
}

OdAveGraniteMaterial::OdAveGraniteMaterial()
    : OdAveMaterial(std::make_unique<OdAveGraniteMaterialImpl>()) {}
OdRxObjectPtr OdAveGraniteMaterial::pseudoConstructor() {
  return OdRxObjectImpl<OdAveGraniteMaterial>::createObject();
}

OdAveMarbleMaterial::OdAveMarbleMaterial()
    : OdAveMaterial(std::make_unique<OdAveMarbleMaterialImpl>()) {}
OdRxObjectPtr OdAveMarbleMaterial::pseudoConstructor() {
  return OdRxObjectImpl<OdAveMarbleMaterial>::createObject();
}

OdAveWoodMaterial::OdAveWoodMaterial() : OdAveMaterial(std::make_unique<OdAveWoodMaterialImpl>()) {}
OdRxObjectPtr OdAveWoodMaterial::pseudoConstructor() {
  return OdRxObjectImpl<OdAveWoodMaterial>::createObject();
}

OdRxObjectPtr OdAveGlobalMaterial::pseudoConstructor() {
  return OdRxObjectImpl<OdAveGlobalMaterial>::createObject();
}

// Without the block the drawing has no such materials, and `references` stays as it was passed in.
// A block table that cannot be had throws instead.
void odaveFindMaterialReferences(OdDbDatabase* database, OdArray<OdDbObjectId>& references) {
  const OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDbObjectId blockId = table->getAt(u"RM_SDB");
  if (blockId.isNull())
    return;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
  if (!block.isNull())
    block->getBlockReferenceIds(references, true, false);
}

// Returns null when the id opens no block reference or the reference has no "AVE_MATERIAL" data.
// Otherwise there is always a material: the standard one is filled first, because only its record
// tells which class is wanted, and it is also the fallback.
OdAveMaterialPtr odaveReadMaterial(const OdDbObjectId& referenceId) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(referenceId.openObjectOrNull());
  if (reference.isNull())
    return OdAveMaterialPtr();
  const OdResBufPtr record = reference->getXData(u"AVE_MATERIAL");
  if (record.isNull())
    return OdAveMaterialPtr();
  OdAveMaterialPtr material = OdAveMaterial::createObject();
  material->impl().m_blockReferenceId = referenceId;
  OdAveProceduralData procedural;
  odaveReadMaterialRecord(record.get(), material->impl(), procedural);
  const struct {
    const OdChar* name;
    OdRxClass* descriptor;
  } kinds[] = {{u"GRANITE", OdAveGraniteMaterial::classDescriptor()},
               {u"MARBLE", OdAveMarbleMaterial::classDescriptor()},
               {u"WOOD", OdAveWoodMaterial::classDescriptor()}};
  for (const auto& kind : kinds) {
    // Letter case is ignored, so "Granite" matches. A name that matches none of the three ends the
    // loop and the standard material is returned.
    if (odrxCompareNoCase(procedural.name.wideChars(), kind.name) != 0)
      continue;
    // A missing descriptor means the class is not registered. The test is outside the try block,
    // so this error reaches the caller and is not taken for a damaged block.
    if (!kind.descriptor)
      throw OdError(eNotInitializedYet);
    const OdAveMaterialPtr special = OdAveMaterial::cast(kind.descriptor->createInstance().get());
    if (special.isNull())
      break;
    // Copies only the common values, the block reference id among them; the fields of the derived
    // value object are filled by the virtual readProcedural call that follows.
    special->impl() = material->impl();
    try {
      special->impl().readProcedural(procedural);
      return special;
    } catch (const OdError&) {
      // A damaged block keeps the standard material.
    }
    // The name has already matched, so after a failed read no other kind is tried.
    break;
  }
  return material;
}

void odaveLoadMaterials(OdDbDatabase* database, OdRxObjectPtrArray& materials) {
  materials.clear();
  OdArray<OdDbObjectId> references;
  odaveFindMaterialReferences(database, references);
  // References that carry no material record give null and are left out, so the result can be
  // shorter than the list of references.
  for (const OdDbObjectId& id : references)
    if (OdAveMaterialPtr material = odaveReadMaterial(id); !material.isNull())
      materials.append(OdRxObjectPtr(material.get()));
}

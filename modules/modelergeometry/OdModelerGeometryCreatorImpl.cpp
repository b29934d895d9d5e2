#include "modules/modelergeometry/OdModelerGeometryCreatorImpl.h"

#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "graphics/vectorise/raster/OdGiRasterColors.h"
#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/file/File.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/RxModule.h"

#include <memory>
#include <vector>

namespace {

OdRxObjectPtr newCreator() {
  return OdRxObjectImpl<OdModelerGeometryCreatorImpl>::createObject();
}

OdRxObjectPtr newCreatorAB() {
  return OdRxObjectImpl<OdModelerGeometryCreatorABImpl>::createObject();
}

using FileList = std::vector<std::unique_ptr<ACIS::File>>;

std::vector<ACIS::File*> pointersOf(const FileList& files) {
  std::vector<ACIS::File*> pointers;
  pointers.reserve(files.size());
  for (const auto& file : files)
    pointers.push_back(file.get());
  return pointers;
}

// A geometry of the creator holding the file; null when the creator makes none.
OdModelerGeometryPtr wrap(OdModelerGeometryCreator& creator, std::unique_ptr<ACIS::File> file) {
  const OdModelerGeometryPtr made = creator.createModeler();
  auto* real = dynamic_cast<OdModelerGeometryNRImpl*>(made.get());
  if (!real)
    return OdModelerGeometryPtr();
  real->setFile(file.release());
  return made;
}

// The merged files written to the stream.
OdResult writeMerged(const FileList& files, OdStreamBuf* stream, AcisFormatWord format,
                     bool standardSave, const OdDbDatabase* database) {
  ACIS::File merged;
  if (!merged.mergeFiles(pointersOf(files), false))
    return eExtendedError;
  if (database)
    merged.setUnits(database->getMEASUREMENT() == 1 ? 1.0 : 25.4);
  return merged.write(stream, format, standardSave) ? eOk : eGeneralModelingFailure;
}

// Reads the bytes of a memory stream back into a new file.
std::unique_ptr<ACIS::File> readBack(OdStreamBuf& buffer, bool standardSave) {
  buffer.rewind();
  auto file = std::make_unique<ACIS::File>();
  if (!file->read(&buffer, nullptr, standardSave, false))
    return nullptr;
  return file;
}

// The body colour of an entity colour as (true colour, index, kinds); false for none.
bool bodyColorOf(const OdCmColor& color, OdUInt32& trueColor, OdUInt16& index, OdUInt32& kinds) {
  trueColor = 0;
  if (color.isByColor()) {
    trueColor = color.color();
    index = color.colorIndex();
    kinds = ACIS::ColoredEntity::kColorIndex | ACIS::ColoredEntity::kTrueColor;
    return true;
  }
  kinds = ACIS::ColoredEntity::kColorIndex;
  if (color.isByLayer())
    index = 256;
  else if (color.isByBlock())
    index = 0;
  else if (color.isByACI() || color.isForeground())
    index = color.colorIndex();
  else
    return false;
  return true;
}

// Every coloured record of the file gets its colour again as an explicit RGB colour.
void colourExplicitly(ACIS::File& file, const OdDbEntity& entity) {
  for (OdInt32 i = 0; i < file.entityCount(); ++i) {
    auto* colored = dynamic_cast<ACIS::ColoredEntity*>(file.entityAt(i));
    if (!colored)
      continue;
    OdUInt32 rgb = 0;
    OdUInt32 word = 0;
    OdUInt16 index = 0;
    if (colored->getTrueColor(word)) {
      rgb = word & 0xFFFFFF;
    } else if (colored->getColorIndex(index)) {
      if (index >= 1 && index <= 255) {
        rgb = odcmLookupRGB(index);
      } else if (index == 256) {
        const OdDbLayerTableRecordPtr layer =
            OdDbLayerTableRecord::cast(entity.layerId().openObjectOrNull().get());
        if (layer.isNull())
          continue;
        const OdCmColor layerColor = layer->color();
        rgb = layerColor.isByColor() ? layerColor.color() & 0xFFFFFF
                                     : odcmLookupRGB(layerColor.colorIndex());
      } else {
        continue;
      }
    } else {
      continue;
    }
    colored->setColor(rgb, 0, false, false, ACIS::ColoredEntity::kRgbColor);
  }
}

} // namespace

OD_RX_DEFINE_CLASS(OdModelerGeometryCreatorImpl, OdModelerGeometryCreator, newCreator)
OD_RX_DEFINE_CLASS(OdModelerGeometryCreatorABImpl, OdModelerGeometryCreatorImpl, newCreatorAB)

OdResult OdModelerGeometryCreatorImpl::readModelers(OdArray<OdModelerGeometryPtr>& modelers,
                                                    OdStreamBuf* stream, bool standardSave) {
  if (!stream)
    return eInvalidInput;
  try {
    const OdUInt64 start = stream->tell();
    OdUInt64 attempt = start;
    const OdUInt32 before = modelers.length();
    for (;;) {
      FileList files;
      if (!ACIS::File::readBodies(stream, nullptr, standardSave, files)) {
        stream->seek(OdInt64(attempt), OdSeek::kFromStart);
        break;
      }
      for (auto& file : files) {
        const OdModelerGeometryPtr made = wrap(*this, std::move(file));
        if (!made.isNull())
          modelers.append(made);
      }
      if (stream->isEof())
        break;
      attempt = stream->tell();
    }
    if (modelers.length() > before)
      return eOk;
    auto whole = std::make_unique<ACIS::File>();
    stream->seek(OdInt64(start), OdSeek::kFromStart);
    if (!whole->read(stream, nullptr, standardSave, true))
      return eOk;
    const OdModelerGeometryPtr made = wrap(*this, std::move(whole));
    if (made.isNull())
      return eOk;
    modelers.append(made);
    return eInvalidInput;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryCreatorImpl::writeModelers(const OdArray<OdModelerGeometryPtr>& modelers,
                                                     OdStreamBuf* stream, AcisFormatWord format,
                                                     bool standardSave) {
  if (!stream)
    return eInvalidInput;
  try {
    const OdMemoryStreamPtr buffer = OdMemoryStream::createWithPageSize(2048);
    FileList files;
    for (const OdModelerGeometryPtr& modeler : modelers) {
      buffer->rewind();
      buffer->truncate();
      if (modeler.isNull())
        continue;
      const OdResult status = modeler->out(buffer.get(), 0, standardSave);
      if (status != eOk)
        return status;
      std::unique_ptr<ACIS::File> file = readBack(*buffer, standardSave);
      if (!file)
        return eExtendedError;
      files.push_back(std::move(file));
    }
    return writeMerged(files, stream, format, standardSave, nullptr);
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryCreatorImpl::writeEntities(const OdDbEntityPtrArray& entities,
                                                     OdStreamBuf* stream, AcisFormatWord format,
                                                     bool standardSave) {
  if (!stream)
    return eInvalidInput;
  try {
    const OdMemoryStreamPtr buffer = OdMemoryStream::createWithPageSize(2048);
    FileList files;
    const OdDbDatabase* database = nullptr;
    for (const OdDbEntityPtr& entity : entities) {
      if (entity.isNull())
        continue;
      const OdDbModelerEntity* modelerEntity = nullptr;
      if (OdDb3dSolid::cast(entity.get()).get() || OdDbBody::cast(entity.get()).get() ||
          OdDbRegion::cast(entity.get()).get())
        modelerEntity = static_cast<const OdDbModelerEntity*>(entity.get());
      if (!modelerEntity)
        continue;
      if (!database)
        database = entity->database();
      buffer->rewind();
      buffer->truncate();
      const OdModelerGeometryPtr body = modelerEntity->modelerGeometry();
      if (body.isNull() || body->out(buffer.get(), 0, true) != eOk)
        continue;
      std::unique_ptr<ACIS::File> file = readBack(*buffer, standardSave);
      if (!file)
        return eExtendedError;
      OdUInt32 trueColor = 0;
      OdUInt16 index = 0;
      OdUInt32 kinds = 0;
      if (bodyColorOf(entity->color(), trueColor, index, kinds))
        file->setColorAll(trueColor, index, kinds, true);
      colourExplicitly(*file, *entity);
      files.push_back(std::move(file));
    }
    return writeMerged(files, stream, format, standardSave, database);
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryCreatorImpl::createRegionsFromCurves(const OdDbEntityPtrArray&,
                                                               OdArray<OdModelerGeometryPtr>&) {
  return eNotImplementedYet;
}

OdModelerGeometryPtr OdModelerGeometryCreatorImpl::createModeler() {
  return OdModelerGeometryPtr();
}

OdModelerGeometryCreatorABImpl::OdModelerGeometryCreatorABImpl() {
  if (OdRxClass* own = classDescriptor())
    m_pModule = own->owningModule();
  if (m_pModule)
    m_pModule->addReference();
}

OdModelerGeometryCreatorABImpl::~OdModelerGeometryCreatorABImpl() {
  if (m_pModule)
    m_pModule->releaseReference();
}

OdModelerGeometryPtr OdModelerGeometryCreatorABImpl::createModeler() {
  OdRxClass* geometryClass = OdModelerGeometryImpl::classDescriptor();
  if (!geometryClass)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr made = geometryClass->createInstance();
  return OdModelerGeometry::castChecked(OdModelerGeometryNRImpl::castChecked(made.get()).get());
}

/*
 * Finds and reads the scenes that old render data keeps in extended data on references of block
 * "AVE_RENDER". odaveLoadScenes first collects the references whose record names a scene, then has
 * odaveReadScene parse each record item by item into a new OdAveScene. The same block also carries
 * render settings, told apart only by reserved names, so both steps check the name.
 */
#include "modules/legacyrender/OdAveScene.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "modules/legacyrender/OdAveLight.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdAveScene, OdRxObject, &OdAveScene::pseudoConstructor)

namespace {

constexpr const OdChar* kApplication = u"AVE_RENDER";

struct ReservedName {
  const OdChar* name;
  OdInt32 number;
};
constexpr ReservedName kReserved[] = {{u"Pref", 1},      {u"Full Opt", 3},  {u"Quick Opt", 4},
                                      {u"Scanl Opt", 5}, {u"Raytr Opt", 6}, {u"RFile Opt", 7},
                                      {u"Fog Opt", 8},   {u"BG Opt", 9}};

} // namespace

OdRxObjectPtr OdAveScene::pseudoConstructor() {
  return OdRxObjectImpl<OdAveScene>::createObject();
}

bool odaveIsReservedSceneName(const OdString& name) {
  for (const ReservedName& reserved : kReserved)
    if (name == OdString(reserved.name))
      return true;
  return false;
}

OdString odaveSceneRecordName(const OdDbObjectId& referenceId) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(referenceId.openObjectOrNull());
  if (reference.isNull())
    return OdString();
  // Missing data under this application name is the normal case for a foreign reference and gives
  // an empty name, just as a damaged record does.
  OdResBufPtr item = reference->getXData(kApplication);
  if (item.isNull())
    return OdString();
  try {
    // The name is the third item after the head: a brace, a 1070 word, then the text.
    // odaveReadScene starts with the same three steps, so the two must stay alike.
    odaveNextItem(item, 1002);
    odaveNextItem(item, 1070);
    odaveNextItem(item, 1000);
    return item->getString();
  } catch (const OdError_InvalidResBuf&) {
    return OdString();
  }
}

OdString odaveSceneNameOf(const OdDbObjectId& referenceId) {
  const OdString name = odaveSceneRecordName(referenceId);
  return odaveIsReservedSceneName(name) ? OdString() : name;
}

void odaveFindSceneReferences(OdDbDatabase* database, OdArray<OdDbObjectId>& references) {
  const OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  // A drawing without this block simply has no scenes, so the list is left as it is; only a wrong
  // block table type raises an error.
  const OdDbObjectId blockId = table->getAt(kApplication);
  if (blockId.isNull())
    return;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
  if (block.isNull())
    return;
  OdArray<OdDbObjectId> all;
  block->getBlockReferenceIds(all, true, false);
  for (const OdDbObjectId& id : all)
    if (!odaveSceneNameOf(id).isEmpty())
      references.append(id);
}

OdAveScenePtr odaveReadScene(const OdDbObjectId& referenceId) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(referenceId.openObjectOrNull());
  if (reference.isNull())
    return OdAveScenePtr();
  OdResBufPtr item = reference->getXData(kApplication);
  if (item.isNull())
    return OdAveScenePtr();
  // Created before parsing, so that a record breaking off midway still yields a scene with the
  // fields read so far.
  const OdAveScenePtr scene = OdAveScene::createObject();
  OdAveSceneImpl& data = scene->impl();
  data.m_blockReferenceId = referenceId;
  OdDbDatabase* database = reference->database();
  try {
    odaveNextItem(item, 1002);
    odaveNextItem(item, 1070);
    odaveNextItem(item, 1000);
    data.m_name = item->getString();
    if (odaveIsReservedSceneName(data.m_name))
      return OdAveScenePtr();
    odaveNextItem(item, 1000);
    const OdString viewName = item->getString();
    // An empty view name leaves m_viewId null, as does a drawing without a view table.
    if (!viewName.isEmpty() && !database->getViewTableId().isNull()) {
      const OdDbSymbolTablePtr views =
          OdDbSymbolTable::cast(database->getViewTableId().openObjectOrThrow());
      if (views.isNull())
        throw OdError(eNotThatKindOfClass);
      data.m_viewId = views->getAt(viewName);
    }
    odaveNextItem(item, 1002);
    odaveNextItem(item, 1070);
    // A nonzero word is followed directly by a brace; 0 is followed by the list of lights.
    if (item->getInt16() != 0) {
      odaveNextItem(item, 1002);
    } else {
      // Collects 1005 items up to the first item of another code, which is consumed too. For "0,
      // light, light, }, }" the loop ends on the first brace, the same position the other branch
      // reaches, and the check below takes the second. A chain that simply ends leaves the loop on
      // its last light.
      for (OdResBufPtr next = item->next(); !next.isNull(); next = item->next()) {
        item = next;
        if (item->groupCode() != 1005)
          break;
        // The stored handle is resolved against the drawing that owns the reference.
        data.m_lightIds.append(item->getObjectId(database));
      }
    }
    odaveNextItem(item, 1002);
  } catch (const OdError_InvalidResBuf&) {
    // The scene keeps what was read.
  }
  return scene;
}

void odaveLoadScenes(OdDbDatabase* database, OdRxObjectPtrArray& scenes) {
  // Cleared before the search, so an error thrown there leaves the array empty and not with old
  // scenes.
  scenes.clear();
  OdArray<OdDbObjectId> references;
  odaveFindSceneReferences(database, references);
  for (const OdDbObjectId& id : references)
    if (OdAveScenePtr scene = odaveReadScene(id); !scene.isNull())
      scenes.append(OdRxObjectPtr(scene.get()));
}

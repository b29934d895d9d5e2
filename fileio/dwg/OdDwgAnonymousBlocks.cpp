/*
 * Connects proxies and anonymous blocks through two kinds of record: the reference list in a
 * proxy's OdProxyStuff and the kHardPointerTarget flag on an object's stub. Two of the entry
 * points add to the list from the DXF groups a proxy carries, one matching block names and the
 * other resolving handles. The third reads the hard pointers in that list, together with the
 * blocks of inserts and dimensions, and sets the flag on their targets. All three return early
 * when there is no database or nothing to work on.
 */
#include "fileio/dwg/OdDwgAnonymousBlocks.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/services/OdDbProxy.h"
#include "runtime/objects/OdError.h"

#include <functional>
#include <map>

namespace {

// Calls `visit` with every entity of every block record (the two spaces among them).
void forEachEntity(OdDbDatabase* database, const std::function<void(OdDbEntity*)>& visit) {
  // Walks the block table and then each block's own entities. Records and entities that cannot be
  // opened are passed over, so the callback is never given null.
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull())
      continue;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(entities->objectId().openObjectOrNull());
      if (!entity.isNull())
        visit(entity.get());
    }
  }
}

// The anonymous block records of the drawing by the name they have now, in capitals.
std::map<OdString, OdDbObjectId> anonymousBlocks(OdDbDatabase* database) {
  // Capitals on both sides make the plain map lookup ignore letter case: a group holding "*d12"
  // finds the block "*D12". When two names agree in capitals, emplace keeps the first record met.
  std::map<OdString, OdDbObjectId> names;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return names;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull() || !block->isAnonymous())
      continue;
    OdString name = block->getName();
    name.convertToUpper();
    names.emplace(name, block->objectId());
  }
  return names;
}

} // namespace

void oddbAddProxyBlockReferences(OdDbDatabase* database) {
  if (!database)
    return;
  // Collected once before the walk, so each proxy costs a map lookup instead of a search of the
  // block table; a drawing without anonymous blocks is not walked at all.
  const std::map<OdString, OdDbObjectId> names = anonymousBlocks(database);
  if (names.empty())
    return;
  forEachEntity(database, [&](OdDbEntity* entity) {
    OdProxyStuff* stuff = oddbProxyStuff(entity);
    if (!stuff || !stuff->m_dataIsDxfFormat)
      return;
    // Not every group 2 string is a block name, so the ones that match no anonymous block are
    // passed over. The first match settles the entity, whether or not a reference has to be added.
    for (const OdResBufPtr& group : stuff->m_dxfGroups) {
      if (group.isNull() || group->groupCode() != 2)
        continue;
      OdString name = group->getString();
      name.convertToUpper();
      const auto found = names.find(name);
      if (found == names.end())
        continue;
      for (const OdProxyStuff::Reference& reference : stuff->m_references) {
        if (reference.id == found->second)
          return;
      }
      // Kind 1 is the hard pointer, the same value that oddbAddProxyDxfReferences assigns and
      // oddbKeepNamedAnonymousBlocks looks for.
      stuff->m_references.append(OdProxyStuff::Reference{found->second, 1});
      return;
    }
  });
}

void oddbAddProxyDxfReferences(OdDbDatabase* database) {
  const OdDbHandleTree* map = database ? OdDbDatabaseImpl::getImpl(database)->objectMap() : nullptr;
  if (!map)
    return;
  // Goes through the handle map rather than the blocks, so proxies that are not entities are
  // reached too.
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    if (id.isErased())
      continue;
    const OdDbObjectPtr object = id.openObjectOrNull();
    OdProxyStuff* stuff = object.isNull() ? nullptr : oddbProxyStuff(object.get());
    // A proxy that already holds binary data is left alone; only those known purely by their DXF
    // groups are completed.
    if (!stuff || !stuff->m_dataIsDxfFormat || !stuff->m_data.isEmpty())
      continue;
    for (const OdResBufPtr& group : stuff->m_dxfGroups) {
      if (group.isNull())
        continue;
      OdUInt8 kind = 0;
      switch (oddbDxfCodeValueType(group->groupCode())) {
      case OdDxfValueKind::SoftPointer:
        kind = 0;
        break;
      case OdDxfValueKind::HardPointer:
        kind = 1;
        break;
      case OdDxfValueKind::SoftOwner:
        kind = 2;
        break;
      case OdDxfValueKind::HardOwner:
        kind = 3;
        break;
      // Strings, numbers and other groups that refer to no object; continue moves on to the next
      // group, not just out of the switch.
      default:
        continue;
      }
      const OdDbObjectId target = group->getObjectId(database);
      if (target.isNull())
        continue;
      // Target and kind must both agree to count as a duplicate: an object named twice by hard
      // pointers is listed once, but one named by a soft and a hard pointer gets two entries,
      // kinds 0 and 1.
      bool known = false;
      for (const OdProxyStuff::Reference& reference : stuff->m_references)
        known = known || (reference.id == target && reference.kind == kind);
      if (!known)
        stuff->m_references.append(OdProxyStuff::Reference{target, kind});
    }
  }
}

void oddbKeepNamedAnonymousBlocks(OdDbDatabase* database) {
  if (!database)
    return;
  // Only when an anonymous block is not marked yet: most drawings need no walk.
  bool unmarked = false;
  for (const auto& [name, id] : anonymousBlocks(database)) {
    if (!id.stub()->hasFlag(OdDbStub::kHardPointerTarget))
      unmarked = true;
  }
  if (!unmarked)
    return;
  // The flag sits on the stub, so the target itself need not be opened. Ordinary blocks named by
  // inserts are flagged as well, not just anonymous ones.
  const auto keep = [](const OdDbObjectId& id) {
    if (!id.isNull())
      id.stub()->setFlags(OdDbStub::kHardPointerTarget);
  };
  // The proxy test comes first, and an entity takes one branch at most. Of a proxy's references
  // only hard pointers count; soft pointers and ownership links do not keep a block.
  forEachEntity(database, [&](OdDbEntity* entity) {
    if (OdProxyStuff* stuff = oddbProxyStuff(entity)) {
      for (const OdProxyStuff::Reference& reference : stuff->m_references) {
        if (reference.kind == 1)
          keep(reference.id);
      }
    } else if (const OdDbBlockReference* reference = OdDbBlockReference::cast(entity).get()) {
      keep(reference->blockTableRecord());
    } else if (const OdDbDimension* dimension = OdDbDimension::cast(entity).get()) {
      keep(static_cast<const OdDbDimensionImpl*>(OdDbObjectImpl::getImpl(dimension))->dimBlockId());
    }
  });
}

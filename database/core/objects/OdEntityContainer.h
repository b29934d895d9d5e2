#pragma once
// The ordered list of entities one database object owns: a block record's entities, a block
// reference's attributes, a polyline's or mesh's vertices. The container is a base part of the
// owner's implementation and reaches the owner through ownerImpl. It decides how entities become
// owned, keeps their order in a paged list, hands out iterators, files the list (DWG in two forms
// by release, DXF), turns the chained form of R13-R15 files into the list and audits it.
//
// An owner not yet in a database holds counted entity pointers instead of ids; when the owner is
// added, the entities follow it into the database. Owners whose entities have a closing SEQEND
// use OdEntitySeqEndContainer (database/entities).

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/containers/OdLinkedArray.h"

class OdAuditInfo;
class OdCmColor;
class OdCmPackedTransparency;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbEntity;
class OdDbFiler;
class OdDbObject;
class OdDbObjectImpl;
class OdRxClass;
struct OdGiMapper;

class OdEntityContainer : public OdDbObjectIdLinkedArray {
public:
  // Entries per page: block records use 16, the other owners 8.
  explicit OdEntityContainer(OdUInt32 pageSize) noexcept : OdDbObjectIdLinkedArray(pageSize) {}
  // Releases held entity pointers; destroys no entity.
  virtual ~OdEntityContainer();

  // --- what the owner gives ---
  // The owner's implementation, of which the container is a part.
  virtual OdDbObjectImpl* ownerImpl() const = 0;
  // Whether entities of the class may be owned.
  virtual bool isAllowedEntityClass(const OdRxClass* entityClass) const = 0;
  // Owner made resident: the held pointers become resident entities owned by it; held ids must
  // be of the owner's database (OdError 44).
  virtual void makeDbResident();
  // File filers only: each entity that is not erased writes its DXF record, in list order.
  virtual void writeEntitiesDxf(OdDbDxfFiler* filer) const;

  // Property pass-on: each held entity (erased ones too) gets the value through its own setter,
  // its own sub-entities excluded (the database defaults included). Owners that are entities
  // implement them; a block record never passes properties on.
  virtual void setColorIndex(OdUInt16 /*colorIndex*/) {}
  virtual void setColor(const OdCmColor& /*color*/) {}
  virtual void setTransparency(const OdCmPackedTransparency& /*transparency*/) {}
  virtual void setDatabaseDefaults(OdDbDatabase* /*database*/) {}
  virtual void setColorObjectId(const OdDbObjectId& /*colorId*/) {}
  virtual void setLayer(const OdDbObjectId& /*layerId*/) {}
  virtual void setLinetype(const OdDbObjectId& /*linetypeId*/) {}
  virtual void setMaterial(const OdDbObjectId& /*materialId*/) {}
  virtual void setVisualStyle(const OdDbObjectId& /*visualStyleId*/, OdInt32 /*kind*/) {}
  virtual void setPlotStyleName(OdDb::PlotStyleNameType /*type*/,
                                const OdDbObjectId& /*plotStyleNameId*/) {}
  virtual void setMaterialMapper(const OdGiMapper* /*mapper*/) {}
  virtual void setLinetypeScale(double /*scale*/) {}
  virtual void setVisibility(OdDb::Visibility /*visibility*/) {}
  virtual void setLineWeight(OdDb::LineWeight /*lineWeight*/) {}
  virtual void setPropertiesFrom(const OdDbEntity* /*source*/) {}
  // Round-trip pass-on for older releases: each entity that is not erased converts itself.
  virtual void composeForLoad(OdDb::SaveType format, OdDb::DwgVersion version);
  virtual void decomposeForSave(OdDb::SaveType format, OdDb::DwgVersion version);

  // The entity after `id` (the first for the null id) that is not erased; the null id at the
  // end. Keeps an iterator between calls so that a walk costs one step per call.
  virtual OdDbObjectId nextEntityId(const OdDbObjectId& id);
  // Converts a pending chain, audited when the filer's controller has audit information.
  virtual void resolvePendingChain(OdDbFiler* filer);
  // Makes the entity owned and returns what the list stores: the id for a resident owner, the
  // pointer (referenced) for one that is not. OdError 20 null entity, 25 refused class, 31
  // owned elsewhere outside a load, 132 resident entity for a non-resident owner, 61 not open.
  virtual OdDbObjectId adoptEntity(OdDbObject* entity);

  // --- the list ---
  // An iterator started with the flags: over the pending chain, the ids or the pointers.
  OdDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;
  // Appends the entity; its id, or the null id for a non-resident owner. OdError 138 when a
  // non-resident owner's list holds ids already.
  virtual OdDbObjectId appendEntity(OdDbObject* entity);
  // Inserts after `after` (at the front for null; at the end when it is not in the list).
  // OdError 138 for an after-entity without id in a resident owner, 132 for one with an id in a
  // non-resident owner.
  OdDbObjectId insertEntity(const OdDbObject* after, OdDbObject* entity);
  // Removes the id from the list (the entity is not touched). OdError 28 when absent.
  OdDbObjectId removeEntity(const OdDbObjectId& id);
  // Removes the last entry (whatever it is); the null id when the list is empty.
  OdDbObjectId removeLastEntity();
  // Takes a held entity out of the list of an owner that is not in a database and releases the
  // list's reference on it; false when the list does not hold it.
  bool removeHeldEntity(OdDbObject* entity);
  // The pending chain's first id; else the first entry that is not erased (null for a
  // non-resident owner).
  OdDbObjectId firstEntityId() const;
  // Releases the references held on entity pointers; the entries stay.
  void releaseEntityPointers();
  // Makes the entities clones of the source's entities that are not erased (nothing for null).
  virtual void copyFrom(const OdEntityContainer* source);
  // Drops every entry (pointers released, pending chain forgotten).
  void removeAll();
  bool holdsIds() const noexcept { return m_bHoldsIds; }
  bool hasPendingChain() const noexcept { return !m_firstChainId.isNull(); }
  // No entry and no pending chain: an iterator would visit nothing.
  bool holdsNothing() const noexcept { return size() == 0 && !hasPendingChain(); }

  // --- filing ---
  // DWG list: file filers up to AC1015 the chain ends (and the links on the entities), later
  // files the hard-owner ids and their count; undo nothing; other filers count and ids.
  virtual void dwgOutFields(OdDbDwgFiler* filer) const;
  virtual void dwgInFields(OdDbDwgFiler* filer);
  // The chain ends of R13-R15 files: first and last entity that is not erased as soft pointers,
  // and each entity given its links for its own writing.
  void writeChainEnds(OdDbDwgFiler* filer) const;
  void readChainEnds(OdDbDwgFiler* filer);
  // The undo snapshot of the list: every entry, erased ones included.
  void writeAllIds(OdDbDwgFiler* filer) const;
  void readAllIds(OdDbDwgFiler* filer);
  // The owner's identity moved to another object (same id): the entities follow.
  virtual void ownerChanged(OdDbObject* newOwner);
  // Turns the pending chain into the list, following the next links; a chain that leads back
  // to an entity already met stops there. One that does not end at the recorded last (a damaged
  // entity breaks it) is completed backwards from that one, with a warning naming the owner.
  virtual void convertChainToList();
  // The same, reporting a chain that stops early and completing it backwards from the recorded
  // last entity.
  void convertChainToListAudited(OdAuditInfo* auditInfo);
  // Repeated entries and refused classes become null entries in fix mode.
  void audit(OdAuditInfo* auditInfo);

protected:
  // Throws 138 when a non-resident owner holds ids already.
  void checkCanAdd() const;
  void dropCachedIterator() const { m_pCachedIterator.release(); }
  OdDbObjectId ownerId() const;
  OdDbDatabase* ownerDatabase() const;
  // Appends the chain from the pending first id; returns the last id appended.
  OdDbObjectId walkChainForward(bool tolerant);
  // After a forward walk that stopped at `last`: the entities from the recorded last one back to
  // the break, in their order, at the end of the list.
  void completeChainBackwards(const OdDbObjectId& last, bool tolerant);

  OdDbObjectId m_firstChainId;
  OdDbObjectId m_lastChainId;
  mutable OdDbObjectIteratorPtr m_pCachedIterator;
  bool m_bHoldsIds = true;
};

// A sub-entity that the owner's container may hold has changed: unless the owner is flagged
// modified already, the owner is made writable (undo record: repeat) and its reactors are told.
// Owners with an entity container call it from their sub-object slot.
void oddbOnSubObjectModified(OdDbObject* owner, const OdDbObject* subObject);

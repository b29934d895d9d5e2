#pragma once
// The filers of cloning. OdDbDeepCloneFilerImpl (type 6) and OdDbWblockCloneFilerImpl (type 9)
// carry an object's values into its copy and notice the ids it writes: the deep clone filer queues
// the objects it owns (soft and hard ownership), the wblock clone filer those it hard-owns or
// hard-points to, and only flags the soft-owned ones as owner translated. Each queued object is
// entered in the mapping (with a null value until it is cloned) and cloned by processQueue with
// the counterpart of its owner.
//
// OdDbXlateFilerImpl (type 4) translates the ids held by the copies once cloning is over: an id
// the mapping holds becomes its value (null for a null value); any other id stays when it belongs
// to the destination database and becomes null otherwise.

#include "database/core/objects/OdDbIdMapping.h"
#include "runtime/streams/MemoryStream.h"

// The clone queue of one clone filer: stub pointers in a paged memory stream (pages of 256
// bytes), read from the front while it may still grow at the end.
class OdDbCloneQueue {
public:
  OdDbCloneQueue();
  void append(const OdDbObjectId& id);
  void rewind() { m_readOffset = 0; }
  // False at the end.
  bool next(OdDbObjectId& id);

private:
  OdMemoryStreamPtr m_pStream;
  OdUInt64 m_readOffset = 0;
};

class OdDbDeepCloneFilerImpl : public OdDbDeepCloneFiler {
public:
  static OdDbDeepCloneFilerPtr createObject(OdDbIdMapping& idMapping);

  OdDb::FilerType filerType() const override { return OdDb::kDeepCloneFiler; }
  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  // Soft and hard ownership references.
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override;

  void rewindQueue() override { m_queue.rewind(); }
  bool nextQueued(OdDbObjectId& id) override { return m_queue.next(id); }
  void processQueue() override;

protected:
  explicit OdDbDeepCloneFilerImpl(OdDbIdMapping& idMapping);

private:
  OdDbIdMappingPtr m_pMappingRef;
  OdDbCloneQueue m_queue;
};

class OdDbWblockCloneFilerImpl : public OdDbWblockCloneFiler {
public:
  static OdDbDeepCloneFilerPtr createObject(OdDbIdMapping& idMapping);

  OdDb::FilerType filerType() const override { return OdDb::kWblockCloneFiler; }
  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  void writeHardPointerId(const OdDbObjectId& id) override;
  // Hard pointer and hard ownership references.
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override;

  void rewindQueue() override { m_queue.rewind(); }
  bool nextQueued(OdDbObjectId& id) override { return m_queue.next(id); }
  void processQueue() override;

protected:
  explicit OdDbWblockCloneFilerImpl(OdDbIdMapping& idMapping);

private:
  OdDbIdMappingPtr m_pMappingRef;
  OdDbCloneQueue m_queue;
};

class OdDbXlateFilerImpl : public OdDbPagedDwgFiler {
public:
  OdDbXlateFilerImpl() : OdDbPagedDwgFiler(nullptr) {}

  OdDb::FilerType filerType() const override { return OdDb::kIdXlateFiler; }
  // Only copies still flagged as pending translation (state bit 1) are translated.
  void setOnlyFlaggedObjects(bool only) { m_bOnlyFlaggedObjects = only; }
  void setIdMapping(OdDbIdMapping* idMapping) { m_pIdMapping = idMapping; }

  // Files the object (open for write) out with the source database and back in with the
  // destination, every id through the translation; clears state bit 1 and leaves the modified
  // state as it was.
  void translateObject(OdDbObject* object);
  // Translates every cloned value of the mapping and tells each source object's reactors that it
  // was copied. OdError_WithId when a copy or its source does not open.
  void translateAll(OdDbIdMapping& idMapping);

  OdDbObjectId readSoftOwnershipId() override { return translate(readRawId()); }
  OdDbObjectId readHardOwnershipId() override { return translate(readRawId()); }
  OdDbObjectId readSoftPointerId() override { return translate(readRawId()); }
  OdDbObjectId readHardPointerId() override { return translate(readRawId()); }

private:
  OdDbObjectId translate(const OdDbObjectId& id) const;

  OdDbIdMapping* m_pIdMapping = nullptr;
  bool m_bOnlyFlaggedObjects = false;
};

// Registers the classes "OdDbDeepCloneFiler", "OdDbWblockCloneFiler" and "OdDbXlateFilerImpl"
// (no pseudo-constructors): 312 when registered already; the unregistration 254 when not.
void oddbRegisterCloneFilerClasses();
void oddbUnregisterCloneFilerClasses();

#pragma once
// What the records of a drawing tell of the class of a type number, for a recover that rebuilds
// or checks the class list: under which key a dictionary files each record, which records the
// blocks list as their entities, which the viewports name as their suns; and the confirmations of
// the known classes checked against them. A class's records are confirmed by where the drawing
// keeps them (a layout in the layouts' dictionary, a sort table under "ACAD_SORTENTS"), by what
// they name (an image names an image definition, a wipeout none) or by their owner (an image's
// reactor is owned by an entity of a class of the class list); an entity class without a rule of
// its own by the blocks listing its records.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

class OdDbObject;

class OdDwgClassEvidence {
public:
  enum class Verdict { kHolds, kFails, kUnknown };
  // A rule that confirms a class (defined with the known classes' rules).
  struct Rule;

  // A record of the type number judged: its handle, and the object it reads as for the class
  // judged (null when it was not read as it), which tells what the record names.
  struct Sample {
    OdUInt64 handle = 0;
    const OdDbObject* object = nullptr;
  };

  // The dictionary `dictionary` files the record `handle` under `key`.
  void addFiling(OdUInt64 handle, OdUInt64 dictionary, const OdString& key);
  // A block lists the record as its entity; once called, the entity lists count as known.
  void addBlockEntity(OdUInt64 handle);
  // The blocks' entity lists were read (files from 2004 on list them): a record no block lists is
  // no entity of a block.
  void setEntityListsKnown() { m_entityListsKnown = true; }
  // Reads the blocks' entity lists when a rule first asks for them (a read of every block record,
  // which most checks do without): adds each entity to `entities` and answers whether every list
  // was read whole, which makes the lists known.
  using EntityListReader = std::function<bool(std::vector<OdUInt64>& entities)>;
  void setEntityListReader(EntityListReader read) { m_readEntityLists = std::move(read); }
  // A viewport (a record of the viewport table or a viewport entity) names the record as its sun.
  void addSun(OdUInt64 handle) { m_suns.insert(handle); }
  // The owner that the record of an object names (the first reference of its record).
  void addOwner(OdUInt64 handle, OdUInt64 owner) { m_owners[handle] = owner; }
  // The record is of a type number of the class list.
  void addClassRecord(OdUInt64 handle) { m_classRecords.insert(handle); }
  // A dictionary that names no owner (the drawing's root dictionary): no dictionary files it, so
  // what it files is filed in none of the keys the rules name.
  void addRootDictionary(OdUInt64 handle) { m_roots.insert(handle); }

  // Whether the records confirm the class: a record contradicts a rule when what the rule asks
  // for is known and differs. kFails when a record contradicts every rule of the class, kHolds
  // when none does and a rule holds for one of them, kUnknown otherwise (and for a class without
  // a rule). An entity class without a rule of its own is confirmed by the blocks listing its
  // records; `isEntity` tells the class's kind.
  Verdict confirms(const OdString& className, bool isEntity,
                   const std::vector<Sample>& samples) const;
  // Whether the class has a rule that needs no object read as it (where a dictionary files the
  // record or its owner).
  static bool hasFilingRule(const OdString& className);
  // Whether a rule of the class looks at what the record names (the object read as the class);
  // otherwise the verdict depends on the records' handles alone.
  static bool looksAtObjects(const OdString& className);
  // Whether a block lists the record: kUnknown while the entity lists are not known.
  Verdict isBlockEntity(OdUInt64 handle) const;

private:
  struct Filing {
    OdUInt64 dictionary = 0;
    OdString key;
  };
  Verdict judge(const Rule& rule, const Sample& sample) const;
  // The owner of the record: the dictionary that files it, else the owner its record names; 0 when
  // neither is known.
  OdUInt64 ownerOf(const Sample& sample) const;
  const Filing* filingOf(OdUInt64 handle) const;

  // The entity lists, read at the first question when a reader is set.
  void readEntityLists() const;

  std::map<OdUInt64, Filing> m_filings;
  mutable std::set<OdUInt64> m_blockEntities;
  mutable EntityListReader m_readEntityLists;
  std::set<OdUInt64> m_suns;
  std::set<OdUInt64> m_roots;
  std::map<OdUInt64, OdUInt64> m_owners;
  std::set<OdUInt64> m_classRecords;
  mutable bool m_entityListsKnown = false;
};

#pragma once
// Hyperlinks of entities, fields and block records, kept in the objects' "PE_URL" extended data:
// OdDbHyperlink (one link), OdDbHyperlinkCollection (an ordered list) and the protocol extension
// OdDbEntityHyperlinkPE that reads and writes an object's list.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbObject;
class OdResBuf;

class OdDbHyperlink {
public:
  virtual ~OdDbHyperlink() = default;
  virtual OdString name() const = 0;
  virtual void setName(const OdString& name) = 0;
  virtual OdString description() const = 0;
  virtual void setDescription(const OdString& description) = 0;
  virtual OdString subLocation() const = 0;
  virtual void setSubLocation(const OdString& subLocation) = 0;
  // The description; else name + " - " + sub-location; else the name.
  virtual OdString displayString() const = 0;
  // OdError eNotImplementedYet.
  virtual bool reservedA() const = 0;
  virtual void reservedB(bool value) = 0;
  // A value read from the data and kept; never written.
  virtual OdInt32 flags() const = 0;
  virtual void setFlags(OdInt32 flags) = 0;
};

class OdDbHyperlinkImpl : public OdDbHyperlink {
public:
  OdDbHyperlinkImpl() = default;
  OdDbHyperlinkImpl(const OdString& name, const OdString& description, const OdString& subLocation);

  OdString name() const override { return m_name; }
  void setName(const OdString& name) override { m_name = name; }
  OdString description() const override { return m_description; }
  void setDescription(const OdString& description) override { m_description = description; }
  OdString subLocation() const override { return m_subLocation; }
  void setSubLocation(const OdString& subLocation) override { m_subLocation = subLocation; }
  OdString displayString() const override;
  bool reservedA() const override;
  void reservedB(bool value) override;
  OdInt32 flags() const override { return m_flags; }
  void setFlags(OdInt32 flags) override { m_flags = flags; }

private:
  OdString m_name;
  OdString m_description;
  OdString m_subLocation;
  OdInt32 m_flags = 0;
};

class OdDbHyperlinkCollection : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbHyperlinkCollection);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  // Makes createObject give a new empty collection.
  static OdRxObjectPtr pseudoConstructor();

  void addHead(const OdString& name, const OdString& description, const OdString& subLocation);
  void addTail(const OdString& name, const OdString& description, const OdString& subLocation);
  // An index above the count inserts nothing; the count appends; a negative one throws
  // eInvalidIndex.
  void insertAt(int index, const OdString& name, const OdString& description,
                const OdString& subLocation);
  // OdError eInvalidIndex for an index not below the count (and on an empty collection).
  void removeHead();
  void removeTail();
  void removeAt(int index);
  int count() const;
  // Valid until the collection next changes; eInvalidIndex for an index not below the count.
  OdDbHyperlink* item(int index) const;

protected:
  OdDbHyperlinkCollection() = default;

private:
  mutable OdArray<OdDbHyperlinkImpl> m_links;
};
using OdDbHyperlinkCollectionPtr = OdSmartPtr<OdDbHyperlinkCollection>;

// The hyperlink reader and writer of objects; one static instance is attached to OdDbEntity,
// OdDbField and OdDbBlockTableRecord while the database module runs.
class OdDbEntityHyperlinkPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbEntityHyperlinkPE);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The hyperlinks of each object of the path in order; with `oneOnly` the first one found.
  virtual OdDbHyperlinkCollectionPtr getHyperlinkCollection(const OdArray<OdDbObjectId>& path,
                                                            bool oneOnly = false,
                                                            bool ignored = false) = 0;
  // The object's hyperlinks (open for read); with `oneOnly` the first.
  virtual OdDbHyperlinkCollectionPtr
  getHyperlinkCollection(OdDbObject* object, bool oneOnly = false, bool ignored = false) = 0;
  // The object's "PE_URL" data becomes the collection (open for write).
  virtual void setHyperlinkCollection(OdDbObject* object,
                                      const OdDbHyperlinkCollection* collection) = 0;
  virtual unsigned getHyperlinkCount(const OdArray<OdDbObjectId>& path, bool ignored = false) = 0;
  virtual unsigned getHyperlinkCount(OdDbObject* object, bool ignored = false) = 0;
  virtual bool hasHyperlink(const OdArray<OdDbObjectId>& path, bool ignored = false) = 0;
  virtual bool hasHyperlink(OdDbObject* object, bool ignored = false) = 0;
};
using OdDbEntityHyperlinkPEPtr = OdSmartPtr<OdDbEntityHyperlinkPE>;

class OdDbEntityHyperlinkPEImpl : public OdDbEntityHyperlinkPE {
public:
  OdDbHyperlinkCollectionPtr getHyperlinkCollection(const OdArray<OdDbObjectId>& path, bool oneOnly,
                                                    bool ignored) override;
  OdDbHyperlinkCollectionPtr getHyperlinkCollection(OdDbObject* object, bool oneOnly,
                                                    bool ignored) override;
  void setHyperlinkCollection(OdDbObject* object,
                              const OdDbHyperlinkCollection* collection) override;
  unsigned getHyperlinkCount(const OdArray<OdDbObjectId>& path, bool ignored) override;
  unsigned getHyperlinkCount(OdDbObject* object, bool ignored) override;
  bool hasHyperlink(const OdArray<OdDbObjectId>& path, bool ignored) override;
  bool hasHyperlink(OdDbObject* object, bool ignored) override;
};

// Registers both classes and attaches the extension (and the reverse).
void oddbRegisterHyperlinkClasses();
void oddbUnregisterHyperlinkClasses();

// Reads one hyperlink at the cursor (the cursor moves past it; cleared when the data does not
// fit). True when one was read.
bool oddbReadHyperlink(OdSmartPtr<OdResBuf>& cursor, OdString& name, OdString& description,
                       OdString& subLocation, OdInt32& flags);

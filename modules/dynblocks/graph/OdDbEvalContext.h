#pragma once
// The evaluation context: a small map from names to objects that the caller of an evaluation puts
// in for the expressions to find, ordered by the names' code units (letter case matters). It
// neither counts nor frees the objects it names. Create one with
// OdRxObjectImpl<OdDbEvalContext>::createObject().

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbEvalContextIterator;
class OdRxClass;

class OdDbEvalContextPair {
public:
  OdDbEvalContextPair() = default;
  OdDbEvalContextPair(const OdString& name, OdRxObject* object) : m_name(name), m_pObject(object) {}
  virtual ~OdDbEvalContextPair() = default;
  OdDbEvalContextPair(const OdDbEvalContextPair&) = default;
  OdDbEvalContextPair& operator=(const OdDbEvalContextPair&) = default;

  const OdString& name() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdRxObject* object() const { return m_pObject; }
  void setObject(OdRxObject* object) { m_pObject = object; }

private:
  OdString m_name;
  OdRxObject* m_pObject = nullptr; // not counted
};

class OdDbEvalContext : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbEvalContext)

public:
  // Registration points the class at its descriptor (null clears it).
  static void setClassDescriptor(OdRxClass* descriptor);

  // Adds the name with its object; a name already present keeps its first object.
  virtual void putEntry(const OdDbEvalContextPair& pair);
  // Removes the entry of the name; nothing when it is absent.
  virtual void dropEntry(const OdString& name);
  // Sets the pair's object from the entry of its name; false (the pair unchanged) when absent.
  virtual bool lookUpEntry(OdDbEvalContextPair& pair) const;
  // An iterator on the first entry, over the entries as they are now.
  virtual OdSmartPtr<OdDbEvalContextIterator> createIterator() const;

protected:
  OdDbEvalContext() = default;

private:
  // The position of the name, or of the first entry after it.
  OdUInt32 lowerBound(const OdString& name) const;

  OdArray<OdDbEvalContextPair> m_entries; // sorted by name
};
using OdDbEvalContextPtr = OdSmartPtr<OdDbEvalContext>;

class OdDbEvalContextIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbEvalContextIterator)

public:
  static void setClassDescriptor(OdRxClass* descriptor);

  // Back on the first entry.
  virtual void toFirst();
  // False when already at the end; else moves on.
  virtual bool advance();
  virtual bool atEnd() const;
  // The entry at the position; an empty pair at the end.
  virtual OdDbEvalContextPair currentPair() const;

protected:
  explicit OdDbEvalContextIterator(const OdArray<OdDbEvalContextPair>& entries)
      : m_entries(entries) {}

private:
  OdArray<OdDbEvalContextPair> m_entries;
  OdUInt32 m_position = 0;
};
using OdDbEvalContextIteratorPtr = OdSmartPtr<OdDbEvalContextIterator>;

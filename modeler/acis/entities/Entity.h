#pragma once
// The record side of ACIS data: BASE_OBJECT (anything owned by a file), ENTITY (a record of the
// file's entity table) and AUXPointer (a reference from one record to another).

#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

namespace ACIS {

class AUXStreamIn;
class AUXStreamOut;
class Attrib;
class ENTITY;
class File;
class UnknownPart;

class BASE_OBJECT {
public:
  explicit BASE_OBJECT(File* file = nullptr) : m_file(file) {}
  virtual ~BASE_OBJECT() = default;
  BASE_OBJECT(const BASE_OBJECT&) = delete;
  BASE_OBJECT& operator=(const BASE_OBJECT&) = delete;

  // The owning file, not owned.
  virtual File* file() const { return m_file; }
  virtual void setFile(File* file) { m_file = file; }

protected:
  File* m_file;
};

// A reference: resolved (a record or null), or a record index read from a file and not looked
// up yet (-1 means null).
class AUXPointer {
public:
  AUXPointer() = default;
  explicit AUXPointer(ENTITY* entity) : m_entity(entity) {}

  bool isResolved() const { return m_resolved; }
  // The value to write: the raw index while unresolved, -1 for null, else the target's record
  // index.
  OdInt32 index() const;
  // The record; an unresolved reference throws ABException 6.
  ENTITY* get() const;
  // Resolved to the record (null allowed).
  void set(ENTITY* entity);
  // Unresolved, with the index read.
  void setRawIndex(OdInt32 index);
  // An unresolved reference becomes the record its index designates in the file (null for a
  // missing record); a null file throws ABException 6. Collecting, a resolved reference hands its
  // record to the file's collectForWrite.
  void resolve(File* file, bool collect);

private:
  ENTITY* m_entity = nullptr;
  OdInt32 m_rawIndex = -1;
  bool m_resolved = true;
};

class ENTITY : public BASE_OBJECT {
public:
  // Appends the record to the file's entity table; a null file throws ABException 1.
  explicit ENTITY(File* file);
  // Clears the record's own slot in its file's table and destroys its kept part.
  ~ENTITY() override;

  // The entity fields: the attribute reference, from version 700 the history index.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out);
  // Passed to the streams' record end, which ignores it.
  virtual bool recordEndHint() const;
  // The full record type name at a version: the class's own name, "-", its base's name.
  virtual OdAnsiString typeName(OdInt32 version) const;
  // After reading: every reference looks its record up. With collect, links to neighbours that
  // a record does not need to be written are left alone.
  virtual void resolvePointers(bool collect);

  // The type name written at a version: the spelling the record was read under when writing at
  // the version read and that spelling differs from typeName (in letter case, or a second
  // registered name of the class), else typeName.
  OdAnsiString writtenTypeName(OdInt32 version) const;
  // Keeps the spelling read when it differs from typeName at that version.
  void keepReadTypeName(const OdAnsiString& name, OdInt32 version);

  // The attribute chain. The attribute must be unchained (no next, previous or owner), else
  // ABException 4 (also for null); it is linked after the last one and its owner becomes this
  // record. Its previous reference is left null.
  void addAttrib(Attrib* attribute);
  // Unlinks the attribute from the chain: its own attributes are removed and destroyed first; an
  // attribute of another owner (or null) throws ABException 4, a broken chain ABException 6.
  void removeAttrib(Attrib* attribute);
  // Removes the attribute, empties its slot in the file's table and destroys it.
  void removeAndDestroyAttrib(Attrib* attribute);
  // The first attribute, or null.
  Attrib* firstAttrib() const;

  OdInt32 recordIndex() const { return m_recordIndex; }
  void setRecordIndex(OdInt32 index) { m_recordIndex = index; }
  AUXPointer& attributes() { return m_attributes; }
  const AUXPointer& attributes() const { return m_attributes; }
  OdInt32 historyIndex() const { return m_historyIndex; }
  void setHistoryIndex(OdInt32 index) { m_historyIndex = index; }
  // The unregistered leading part of the record's type name and the tokens no class read.
  UnknownPart* unrecognisedPart() const { return m_unrecognisedPart; }
  // Takes ownership; a previous part is destroyed.
  void setUnrecognisedPart(UnknownPart* part);

protected:
  // "own-base", or the non-empty one of the two.
  static OdAnsiString joinTypeName(const char* own, const OdAnsiString& base);

private:
  OdInt32 m_recordIndex = -1;
  AUXPointer m_attributes;
  OdInt32 m_historyIndex = -1;
  UnknownPart* m_unrecognisedPart = nullptr;
  OdAnsiString m_readTypeName;
  OdInt32 m_readTypeNameVersion = 0;
};

// The record a reference designates when it is of class T, else null (also for a record of
// another class).
template <class T>
T* acisRecordAs(const AUXPointer& pointer) {
  return dynamic_cast<T*>(pointer.get());
}

} // namespace ACIS

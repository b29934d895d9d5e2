#pragma once
// The attribute base: a record on its owner's chain of attributes (next, previous, owner), and
// the abstract families that only contribute a name ("gen", "sys"). Any attribute that no class
// models is read as an Attrib with its name and remaining tokens kept.

#include "modeler/acis/entities/Entity.h"

namespace ACIS {

class Attrib : public ENTITY {
public:
  explicit Attrib(File* file);

  // Next, previous, owner.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  // Null also for a reference not resolved yet, or one to a record of another class.
  Attrib* next() const;
  Attrib* previous() const;
  ENTITY* owner() const;
  void setNext(Attrib* attribute) { m_next.set(attribute); }
  void setPrevious(Attrib* attribute) { m_previous.set(attribute); }
  void setOwner(ENTITY* owner) { m_owner.set(owner); }
  AUXPointer& nextPointer() { return m_next; }
  AUXPointer& previousPointer() { return m_previous; }
  AUXPointer& ownerPointer() { return m_owner; }

private:
  AUXPointer m_next;
  AUXPointer m_previous;
  AUXPointer m_owner;
};

// "gen": generic attributes of any application.
class Attrib_Generic : public Attrib {
public:
  explicit Attrib_Generic(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "sys": attributes of the modeller itself.
class Attrib_Sys : public Attrib {
public:
  explicit Attrib_Sys(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// The first attribute of the owner's chain that `accept` takes (given the context), walking until
// a repeated attribute or as many steps as the file has records; null when there is none.
Attrib* acisFindAttrib(const ENTITY& owner, bool (*accept)(const Attrib*, const void*),
                       const void* context = nullptr);

// The first attribute of class T on the owner's chain, or null.
template <class T>
T* acisFirstAttrib(const ENTITY& owner) {
  return static_cast<T*>(acisFindAttrib(owner, [](const Attrib* item, const void*) {
    return dynamic_cast<const T*>(item) != nullptr;
  }));
}

// Removes and destroys every attribute of class T on the owner's chain; whether there was one.
template <class T>
bool acisRemoveAttribs(ENTITY& owner) {
  bool removed = false;
  while (T* attribute = acisFirstAttrib<T>(owner)) {
    owner.removeAndDestroyAttrib(attribute);
    removed = true;
  }
  return removed;
}

} // namespace ACIS

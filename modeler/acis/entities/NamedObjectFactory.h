#pragma once
// Objects created by name: a table of (name, creation function) pairs ended by an empty pair,
// searched in order without regard to case, and the name an object is written under for a
// version. A pair without a creation function names an object the table knows but cannot make.

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AcisText.h"

#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

#include <memory>
#include <new>

namespace ACIS {

class File;

// The name a definition is written under.
using AUXEntityName = OdAnsiString;

template <class T, class NameT>
class NamedObjectFactory {
public:
  // A new object of the file; allocation failure throws ABException 1.
  using CreateFn = T* (*)(File* file);
  struct Entry {
    const char* name;
    CreateFn create;
  };

  virtual ~NamedObjectFactory() = default;

  // The name the object is written under at a version.
  virtual NameT factoryName(OdInt32 version) const = 0;

  // The first entry whose name matches, or null.
  static const Entry* find(const Entry* table, const char* name) {
    for (const Entry* entry = table; entry->name != nullptr; ++entry) {
      if (acisEqualNoCase(entry->name, name))
        return entry;
    }
    return nullptr;
  }
  // The creation function of the first matching entry, or null.
  static CreateFn findCreator(const Entry* table, const char* name) {
    const Entry* entry = find(table, name);
    return entry ? entry->create : nullptr;
  }
  // A new object of the file from the first matching entry, owned by the caller; null without
  // one. Allocation failure throws ABException 1.
  static T* create(const Entry* table, const char* name, File* file) {
    const CreateFn creator = findCreator(table, name);
    if (creator == nullptr)
      return nullptr;
    try {
      return creator(file);
    } catch (const std::bad_alloc&) {
      throw ABException(ABException::kCannotCreate);
    }
  }
  // An identifier naming an object of the table, then the object's own fields: a new object the
  // caller owns. A name outside the table throws ABException 6.
  template <class Stream>
  static T* readNamed(const Entry* table, File* file, Stream& in) {
    OdAnsiString name;
    in.readIdentifier(name);
    std::unique_ptr<T> object(create(table, name.chars(), file));
    if (!object)
      throw ABException(ABException::kUnresolved);
    object->read(in);
    return object.release();
  }
};

} // namespace ACIS

#pragma once
// Objects created by name: a table of (name, creation function) pairs ended by an empty pair,
// searched in order without regard to case, and the name an object is written under for a
// version. A pair without a creation function names an object the table knows but cannot make.

#include "modeler/acis/streams/AcisText.h"

#include "runtime/OdTypes.h"

namespace ACIS {

class File;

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
};

} // namespace ACIS

#pragma once
// A file name that a drawing depends on (an external reference's drawing, a style's font file, a
// plot configuration or plot-style table), kept with the feature it is filed under
// ("Acad:XRef", "Acad:Text", "Acad:PlotConfig", "Acad:PlotStyle") and whether it is registered in
// the database's file dependency list (OdFileDependencyManager).

#include "runtime/text/OdString.h"

class OdDbDatabase;

class OdDbDependentFileName {
public:
  // The feature names a static text ("Acad:XRef", "Acad:Text").
  explicit constexpr OdDbDependentFileName(const OdChar* feature) noexcept : m_feature(feature) {}

  const OdString& fileName() const noexcept { return m_fileName; }
  OdString feature() const { return OdString(m_feature); }
  // Whether the path's entry is made (or none is needed).
  bool isRegistered() const noexcept { return m_registered; }

  // Stores the path. Nothing when both the new and the current path are empty. With `update`
  // and a database the current path's entry is replaced by the new one's and the flag set;
  // without `update` the flag is set and no entry made.
  void assign(const OdString& fileName, OdDbDatabase* database, bool update);
  // Makes the entry when the flag is clear and the path not empty.
  void ensureRegistered(OdDbDatabase* database);
  // With a database and a path: removes the entry (clearing the flag) or makes it again.
  void updateRegistration(bool remove, OdDbDatabase* database);

private:
  bool m_registered = false;
  OdString m_fileName;
  const OdChar* m_feature;
};

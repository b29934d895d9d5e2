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

  // Stores the path. Nothing when the new path is empty and so is the current one. Without
  // `update` the flag is set and the manager is not called; with `update` and no database only
  // the path changes; with both, the current path's entry is released, the new one's added and
  // the flag set.
  void assign(const OdString& fileName, OdDbDatabase* database, bool update);
  // Adds the path's entry when the flag is clear and the path not empty.
  void registerEntry(OdDbDatabase* database);
  // With a database and a path: erasing releases the entry and clears the flag; unerasing adds
  // it and sets the flag.
  void setErased(bool erasing, OdDbDatabase* database);

private:
  bool m_registered = false;
  OdString m_fileName;
  const OdChar* m_feature;
};

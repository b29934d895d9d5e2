#pragma once
// The database library's own texts: product, release, company, legal notice and full version.

#include "runtime/text/OdString.h"

class OdDbLibraryInfo {
public:
  static constexpr OdInt32 kProductCode = 3;
  static constexpr OdInt32 kMajorRelease = 3;
  static constexpr OdInt32 kMinorRelease = 8;

  virtual ~OdDbLibraryInfo() = default;

  virtual OdString productName() const;
  // "3.08": the major release and the minor one in two digits.
  virtual OdString releaseText() const;
  virtual OdString companyName() const;
  virtual OdString legalNotice() const;
  // The product name followed by the release with its build numbers, "... 3.08.1.0".
  virtual OdString fullVersion() const;
};

// The library's information object, made on first use.
OdDbLibraryInfo* oddbGetLibraryInfo();

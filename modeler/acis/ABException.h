#pragma once
// The exception of the ACIS reader and writer: one code, unrelated to OdError and
// std::bad_alloc. No ABException leaves the file's stream operations (ISATConverter).

#include "runtime/OdTypes.h"

namespace ACIS {

class ABException {
public:
  enum Code : OdInt32 {
    kCannotCreate = 1,   // an object cannot be created
    kMalformedData = 2,  // a wrong token, tag or keyword; a count beyond the data
    kNotImplemented = 3, // not implemented, or an unsupported subtype
    kAttribMisuse = 4,   // attribute-chain misuse
    kNotSupported = 5,   // an operation the record's kind does not support
    kUnresolved = 6,     // a missing or unresolvable reference; data the version cannot carry
    kCannotSplit = 7,    // a curve could not be split at a range end
  };

  explicit ABException(OdInt32 code) : m_code(code) {}
  OdInt32 code() const { return m_code; }

private:
  OdInt32 m_code;
};

} // namespace ACIS

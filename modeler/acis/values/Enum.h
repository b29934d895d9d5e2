#pragma once
// ACIS enumerations: a 32-bit value written by name from a table (Enums.def), or as a number
// below version 106 and in SAB.

#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

namespace ACIS::Enum {

struct Entry {
  const char* name;
  OdInt32 value;
};

class Base {
public:
  explicit Base(OdInt32 value = 0) : m_value(value) {}
  virtual ~Base() = default;

  // The name table, sorted by value.
  virtual const Entry* table() const = 0;
  virtual OdInt32 count() const = 0;
  // The first name of the current value; a value the table lacks (possible only from numeric
  // data) is written as its decimal number.
  virtual OdAnsiString name() const;
  virtual void setValue(OdInt32 value);
  // A name of the table without regard to case, else a decimal b with 0 <= b < count() written
  // exactly as "%d" prints it; anything else throws ABException 2.
  virtual void setName(const char* text);

  OdInt32 value() const { return m_value; }

protected:
  OdInt32 m_value;
};

#define ACIS_ENUM_BEGIN(Class)                                                                     \
  class Class : public Base {                                                                      \
  public:                                                                                          \
    using Base::Base;                                                                              \
    const Entry* table() const override;                                                           \
    OdInt32 count() const override;                                                                \
  };
#include "modeler/acis/values/Enums.def"

// The generic enumeration of kept token lists: a value and the text it was read as (at most 19
// bytes kept).
class Unknown : public Base {
public:
  explicit Unknown(OdInt32 value = 0);
  const Entry* table() const override;
  OdInt32 count() const override;
  OdAnsiString name() const override;
  void setValue(OdInt32 value) override;
  // Any text: the value is its leading decimal number.
  void setName(const char* text) override;

private:
  OdAnsiString m_text;
};

} // namespace ACIS::Enum

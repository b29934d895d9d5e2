#pragma once
// ACIS logicals: two-valued keywords ("forward"/"reversed", "in"/"out" ...), one class per
// keyword pair (AUXLogicals.def). Every logical also accepts "1" and "0".

#include "runtime/OdTypes.h"

namespace ACIS {

class AUXLogical {
public:
  explicit AUXLogical(bool value = false) : m_value(value ? 1 : 0) {}
  virtual ~AUXLogical() = default;

  // The class's two keywords; "True" and "False" here.
  virtual const char* trueName() const;
  virtual const char* falseName() const;
  // The keyword of the current value.
  virtual const char* name() const;
  // The SAB tag of the value: 10 true, 11 false.
  virtual OdUInt8 tag() const;
  // True exactly when the byte is 10.
  virtual void setTag(OdUInt8 tag);
  // The true keyword or "1" sets true, the false keyword or "0" false, without regard to case;
  // other text is refused (false) and leaves the value.
  virtual bool setName(const char* text);

  bool value() const { return m_value != 0; }
  void setValue(bool value) { m_value = value ? 1 : 0; }

protected:
  // The value named by text among the pair and "1"/"0"; false when none.
  bool matchName(const char* text, const char* trueWord, const char* falseWord);

  OdUInt8 m_value;
};

#define ACIS_LOGICAL(Class, trueWord, falseWord)                                                   \
  class Class : public AUXLogical {                                                                \
  public:                                                                                          \
    using AUXLogical::AUXLogical;                                                                  \
    const char* trueName() const override;                                                         \
    const char* falseName() const override;                                                        \
  };
#include "modeler/acis/values/AUXLogicals.def"

// "reverse_v"/"forward_v"; reading also takes the words of AUXLogicalVDirAlternative.
class AUXLogicalVDir : public AUXLogical {
public:
  using AUXLogical::AUXLogical;
  const char* trueName() const override;
  const char* falseName() const override;
  bool setName(const char* text) override;
};

} // namespace ACIS

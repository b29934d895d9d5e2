#pragma once
// OdRxOverrule: the root of the overrules, objects that take over operations of the classes they
// are attached to. Each class descriptor keeps one chain of overrules per overrule kind; an
// operation consults its class's chain only while overruling is switched on (off at start).

#include "runtime/objects/RxObject.h"

class OdRxClass;
class OdRxOverrule;

// A node of a descriptor's overrule chain; the node holds a reference to its overrule.
struct OdRxOverruleNode {
  OdRxOverruleNode* m_next = nullptr;
  OdRxOverrule* m_overrule = nullptr;
};

class OdRxOverrule : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxOverrule);

public:
  // Number of chains per descriptor; a kind is an index below it.
  static constexpr int kKindCount = 10;

  // Whether operations consult the overrule chains of their classes' descriptors.
  static bool isOverruling();
  static void setIsOverruling(bool on);

  // Appends `overrule` to the chain of `kind` of `descriptor`. OdError 5 for a null argument, a
  // kind out of range or a descriptor without chains (a protocol-extension class); 27 when the
  // overrule is in the chain already.
  static void addOverrule(OdRxClass* descriptor, int kind, OdRxOverrule* overrule);
  // Removes the first node of `overrule` from the chain; false when it is not there.
  static bool removeOverrule(OdRxClass* descriptor, int kind, OdRxOverrule* overrule);
  // The head of the chain of `kind` of `descriptor` itself (parents are not searched), or null.
  static const OdRxOverruleNode* firstOverrule(const OdRxClass* descriptor, int kind);
};

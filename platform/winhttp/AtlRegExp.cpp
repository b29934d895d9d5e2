// ATL patterns compiled into a small program that a thread-list machine runs over the text in
// place: every thread advances one code unit at a time, so a search takes time proportional to
// the text times the pattern and never recurses, whatever the text. Threads are kept in priority
// order (greedy before lazy, left before right), which gives the groups a backtracking matcher
// would give.

#include "platform/winhttp/AtlRegExp.h"

#include "platform/win32/text/WinCase.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace lumdex::winhttp {
namespace {

// Groups may nest this deep; deeper patterns are refused.
constexpr int kDeepestNesting = 200;

// Char, Class and Any read one unit, and Match ends a thread. Machine::addThread follows the other
// five as soon as it reaches them, so they do not wait in a thread list.
enum class Op : std::uint8_t { Char, Class, Any, Split, Jump, Save, Begin, End, Match };

struct Instruction {
  Op op = Op::Match;
  WCHAR unit = 0;      // Char
  std::uint32_t x = 0; // Split's first choice, Jump's target, Save's slot, Class's index
  std::uint32_t y = 0; // Split's second choice
};

// Ranges include both ends and may overlap. `contains` leaves `negated` out of its answer;
// RegExpCore::unitMatches applies it after trying both letter cases.
struct CharClass {
  bool negated = false;
  std::vector<std::pair<WCHAR, WCHAR>> ranges;

  bool contains(WCHAR unit) const {
    return std::any_of(ranges.begin(), ranges.end(), [unit](const auto& range) {
      return unit >= range.first && unit <= range.second;
    });
  }
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  enum class Kind { Empty, Char, Class, Any, Begin, End, Group, Sequence, Choice, Repeat };
  Kind kind = Kind::Empty;
  WCHAR unit = 0;      // Char
  // A Group with index 0 comes from parentheses: it only holds its contents together and records
  // no positions.
  unsigned index = 0;  // Class: the class's index; Group: the group's number from 1
  char16_t repeat = 0; // Repeat: '*', '+' or '?'
  bool lazy = false;
  std::vector<NodePtr> children;
};

NodePtr makeNode(Node::Kind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  return node;
}

NodePtr repeated(NodePtr child, char16_t op, bool lazy) {
  NodePtr node = makeNode(Node::Kind::Repeat);
  node->repeat = op;
  node->lazy = lazy;
  node->children.push_back(std::move(child));
  return node;
}

// Reads a pattern into a tree; classes go to `classes`.
class Parser {
public:
  // Keeps a view of the pattern and a reference to `classes`, so both must outlive the parser.
  Parser(std::u16string_view pattern, std::vector<CharClass>& classes)
      : m_pattern(pattern), m_classes(classes) {}

  // `choice` stops only at the end or at a closer it leaves unread, so at depth 0 any leftover
  // text starts with an unmatched closer. In "a}b" reading stops at index 1 and gives
  // REPARSE_ERROR_BRACE_EXPECTED.
  REParseError parse(NodePtr& root) {
    if (const REParseError error = choice(0, root); error != REPARSE_ERROR_OK)
      return error;
    if (m_at < m_pattern.size()) // a closing brace or parenthesis nothing opened
      return m_pattern[m_at] == u'}' ? REPARSE_ERROR_BRACE_EXPECTED : REPARSE_ERROR_PAREN_EXPECTED;
    return REPARSE_ERROR_OK;
  }
  unsigned groups() const { return m_groups; }

private:
  bool atEnd() const { return m_at >= m_pattern.size(); }
  // Needs !atEnd(); callers test that first.
  char16_t peek() const { return m_pattern[m_at]; }

  // Alternatives up to the end or a closing brace or parenthesis, which is left unread.
  REParseError choice(int depth, NodePtr& out) {
    // choice, sequence and atom call one another once per open group, so this bounds the parser's
    // recursion and with it the depth of the tree that Compiler::emit walks recursively. 200
    // nested groups pass and the 201st is refused.
    if (depth > kDeepestNesting)
      return REPARSE_ERROR_OUTOFMEMORY;
    NodePtr alternatives = makeNode(Node::Kind::Choice);
    while (true) {
      // A branch may be empty: "a|" gives two branches, the second an empty Sequence that matches
      // without reading anything.
      NodePtr branch;
      if (const REParseError error = sequence(depth, branch); error != REPARSE_ERROR_OK)
        return error;
      alternatives->children.push_back(std::move(branch));
      if (atEnd() || peek() != u'|')
        break;
      ++m_at;
    }
    out = alternatives->children.size() == 1 ? std::move(alternatives->children.front())
                                             : std::move(alternatives);
    return REPARSE_ERROR_OK;
  }

  REParseError sequence(int depth, NodePtr& out) {
    out = makeNode(Node::Kind::Sequence);
    bool canRepeat = false; // whether an operand stands before a repeat operator
    while (!atEnd() && peek() != u'|' && peek() != u'}' && peek() != u')') {
      const char16_t c = peek();
      if (c == u'+' || c == u'*' || c == u'?') {
        // Refuses an operator with nothing to repeat, as in "*a", "^*" or "a**". The flag is
        // cleared after each operator because a second one may not follow directly.
        if (!canRepeat)
          return REPARSE_ERROR_EMPTY_REPEATOP;
        ++m_at;
        const bool lazy = !atEnd() && peek() == u'?';
        if (lazy)
          ++m_at;
        // The operator binds to the last item alone: "ab+" becomes a Sequence of a and Repeat(b).
        // The item is moved out of its slot and the wrapping node takes its place.
        out->children.back() = repeated(std::move(out->children.back()), c, lazy);
        canRepeat = false;
        continue;
      }
      NodePtr item;
      if (const REParseError error = atom(depth, item, canRepeat); error != REPARSE_ERROR_OK)
        return error;
      out->children.push_back(std::move(item));
    }
    return REPARSE_ERROR_OK;
  }

  // Reads one operand; the caller has checked that a unit is left. `canRepeat` tells `sequence`
  // whether a repeat operator may follow.
  REParseError atom(int depth, NodePtr& out, bool& canRepeat) {
    const char16_t c = m_pattern[m_at++];
    canRepeat = true;
    switch (c) {
    case u'{':
    case u'(': {
      NodePtr group = makeNode(Node::Kind::Group);
      // The number is taken before the contents are read, so groups count by their opening braces:
      // in "{a{b}}{c}" the outer group is 1, the inner 2 and the last 3.
      if (c == u'{')
        group->index = ++m_groups;
      NodePtr inner;
      if (const REParseError error = choice(depth + 1, inner); error != REPARSE_ERROR_OK)
        return error;
      const char16_t closer = c == u'{' ? u'}' : u')';
      if (atEnd())
        return c == u'{' ? REPARSE_ERROR_BRACE_EXPECTED : REPARSE_ERROR_PAREN_EXPECTED;
      // The error names the closer that was found, as in `parse`: "{a)" gives
      // REPARSE_ERROR_PAREN_EXPECTED.
      if (peek() != closer)
        return peek() == u'}' ? REPARSE_ERROR_BRACE_EXPECTED : REPARSE_ERROR_PAREN_EXPECTED;
      ++m_at;
      group->children.push_back(std::move(inner));
      out = std::move(group);
      return REPARSE_ERROR_OK;
    }
    case u'[':
      return charClass(out);
    case u'\\': {
      if (atEnd())
        return REPARSE_ERROR_UNEXPECTED;
      const char16_t escaped = m_pattern[m_at++];
      if (escaped == u'b') {
        // A run of blanks.
        CharClass blanks;
        blanks.ranges = {{u' ', u' '}, {u'\t', u'\t'}};
        out = repeated(classNode(std::move(blanks)), u'+', false);
      } else if (escaped == u'd') {
        CharClass digits;
        digits.ranges = {{u'0', u'9'}};
        out = classNode(std::move(digits));
      } else {
        // An operator character loses its meaning after a backslash, so "\{" matches a plain
        // brace.
        out = charNode(escaped);
      }
      return REPARSE_ERROR_OK;
    }
    case u'.':
      out = makeNode(Node::Kind::Any);
      return REPARSE_ERROR_OK;
    case u'^':
    case u'$':
      // Assertions read no character, so they are not operands for a repeat.
      canRepeat = false;
      out = makeNode(c == u'^' ? Node::Kind::Begin : Node::Kind::End);
      return REPARSE_ERROR_OK;
    case u'!': // ATL's negation is not supported
    case u']':
      return REPARSE_ERROR_UNEXPECTED;
    default:
      out = charNode(c);
      return REPARSE_ERROR_OK;
    }
  }

  // After the '[': members, ranges ("a-z", either end may be escaped), "\d", a leading '^'.
  REParseError charClass(NodePtr& out) {
    CharClass set;
    if (!atEnd() && peek() == u'^') {
      set.negated = true;
      ++m_at;
    }
    // Taken after the '^', so that "[^]" counts as empty just like "[]". A ']' ends the set even
    // in first place and has to be escaped to be a member.
    const std::size_t first = m_at;
    bool previousIsUnit = false; // the member before is one character, which may start a range
    while (!atEnd() && peek() != u']') {
      char16_t unit = m_pattern[m_at++];
      // The '-' forms a range only between two members. It is a plain character in "[-a]" and
      // "[a-]", and also the second time in "[a-c-e]", where the member before it is already a
      // range. An escaped '-' does not get here, since its backslash is read first.
      if (unit == u'-' && m_at - 1 > first && previousIsUnit && !atEnd() && peek() != u']') {
        const WCHAR start = set.ranges.back().first;
        char16_t last = m_pattern[m_at++];
        if (last == u'\\') {
          if (atEnd())
            return REPARSE_ERROR_BRACKET_EXPECTED;
          last = m_pattern[m_at++];
        }
        if (last < start)
          return REPARSE_ERROR_INVALID_RANGE;
        // The start was stored as a one-unit range, which is now widened: for "a-z" the entry (a,
        // a) becomes (a, z).
        set.ranges.back().second = last;
        previousIsUnit = false;
        continue;
      }
      if (unit == u'\\') {
        if (atEnd())
          return REPARSE_ERROR_BRACKET_EXPECTED;
        unit = m_pattern[m_at++];
        if (unit == u'd') {
          set.ranges.emplace_back(u'0', u'9');
          previousIsUnit = false;
          continue;
        }
      }
      set.ranges.emplace_back(unit, unit);
      previousIsUnit = true;
    }
    if (atEnd())
      return REPARSE_ERROR_BRACKET_EXPECTED;
    if (m_at == first)
      return REPARSE_ERROR_EMPTY_RANGE;
    ++m_at; // ']'
    out = classNode(std::move(set));
    return REPARSE_ERROR_OK;
  }

  NodePtr charNode(WCHAR unit) {
    NodePtr node = makeNode(Node::Kind::Char);
    node->unit = unit;
    return node;
  }
  NodePtr classNode(CharClass set) {
    NodePtr node = makeNode(Node::Kind::Class);
    // The index must be read before the push: it is the position the set is about to take in
    // `classes`.
    node->index = static_cast<unsigned>(m_classes.size());
    m_classes.push_back(std::move(set));
    return node;
  }

  std::u16string_view m_pattern;
  std::vector<CharClass>& m_classes;
  std::size_t m_at = 0;
  unsigned m_groups = 0;
};

// Appends instructions so that each node's code runs on into whatever is emitted next; a node
// therefore needs no jump to its successor. Targets are indexes, and unknown ones are filled in
// once the code they point to has its place.
class Compiler {
public:
  explicit Compiler(std::vector<Instruction>& program) : m_program(program) {}

  void emit(const Node& node) {
    switch (node.kind) {
    case Node::Kind::Empty:
      return;
    case Node::Kind::Char:
      add({Op::Char, node.unit});
      return;
    case Node::Kind::Class:
      add({Op::Class, 0, node.index});
      return;
    case Node::Kind::Any:
      add({Op::Any});
      return;
    case Node::Kind::Begin:
      add({Op::Begin});
      return;
    case Node::Kind::End:
      add({Op::End});
      return;
    case Node::Kind::Group:
      // Group n records its start in slot 2n and its end in slot 2n + 1, so group 1 uses 2 and 3.
      // Slots 0 and 1 belong to the whole match.
      if (node.index)
        add({Op::Save, 0, 2 * node.index});
      emit(*node.children.front());
      if (node.index)
        add({Op::Save, 0, 2 * node.index + 1});
      return;
    case Node::Kind::Sequence:
      for (const NodePtr& child : node.children)
        emit(*child);
      return;
    case Node::Kind::Choice: {
      // Counting from 0, "a|b" becomes 0 Split(1, 3), 1 Char a, 2 Jump 4, 3 Char b. With more
      // alternatives each Split's second choice leads to the next Split, which keeps the left ones
      // preferred. The jumps can be aimed only after the last branch is out.
      std::vector<std::uint32_t> jumps;
      for (std::size_t i = 0; i + 1 < node.children.size(); ++i) {
        const std::uint32_t split = add({Op::Split});
        // Reached through the index each time, because emitting a child can grow the vector and
        // move its elements.
        m_program[split].x = here();
        emit(*node.children[i]);
        jumps.push_back(add({Op::Jump}));
        m_program[split].y = here();
      }
      emit(*node.children.back());
      for (const std::uint32_t jump : jumps)
        m_program[jump].x = here();
      return;
    }
    case Node::Kind::Repeat:
      emitRepeat(node);
      return;
    }
  }

  std::uint32_t add(Instruction instruction) {
    m_program.push_back(instruction);
    return static_cast<std::uint32_t>(m_program.size() - 1);
  }

private:
  std::uint32_t here() const { return static_cast<std::uint32_t>(m_program.size()); }

  // Split's first choice is the preferred one: into the loop when greedy, past it when lazy.
  void setChoices(std::uint32_t split, std::uint32_t into, std::uint32_t past, bool lazy) {
    m_program[split].x = lazy ? past : into;
    m_program[split].y = lazy ? into : past;
  }

  void emitRepeat(const Node& node) {
    const Node& child = *node.children.front();
    // The body comes first, so it runs at least once: "a+" is 0 Char a, 1 Split(0, 2), and the
    // lazy form has Split(2, 0).
    if (node.repeat == u'+') {
      const std::uint32_t body = here();
      emit(child);
      const std::uint32_t split = add({Op::Split});
      setChoices(split, body, here(), node.lazy);
      return;
    }
    // The body can be skipped: "a*" is 0 Split(1, 3), 1 Char a, 2 Jump 0. "a?" leaves out the jump
    // and is 0 Split(1, 2), 1 Char a.
    const std::uint32_t split = add({Op::Split});
    emit(child);
    if (node.repeat == u'*')
      add({Op::Jump, 0, split});
    setChoices(split, split + 1, here(), node.lazy);
  }

  std::vector<Instruction>& m_program;
};

} // namespace

// The compiled pattern. RegExp::parse fills it completely before storing it, and a Machine only
// reads it.
class RegExpCore {
public:
  std::vector<Instruction> program;
  std::vector<CharClass> classes;
  unsigned groups = 0;
  bool ignoreCase = false;
  // The character every match starts with, when the pattern begins with one: attempts start
  // only where it stands.
  bool hasFirstUnit = false;
  WCHAR firstUnit = 0;

  // Needs the finished program. Saves read nothing and are passed over, so "{ab}c" yields a. "a+b"
  // also yields a, as its body stands first, while "a*b" and "a|b" open with a Split and yield
  // none.
  void findFirstUnit() {
    std::size_t pc = 0;
    while (pc < program.size() && program[pc].op == Op::Save)
      ++pc;
    hasFirstUnit = pc < program.size() && program[pc].op == Op::Char;
    if (hasFirstUnit)
      firstUnit = program[pc].unit;
  }
  bool canStartAt(WCHAR unit) const {
    return unit == firstUnit || (ignoreCase && caseLower(unit) == caseLower(firstUnit));
  }

  // One pair of slots for the whole match and one for each group: 2 groups need 6.
  std::size_t slotCount() const { return 2 * (groups + 1); }

  bool unitMatches(const Instruction& instruction, WCHAR unit) const {
    switch (instruction.op) {
    case Op::Any:
      return true;
    case Op::Char:
      return unit == instruction.unit ||
             (ignoreCase && caseLower(unit) == caseLower(instruction.unit));
    case Op::Class: {
      const CharClass& set = classes[instruction.x];
      bool member = set.contains(unit);
      if (!member && ignoreCase)
        member = set.contains(caseLower(unit)) || set.contains(caseUpper(unit));
      // Negation comes last, after both cases were tried. Ignoring case, "[^a]" thus refuses A:
      // its lower case is a member, and the negation turns that into no match.
      return member != set.negated;
    }
    default:
      return false;
    }
  }
};

namespace {

// The threads at one position: each program counter at most once, in priority order, with the
// group positions its path recorded.
class ThreadList {
public:
  // The slot table has one row per instruction, which is enough because a program counter enters
  // the list at most once per position.
  ThreadList(std::size_t programSize, std::size_t slotCount)
      : m_seen(programSize, 0), m_slots(programSize * slotCount), m_slotCount(slotCount) {}

  // Raising the generation makes every mark in `m_seen` stale without rewriting the array. Old
  // slot rows stay behind; only those of counters in `m_threads` have meaning.
  void clear() {
    m_threads.clear();
    ++m_generation;
  }
  bool empty() const { return m_threads.empty(); }
  const std::vector<std::uint32_t>& threads() const { return m_threads; }
  const WCHAR** slotsOf(std::uint32_t pc) { return m_slots.data() + pc * m_slotCount; }

  // Marks `pc` as reached at this position; false when it was reached before.
  bool visit(std::uint32_t pc) {
    if (m_seen[pc] == m_generation)
      return false;
    m_seen[pc] = m_generation;
    return true;
  }
  // Copies the slots, since the caller goes on changing its working array.
  void append(std::uint32_t pc, const WCHAR* const* slots) {
    m_threads.push_back(pc);
    std::copy(slots, slots + m_slotCount, m_slots.begin() + pc * m_slotCount);
  }

private:
  std::vector<std::uint32_t> m_seen;
  std::uint32_t m_generation = 1;
  std::vector<std::uint32_t> m_threads;
  std::vector<const WCHAR*> m_slots;
  std::size_t m_slotCount;
};

class Machine {
public:
  Machine(const RegExpCore& core, const WCHAR* begin, const WCHAR* end)
      : m_core(core), m_begin(begin), m_end(end) {}

  // With no end given the text stops at its zero terminator; with one, a zero unit is an ordinary
  // character.
  bool atEnd(const WCHAR* at) const { return m_end ? at == m_end : *at == 0; }

  // Adds the thread at `pc` and every thread its jumps, splits, saves and assertions lead to
  // without reading a character, in priority order; `slots` is restored before returning.
  void addThread(ThreadList& list, std::uint32_t pc, const WCHAR* at, const WCHAR** slots) {
    m_stack.clear();
    m_stack.push_back({pc, false, 0, nullptr});
    while (!m_stack.empty()) {
      const Pending pending = m_stack.back();
      m_stack.pop_back();
      // Everything reached through the Save has been handled by now, so the slot gets its earlier
      // value back. In "{a}|b" the thread for b would otherwise carry a start for group 1.
      if (pending.restore) {
        slots[pending.slot] = pending.value;
        continue;
      }
      const std::uint32_t current = pending.pc;
      // The first arrival has the highest priority, so later ones are dropped. This also ends
      // loops that read nothing, such as the one in "(a*)*".
      if (!list.visit(current))
        continue;
      const Instruction& instruction = m_core.program[current];
      switch (instruction.op) {
      case Op::Jump:
        m_stack.push_back({instruction.x, false, 0, nullptr});
        break;
      case Op::Split: // the second choice waits below the first
        m_stack.push_back({instruction.y, false, 0, nullptr});
        m_stack.push_back({instruction.x, false, 0, nullptr});
        break;
      case Op::Save:
        // The restore goes below the continuation on the stack, so it is popped only after all
        // that follows from the Save.
        m_stack.push_back({0, true, instruction.x, slots[instruction.x]});
        slots[instruction.x] = at;
        m_stack.push_back({current + 1, false, 0, nullptr});
        break;
      case Op::Begin:
        if (at == m_begin)
          m_stack.push_back({current + 1, false, 0, nullptr});
        break;
      case Op::End:
        if (atEnd(at))
          m_stack.push_back({current + 1, false, 0, nullptr});
        break;
      default:
        list.append(current, slots);
        break;
      }
    }
  }

  // The leftmost match's group positions (slots 0 and 1 the whole match); empty when none.
  std::vector<const WCHAR*> run() {
    const std::size_t slotCount = m_core.slotCount();
    const std::size_t programSize = m_core.program.size();
    ThreadList current(programSize, slotCount), next(programSize, slotCount);
    std::vector<const WCHAR*> working(slotCount, nullptr);
    std::vector<const WCHAR*> found;
    for (const WCHAR* at = m_begin;; ++at) {
      // Skipping ahead is possible only while no thread is under way, because a running thread
      // must see every unit.
      if (found.empty() && current.empty() && m_core.hasFirstUnit) {
        while (!atEnd(at) && !m_core.canStartAt(*at))
          ++at;
      }
      // Once a match is found no later start is tried, which keeps the result leftmost. Earlier
      // threads stay ahead in the list and so win over the new one.
      if (found.empty()) {
        // A new attempt starting here, after every thread begun earlier.
        std::fill(working.begin(), working.end(), nullptr);
        addThread(current, 0, at, working.data());
      }
      if (current.empty() && !found.empty())
        break;
      // The end position still gets a full pass, since a thread may reach Match only after the
      // last unit was read.
      const bool last = atEnd(at);
      next.clear();
      for (const std::uint32_t pc : current.threads()) {
        const WCHAR** slots = current.slotsOf(pc);
        const Instruction& instruction = m_core.program[pc];
        // Threads ahead of this one are already in `next` and may replace `found` later. For "a+"
        // on "aab" the match is first [0, 1), then [0, 2), as the looping thread comes before
        // Match. For "a+?" Match comes first and the search stops with [0, 1).
        if (instruction.op == Op::Match) {
          // Threads after this one have lower priority.
          found.assign(slots, slots + slotCount);
          break;
        }
        if (!last && m_core.unitMatches(instruction, *at)) {
          // addThread writes to the slots it is given, so it works on a copy and the thread's own
          // row stays as it was.
          std::copy(slots, slots + slotCount, working.begin());
          addThread(next, pc + 1, at + 1, working.data());
        }
      }
      if (last)
        break;
      std::swap(current, next);
    }
    return found;
  }

private:
  // Either a program counter to follow or, with `restore` set, a slot to put back to `value`.
  struct Pending {
    std::uint32_t pc;
    bool restore;
    std::uint32_t slot;
    const WCHAR* value;
  };

  const RegExpCore& m_core;
  const WCHAR* m_begin;
  const WCHAR* m_end;
  std::vector<Pending> m_stack;
};

} // namespace

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

REParseError RegExp::parse(const WCHAR* pattern, bool caseSensitive) {
  // The old pattern goes first, so after a failed parse `match` returns false and groupCount gives
  // 0.
  m_core.reset();
  if (!pattern)
    return REPARSE_ERROR_INVALID_INPUT;
  try {
    auto core = std::make_unique<RegExpCore>();
    Parser parser(pattern, core->classes);
    NodePtr root;
    if (const REParseError error = parser.parse(root); error != REPARSE_ERROR_OK)
      return error;
    Compiler compiler(core->program);
    // The pattern's code stands between Save 0 and Save 1, which record the whole match, and Match
    // closes the program.
    compiler.add({Op::Save, 0, 0});
    compiler.emit(*root);
    compiler.add({Op::Save, 0, 1});
    compiler.add({Op::Match});
    core->groups = parser.groups();
    core->ignoreCase = !caseSensitive;
    core->findFirstUnit();
    m_core = std::move(core);
  } catch (const std::bad_alloc&) {
    return REPARSE_ERROR_OUTOFMEMORY;
  }
  return REPARSE_ERROR_OK;
}

bool RegExp::match(const WCHAR* text, const WCHAR* end, RegExpMatch& whole,
                   std::vector<RegExpMatch>& groups) const {
  whole = {};
  groups.clear();
  // A null `end` means zero-terminated text. An empty range is allowed, since a pattern may match
  // without reading anything.
  if (!m_core || !text || (end && end < text))
    return false;
  Machine machine(*m_core, text, end);
  const std::vector<const WCHAR*> found = machine.run();
  if (found.empty())
    return false;
  whole = {found[0], found[1]};
  // Each group gets an entry, so that positions in `groups` keep to the numbering: "{a}|{b}" on
  // "b" gives an empty first entry and b as the second.
  for (unsigned i = 1; i <= m_core->groups; ++i) {
    const WCHAR* start = found[2 * i];
    const WCHAR* stop = found[2 * i + 1];
    if (start && stop)
      groups.push_back({start, stop});
    else
      groups.push_back({});
  }
  return true;
}

unsigned RegExp::groupCount() const {
  return m_core ? m_core->groups : 0;
}

// Collects the first group of successive matches, dropping repeats that differ only in case. The
// result tells whether the pattern could be used: it is true even when nothing matched and
// `groups` is empty.
bool matchRegexGroups(const std::u16string& text, const std::u16string& pattern,
                      std::vector<std::u16string>& groups) {
  groups.clear();
  if (text.empty() || pattern.empty())
    return false;
  RegExp expression;
  if (expression.parse(pattern.c_str(), true) != REPARSE_ERROR_OK)
    return false;
  const WCHAR* from = text.data();
  // The explicit end lets the text contain zero units, whereas the pattern is read only up to its
  // first zero.
  const WCHAR* const end = text.data() + text.size();
  RegExpMatch whole;
  std::vector<RegExpMatch> found;
  std::set<std::u16string> seen; // the groups in lower case
  while (from < end) {
    if (!expression.match(from, end, whole, found))
      break;
    // An empty match moves on by one character.
    from = whole.end > from ? whole.end : from + 1;
    // Nothing to collect when the pattern has no group or the first one took no part in this
    // match; the search goes on from the new position.
    if (found.empty() || !found.front().start)
      continue;
    std::u16string group(found.front().start, found.front().end);
    std::u16string folded = group;
    for (char16_t& unit : folded)
      unit = caseLower(unit);
    // The spelling met first is kept, in order of appearance: "{[Aa]b}" on "Ab ab" leaves only Ab.
    if (seen.insert(std::move(folded)).second)
      groups.push_back(std::move(group));
  }
  return true;
}

} // namespace lumdex::winhttp

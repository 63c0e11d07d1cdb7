#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/coreml/mil_program.h"
#include "platform/coreml/ml_model_error.h"

namespace coreml::mil {
namespace {

const std::pair<const char*, ScalarType> kTypeNames[] = {
    {"bool", ScalarType::Bool},     {"string", ScalarType::String}, {"fp16", ScalarType::Fp16},
    {"fp32", ScalarType::Fp32},     {"fp64", ScalarType::Fp64},     {"bf16", ScalarType::Bf16},
    {"int4", ScalarType::Int4},     {"int8", ScalarType::Int8},     {"int16", ScalarType::Int16},
    {"int32", ScalarType::Int32},   {"int64", ScalarType::Int64},   {"uint1", ScalarType::UInt1},
    {"uint2", ScalarType::UInt2},   {"uint3", ScalarType::UInt3},   {"uint4", ScalarType::UInt4},
    {"uint6", ScalarType::UInt6},   {"uint8", ScalarType::UInt8},   {"uint16", ScalarType::UInt16},
    {"uint32", ScalarType::UInt32}, {"uint64", ScalarType::UInt64},
};

constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  Program program() {
    Program p;
    expectWord("program");
    expect('(');
    p.version = numberText();
    expect(')');
    if (peek() == '[') skipBalanced('[', ']');
    expect('{');
    while (!tryConsume('}')) p.functions.push_back(function());
    skipSpace();
    if (pos_ != s_.size()) fail("unexpected text after the program");
    return p;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    int line = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
    throw MLModelError(MLModelError::Code::invalidModel,
                       "Invalid model.mil at line " + std::to_string(line) + ": " + what);
  }

  void skipSpace() {
    while (pos_ < s_.size()) {
      if (std::isspace(static_cast<unsigned char>(s_[pos_]))) {
        ++pos_;
      } else if (s_.compare(pos_, 2, "//") == 0) {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }
  char peek() {
    skipSpace();
    return pos_ < s_.size() ? s_[pos_] : '\0';
  }
  bool tryConsume(char c) {
    if (peek() == c) { ++pos_; return true; }
    return false;
  }
  void expect(char c) {
    if (!tryConsume(c)) fail(std::string("expected '") + c + "'");
  }
  bool tryArrow() {
    skipSpace();
    if (s_.compare(pos_, 2, "->") == 0) { pos_ += 2; return true; }
    return false;
  }
  static bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@'; }
  bool atIdent() { return identStart(peek()); }
  std::string ident() {
    if (!atIdent()) fail("expected a name");
    size_t start = pos_;
    while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  std::string peekIdent() {
    size_t save = pos_;
    std::string word = atIdent() ? ident() : std::string();
    pos_ = save;
    return word;
  }
  void expectWord(const char* word) {
    if (ident() != word) fail(std::string("expected '") + word + "'");
  }
  std::string numberText() {
    skipSpace();
    size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                s_[pos_] == '+' || s_[pos_] == '-'))
      ++pos_;
    if (start == pos_) fail("expected a number");
    return s_.substr(start, pos_ - start);
  }
  void skipBalanced(char open, char close) {
    expect(open);
    int depth = 1;
    while (pos_ < s_.size() && depth > 0) {
      char c = s_[pos_++];
      if (c == '"') {
        while (pos_ < s_.size() && s_[pos_] != '"') pos_ += s_[pos_] == '\\' ? 2 : 1;
        ++pos_;
      } else if (c == open) {
        ++depth;
      } else if (c == close) {
        --depth;
      }
    }
    if (depth > 0) fail("unbalanced brackets");
  }
  void enter() {
    if (++depth_ > kMaxDepth) fail("nesting too deep");
  }
  void leave() { --depth_; }

  bool isTypeWord(const std::string& w) {
    if (w == "tensor" || w == "state" || w == "list" || w == "tuple" || w == "dict") return true;
    ScalarType t;
    return parseScalarType(w, &t);
  }

  int64_t dim() {
    if (tryConsume('?')) return -1;
    std::string t = numberText();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < 0) fail("bad dimension '" + t + "'");
    return v;
  }

  Type type() {
    enter();
    if (++typeDepth_ > kMaxTypeNesting) fail(typeNestingError());
    Type t;
    std::string w = ident();
    if (w == "tensor") {
      expect('<');
      std::string d = ident();
      if (!parseScalarType(d, &t.dtype)) fail("unknown element type '" + d + "'");
      expect(',');
      expect('[');
      if (!tryConsume(']')) {
        do t.dims.push_back(dim()); while (tryConsume(','));
        expect(']');
      }
      expect('>');
    } else if (w == "state") {
      t.kind = Type::Kind::State;
      expect('<');
      t.inner.push_back(type());
      expect('>');
      t.dtype = t.inner[0].dtype;
      t.dims = t.inner[0].dims;
    } else if (w == "list") {
      t.kind = Type::Kind::List;
      expect('<');
      t.inner.push_back(type());
      expect(',');
      t.dims = {dim()};  // the list length, -1 when open
      expect('>');
    } else if (w == "tuple" || w == "dict") {
      t.kind = w == "tuple" ? Type::Kind::Tuple : Type::Kind::Dict;
      expect('<');
      if (!tryConsume('>')) {
        do t.inner.push_back(type()); while (tryConsume(','));
        expect('>');
      }
    } else if (!parseScalarType(w, &t.dtype)) {
      fail("unknown type '" + w + "'");
    }
    --typeDepth_;
    leave();
    return t;
  }

  std::string stringLiteral() {
    expect('"');
    std::string out;
    while (true) {
      if (pos_ >= s_.size()) fail("unterminated string");
      char c = s_[pos_++];
      if (c == '"') break;
      if (c == '\\') {
        if (pos_ >= s_.size()) fail("unterminated string");
        char e = s_[pos_++];
        out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
      } else {
        out.push_back(c);
      }
    }
    return out;
  }

  Literal literal() {
    enter();
    Literal l;
    char c = peek();
    if (c == '"') {
      l.kind = Literal::Kind::String;
      l.text = stringLiteral();
    } else if (c == '[' || c == '(' || c == '{') {
      char close = c == '[' ? ']' : c == '(' ? ')' : '}';
      ++pos_;
      l.kind = Literal::Kind::List;
      if (!tryConsume(close)) {
        do l.items.push_back(literal()); while (tryConsume(','));
        expect(close);
      }
    } else if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
      numberLiteral(&l);
    } else if (atIdent()) {
      std::string w = peekIdent();
      std::string lower;
      for (char ch : w) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
      if (w == "true" || w == "false") {
        ident();
        l.kind = Literal::Kind::Bool;
        l.isInteger = true;
        l.integer = w == "true";
        l.number = static_cast<double>(l.integer);
      } else if (lower == "inf" || lower == "infinity" || lower == "nan") {
        numberLiteral(&l);
      } else if (w == "BLOBFILE") {
        ident();
        blob(&l);
      } else if (isTypeWord(w)) {
        // A typed value nested in a literal (e.g. inside dicts): keep its payload.
        Value v = value();
        l = v.literal;
      } else {
        l.kind = Literal::Kind::Ident;
        l.text = ident();
      }
    } else {
      fail("unexpected character in a value");
    }
    leave();
    return l;
  }

  void numberLiteral(Literal* l) {
    std::string t = numberText();
    l->kind = Literal::Kind::Number;
    const char* b = t.c_str();
    char* end = nullptr;
    bool hex = t.find("0x") != std::string::npos || t.find("0X") != std::string::npos;
    bool hasPoint = t.find_first_of(".pPeE") != std::string::npos;
    if (!hex && !hasPoint && t.find_first_of("iInN") == std::string::npos) {
      errno = 0;
      long long v = std::strtoll(b, &end, 10);
      if (*end == '\0' && errno == 0) {
        l->isInteger = true;
        l->integer = v;
        l->number = static_cast<double>(v);
        return;
      }
    }
    l->number = std::strtod(b, &end);
    if (*end != '\0') fail("bad number '" + t + "'");
    if (std::isfinite(l->number) && l->number == std::floor(l->number) && std::fabs(l->number) < 9e18) {
      l->integer = static_cast<int64_t>(l->number);
    }
  }

  // Parses "(path = VALUE, offset = VALUE)" after BLOBFILE.
  void blob(Literal* l) {
    l->kind = Literal::Kind::Blob;
    expect('(');
    bool havePath = false, haveOffset = false;
    if (!tryConsume(')')) {
      do {
        std::string key = ident();
        expect('=');
        Value v = value();
        if (key == "path" && v.literal.kind == Literal::Kind::String) {
          l->text = v.literal.text;
          havePath = true;
        } else if (key == "offset") {
          // A byte position: a whole number that a file can have, nothing rounded or wrapped.
          if (v.literal.kind != Literal::Kind::Number || !v.literal.isInteger || v.literal.integer < 0)
            fail("BLOBFILE offset must be a whole number from 0 to " + std::to_string(INT64_MAX));
          l->blobOffset = static_cast<uint64_t>(v.literal.integer);
          haveOffset = true;
        }
      } while (tryConsume(','));
      expect(')');
    }
    if (!havePath || !haveOffset) fail("BLOBFILE needs a path and an offset");
  }

  // type "(" payload ")"
  Value value() {
    Value v;
    v.type = type();
    expect('(');
    if (tryConsume(')')) {
      v.literal.kind = Literal::Kind::List;
      return v;
    }
    v.literal = literal();
    // dict payloads "{{k, v}, ...}" and tuples "(a, b)" come through literal(); a bare
    // comma-separated payload is read as a list.
    if (tryConsume(',')) {
      Literal list;
      list.kind = Literal::Kind::List;
      list.items.push_back(std::move(v.literal));
      do list.items.push_back(literal()); while (tryConsume(','));
      v.literal = std::move(list);
    }
    expect(')');
    return v;
  }

  BindingItem bindingItem() {
    BindingItem item;
    std::string w = peekIdent();
    if (!w.empty() && !isTypeWord(w)) {
      item.isName = true;
      item.name = ident();
    } else {
      item.value = std::make_shared<Value>(value());
    }
    return item;
  }

  Binding binding() {
    Binding b;
    if (tryConsume('(')) {
      b.isTuple = true;
      if (!tryConsume(')')) {
        do b.items.push_back(bindingItem()); while (tryConsume(','));
        expect(')');
      }
    } else {
      b.items.push_back(bindingItem());
    }
    return b;
  }

  void attributes(std::map<std::string, Value>* out) {
    expect('[');
    if (tryConsume(']')) return;
    do {
      std::string key = ident();
      expect('=');
      (*out)[key] = value();
    } while (tryConsume(','));
    expect(']');
  }

  std::vector<std::pair<Type, std::string>> params() {
    std::vector<std::pair<Type, std::string>> out;
    expect('(');
    if (tryConsume(')')) return out;
    do {
      Type t = type();
      out.emplace_back(std::move(t), ident());
    } while (tryConsume(','));
    expect(')');
    return out;
  }

  std::vector<std::string> nameList() {
    std::vector<std::string> out;
    expect('(');
    if (tryConsume(')')) return out;
    do out.push_back(ident()); while (tryConsume(','));
    expect(')');
    return out;
  }

  void blockBody(Block* block) {
    expect('{');
    while (!tryConsume('}')) {
      if (pos_ >= s_.size()) fail("unterminated block");
      block->statements.push_back(statement());
    }
    if (!tryArrow()) fail("expected '->' after a block");
    block->outputs = nameList();
  }

  // Nested blocks of cond / while_loop follow a statement's attribute block, one after the
  // other before the ';'. Spelling: `[LABEL] ([TYPE NAME, ...]) { STATEMENTS } -> (NAMES)`;
  // the label is optional and ignored, the input list may be left out when empty. This is the
  // one place that reads the form; mil_writer.cc (nestedBlockText) writes the same form.
  std::shared_ptr<Block> nestedBlock() {
    if (++blockDepth_ > kMaxBlockNesting) fail(blockNestingError());
    auto block = std::make_shared<Block>();
    if (atIdent()) ident();
    if (peek() == '(') block->inputs = params();
    blockBody(block.get());
    --blockDepth_;
    return block;
  }

  Statement statement() {
    enter();
    Statement st;
    // Outputs are "T a, T b = op(...)" or "(T a, T b) = op(...)"; a statement without outputs
    // starts with the op name followed by '('.
    std::string w = peekIdent();
    bool parenOutputs = false;
    if (peek() == '(') {
      parenOutputs = true;
      ++pos_;
    }
    if (parenOutputs || isTypeWord(w)) {
      do {
        Type t = type();
        st.outputs.emplace_back(std::move(t), ident());
      } while (tryConsume(','));
      if (parenOutputs) expect(')');
      expect('=');
    }
    st.op = ident();
    expect('(');
    if (!tryConsume(')')) {
      do {
        std::string key = ident();
        expect('=');
        st.args.emplace_back(key, binding());
      } while (tryConsume(','));
      expect(')');
    }
    if (peek() == '[') attributes(&st.attributes);
    while (peek() != ';') {
      if (pos_ >= s_.size()) fail("expected ';'");
      st.blocks.push_back(nestedBlock());
    }
    expect(';');
    leave();
    return st;
  }

  Function function() {
    Function f;
    expectWord("func");
    f.name = ident();
    if (tryConsume('<')) {
      f.opset = ident();
      expect('>');
    }
    f.params = params();
    if (peek() == '[') skipBalanced('[', ']');
    f.body.inputs = f.params;
    blockBody(&f.body);
    expect(';');
    return f;
  }

  const std::string& s_;
  size_t pos_ = 0;
  int depth_ = 0;
  int typeDepth_ = 0;
  int blockDepth_ = 0;
};

}  // namespace

bool parseScalarType(const std::string& word, ScalarType* out) {
  for (const auto& [name, type] : kTypeNames) {
    if (word == name) {
      *out = type;
      return true;
    }
  }
  return false;
}

std::string scalarTypeName(ScalarType type) {
  for (const auto& [name, t] : kTypeNames)
    if (t == type) return name;
  return "?";
}

int bitWidth(ScalarType t) {
  switch (t) {
    case ScalarType::Bool: return 8;
    case ScalarType::String: return 0;
    case ScalarType::Fp16: case ScalarType::Bf16: case ScalarType::Int16: case ScalarType::UInt16: return 16;
    case ScalarType::Fp32: case ScalarType::Int32: case ScalarType::UInt32: return 32;
    case ScalarType::Fp64: case ScalarType::Int64: case ScalarType::UInt64: return 64;
    case ScalarType::Int8: case ScalarType::UInt8: return 8;
    case ScalarType::Int4: case ScalarType::UInt4: return 4;
    case ScalarType::UInt1: return 1;
    case ScalarType::UInt2: return 2;
    case ScalarType::UInt3: return 3;
    case ScalarType::UInt6: return 6;
  }
  return 0;
}

std::string Statement::name() const {
  auto it = attributes.find("name");
  if (it != attributes.end() && it->second.literal.kind == Literal::Kind::String) return it->second.literal.text;
  return outputs.empty() ? op : outputs[0].second;
}

Program parseProgram(const std::string& text) { return Parser(text).program(); }

}  // namespace coreml::mil

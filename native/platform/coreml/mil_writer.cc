#include "platform/coreml/mil_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/coreml/ml_model_error.h"

namespace coreml::mil {

void flattenLiteral(const Literal& l, std::vector<const Literal*>& out) {
  if (l.kind == Literal::Kind::List) {
    for (const auto& item : l.items) flattenLiteral(item, out);
  } else {
    out.push_back(&l);
  }
}

namespace {

[[noreturn]] void unprintable(const std::string& what) {
  throw MLModelError(MLModelError::Code::invalidModel, "Cannot write model.mil: " + what);
}

std::string scalarText(const std::string& dtype, const std::string& payload, TextDialect d) {
  return d == TextDialect::legacy ? "tensor<" + dtype + ", []>(" + payload + ")" : dtype + "(" + payload + ")";
}

// One element written for its element type.
std::string elementText(const Literal& l, ScalarType dtype) {
  switch (l.kind) {
    case Literal::Kind::String: return quoteString(l.text);
    case Literal::Kind::Ident: return l.text;
    case Literal::Kind::Bool:
    case Literal::Kind::Number: {
      const double v = l.isInteger ? static_cast<double>(l.integer) : l.number;
      if (isFloatType(dtype)) return formatFloat(v);
      if (dtype == ScalarType::Bool) return v != 0 ? "true" : "false";
      if (!std::isfinite(v) || std::fabs(v) > 9.2e18) unprintable("a value out of range for an integer tensor");
      return l.isInteger ? std::to_string(l.integer) : std::to_string(static_cast<long long>(std::llround(v)));
    }
    case Literal::Kind::List: {
      std::string out = "[";
      for (size_t k = 0; k < l.items.size(); ++k) out += (k ? ", " : "") + elementText(l.items[k], dtype);
      return out + "]";
    }
    case Literal::Kind::Blob: unprintable("a blob value inside a list");
  }
  return {};
}

std::string dimText(int64_t d) { return d < 0 ? "?" : std::to_string(d); }

std::string bindingText(const Binding& b, TextDialect d) {
  auto one = [&](const BindingItem& it) { return it.isName ? it.name : valueText(*it.value, d); };
  if (!b.isTuple && b.items.size() == 1) return one(b.items[0]);
  std::string out = "(";
  for (size_t k = 0; k < b.items.size(); ++k) out += (k ? ", " : "") + one(b.items[k]);
  return out + ")";
}

std::string attributesText(const std::map<std::string, Value>& attrs, TextDialect d) {
  std::string out = "[";
  bool first = true;
  for (const auto& [key, value] : attrs) {
    out += (first ? "" : ", ") + key + " = " + valueText(value, d);
    first = false;
  }
  return out + "]";
}

std::string blockLabel(const Statement& st, size_t index) {
  std::string base = st.name();
  for (char& c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0]))) base = "op_" + base;
  return base + "_block" + std::to_string(index);
}

std::string statementText(const Statement& st, TextDialect d, const std::string& indent);

std::vector<std::string> statementLines(const std::vector<Statement>& statements, TextDialect d,
                                        const std::string& indent) {
  std::vector<std::string> out;
  for (const auto& st : statements) out.push_back(statementText(st, d, indent));
  return out;
}

std::string typedNames(const std::pair<Type, std::string>& p, TextDialect d) {
  if (!isPrintableIdentifier(p.second)) unprintable("bad name '" + p.second + "'");
  return typeText(p.first, d) + " " + p.second;
}

void checkNames(const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (!isPrintableIdentifier(n)) unprintable("bad name '" + n + "'");
}

std::string statementText(const Statement& st, TextDialect d, const std::string& indent) {
  if (!isPrintableIdentifier(st.op)) unprintable("bad op type '" + st.op + "'");
  std::string out;
  for (size_t k = 0; k < st.outputs.size(); ++k) out += (k ? ", " : "") + typedNames(st.outputs[k], d);
  if (!st.outputs.empty()) out += " = ";
  auto args = st.args;
  std::stable_sort(args.begin(), args.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out += st.op + "(";
  for (size_t k = 0; k < args.size(); ++k) {
    if (!isPrintableIdentifier(args[k].first)) unprintable("bad input name '" + args[k].first + "'");
    for (const auto& it : args[k].second.items)
      if (it.isName && !isPrintableIdentifier(it.name)) unprintable("bad name '" + it.name + "'");
    out += (k ? ", " : "") + args[k].first + " = " + bindingText(args[k].second, d);
  }
  out += ")";
  for (const auto& [key, value] : st.attributes)
    if (!isPrintableIdentifier(key)) unprintable("bad attribute name '" + key + "'");
  if (!st.attributes.empty()) out += attributesText(st.attributes, d);
  for (size_t k = 0; k < st.blocks.size(); ++k) {
    const Block& b = *st.blocks[k];
    std::vector<std::string> inputs;
    for (const auto& p : b.inputs) inputs.push_back(typedNames(p, d));
    checkNames(b.outputs);
    out += ' ';
    out += nestedBlockText(blockLabel(st, k), inputs, statementLines(b.statements, d, indent + "    "), b.outputs, indent);
  }
  return out + ";";
}

}  // namespace

TextDialect dialectForOpset(const std::string& opset) {
  return opset == "ios15" || opset == "ios16" || opset == "ios17" ? TextDialect::legacy : TextDialect::current;
}

std::string formatFloat(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string quoteString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string typeText(const Type& type, TextDialect d) {
  switch (type.kind) {
    case Type::Kind::Tensor: {
      if (type.dims.empty() && d == TextDialect::current) return scalarTypeName(type.dtype);
      std::string out = "tensor<" + scalarTypeName(type.dtype) + ", [";
      for (size_t k = 0; k < type.dims.size(); ++k) out += (k ? ", " : "") + dimText(type.dims[k]);
      return out + "]>";
    }
    case Type::Kind::State:
      if (type.inner.size() != 1) unprintable("a state type needs one wrapped type");
      return "state<" + typeText(type.inner[0], d) + ">";
    case Type::Kind::List:
      if (type.inner.size() != 1) unprintable("a list type needs one element type");
      return "list<" + typeText(type.inner[0], d) + ", " + dimText(type.dims.empty() ? -1 : type.dims[0]) + ">";
    case Type::Kind::Tuple:
    case Type::Kind::Dict: {
      if (type.kind == Type::Kind::Dict && type.inner.size() != 2) unprintable("a dict type needs a key and a value type");
      std::string out = type.kind == Type::Kind::Tuple ? "tuple<" : "dict<";
      for (size_t k = 0; k < type.inner.size(); ++k) out += (k ? ", " : "") + typeText(type.inner[k], d);
      return out + ">";
    }
  }
  return {};
}

std::string valueText(const Value& value, TextDialect d) {
  const Type& type = value.type;
  const Literal& lit = value.literal;
  const std::string t = typeText(type, d);
  switch (type.kind) {
    case Type::Kind::Tensor: {
      if (lit.kind == Literal::Kind::Blob) {
        return t + "(BLOBFILE(path = " + scalarText("string", quoteString(lit.text), d) +
               ", offset = " + scalarText("uint64", std::to_string(lit.blobOffset), d) + "))";
      }
      std::vector<const Literal*> items;
      flattenLiteral(lit, items);
      if (type.dims.empty()) {
        if (items.size() != 1) unprintable("a scalar value needs one element");
        return t + "(" + elementText(*items[0], type.dtype) + ")";
      }
      std::string out = t + "([";
      for (size_t k = 0; k < items.size(); ++k) out += (k ? ", " : "") + elementText(*items[k], type.dtype);
      return out + "])";
    }
    case Type::Kind::List: {
      const ScalarType elem = type.inner.empty() ? ScalarType::Fp32 : type.inner[0].dtype;
      std::string out = t + "([";
      for (size_t k = 0; k < lit.items.size(); ++k) out += (k ? ", " : "") + elementText(lit.items[k], elem);
      return out + "])";
    }
    case Type::Kind::Dict: {
      const ScalarType key = type.inner.size() == 2 ? type.inner[0].dtype : ScalarType::String;
      const ScalarType val = type.inner.size() == 2 ? type.inner[1].dtype : ScalarType::String;
      std::string out = t + "({";
      for (size_t k = 0; k < lit.items.size(); ++k) {
        const Literal& pair = lit.items[k];
        if (pair.kind != Literal::Kind::List || pair.items.size() != 2) unprintable("a dict entry needs a key and a value");
        out += (k ? ", {" : "{") + elementText(pair.items[0], key) + ", " + elementText(pair.items[1], val) + "}";
      }
      return out + "})";
    }
    case Type::Kind::Tuple:
    case Type::Kind::State: unprintable("tuple and state values have no text form");
  }
  return {};
}

std::string nestedBlockText(const std::string& label, const std::vector<std::string>& typedInputs,
                            const std::vector<std::string>& statements, const std::vector<std::string>& outputs,
                            const std::string& indent) {
  std::string out = label + "(";
  for (size_t k = 0; k < typedInputs.size(); ++k) out += (k ? ", " : "") + typedInputs[k];
  out += ") {\n";
  for (const auto& line : statements) out += indent + "    " + line + "\n";
  out += indent + "} -> (";
  for (size_t k = 0; k < outputs.size(); ++k) out += (k ? ", " : "") + outputs[k];
  return out + ")";
}

std::string printProgram(const Program& program) {
  TextDialect d = TextDialect::legacy;
  for (const auto& f : program.functions)
    if (dialectForOpset(f.opset) == TextDialect::current) d = TextDialect::current;
  std::string out = d == TextDialect::legacy ? "program(1.0)\n" : "program(1.3)\n";
  if (!program.attributes.empty()) out += attributesText(program.attributes, d) + "\n";
  out += "{\n";
  const std::string indent = "        ";
  for (const auto& f : program.functions) {
    if (!isPrintableIdentifier(f.name)) unprintable("bad function name '" + f.name + "'");
    if (!isPrintableIdentifier(f.opset)) unprintable("bad opset '" + f.opset + "'");
    out += "    func " + f.name + "<" + f.opset + ">(";
    for (size_t k = 0; k < f.params.size(); ++k) out += (k ? ", " : "") + typedNames(f.params[k], d);
    out += ") {\n";
    for (const auto& line : statementLines(f.body.statements, d, indent)) out += indent + line + "\n";
    checkNames(f.body.outputs);
    out += "    } -> (";
    for (size_t k = 0; k < f.body.outputs.size(); ++k) out += (k ? ", " : "") + f.body.outputs[k];
    out += ");\n";
  }
  return out + "}\n";
}

bool isPrintableIdentifier(const std::string& name) {
  static const std::set<std::string> reserved = {"any", "bool", "program", "func", "tensor", "list", "dict",
                                                 "tuple", "true", "false", "string", "state", "BLOBFILE"};
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '@') return false;
  ScalarType t;
  return !reserved.count(name) && !parseScalarType(name, &t);
}

}  // namespace coreml::mil

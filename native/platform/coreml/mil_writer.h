#pragma once

// Prints ML Programs as model.mil text that mil_parser.cc reads back (used by the package
// compiler and by the model-folder writer of the tests).

#include <string>
#include <vector>

#include "platform/coreml/mil_program.h"

namespace coreml::mil {

// Scalars as `tensor<int32, []>(1)` (opsets up to ios17) or as `int32(1)` (ios18 and later).
enum class TextDialect { legacy, current };

TextDialect dialectForOpset(const std::string& opset);

std::string formatFloat(double value);            // C99 hex (`0x1.8p+1`), `inf`, `-inf`, `nan`
std::string quoteString(const std::string& text);  // double quotes, `"` `\` and controls escaped
std::string typeText(const Type& type, TextDialect dialect);
std::string valueText(const Value& value, TextDialect dialect);

// One nested block of cond / while_loop: `LABEL(TYPE NAME, ...) { STATEMENTS } -> (NAMES)`,
// statements one per line below `indent`. The parser's nestedBlock() reads this form.
std::string nestedBlockText(const std::string& label, const std::vector<std::string>& typedInputs,
                            const std::vector<std::string>& statements, const std::vector<std::string>& outputs,
                            const std::string& indent);

// The whole program; functions in their order, op inputs and attributes sorted by name.
std::string printProgram(const Program& program);

// Whether `name` can be printed as an identifier (and is not a reserved word).
bool isPrintableIdentifier(const std::string& name);

}  // namespace coreml::mil

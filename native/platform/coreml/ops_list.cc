// Lists (make_list, list_*) and classify: the ops whose values are not plain tensors.

#include <algorithm>

#include "platform/coreml/op_context.h"

namespace coreml::rt {
namespace {

// Lists longer than this are refused (a hostile length would otherwise allocate at once).
constexpr int64_t kMaxListLength = int64_t{1} << 20;

bool shapeFits(const Shape& pattern, bool rankKnown, const Shape& shape) {
  if (!rankKnown) return true;
  if (pattern.size() != shape.size()) return false;
  for (size_t k = 0; k < shape.size(); ++k)
    if (pattern[k] >= 0 && pattern[k] != shape[k]) return false;
  return true;
}

bool fullyKnown(const Tensor& list) {
  if (list.elemShape.size() == 1 && list.elemShape[0] == -2) return false;
  for (int64_t d : list.elemShape)
    if (d < 0) return false;
  return true;
}

// An element shape of [-2] stands for "rank not known".
bool rankKnown(const Tensor& list) { return !(list.elemShape.size() == 1 && list.elemShape[0] == -2); }

std::vector<Tensor> opMakeList(OpContext& ctx) {
  Tensor list;
  list.kind = Tensor::Kind::List;
  const int64_t length = ctx.intArg("init_length", 1);
  if (length < 0 || length > kMaxListLength) ctx.fail("init_length " + std::to_string(length) + " out of range");
  list.dynamicLength = ctx.boolArg("dynamic_length", true);
  const std::string dtype = ctx.stringArg("dtype", "fp32");
  if (!mil::parseScalarType(dtype, &list.elemType) || list.elemType == ScalarType::String)
    ctx.fail("unsupported element type '" + dtype + "'");
  if (ctx.has("elem_shape")) {
    // A tuple of sizes; a string entry names a size only known at run time.
    for (const auto& v : ctx.tuple("elem_shape")) {
      if (v->isString()) {
        list.elemShape.push_back(-1);
        continue;
      }
      for (int64_t k = 0; k < v->size(); ++k) {
        const int64_t d = v->intAt(k);
        if (d < -1) ctx.fail("bad element size " + std::to_string(d));
        list.elemShape.push_back(d);
      }
    }
  } else {
    list.elemShape = {-2};
  }
  list.items.assign(static_cast<size_t>(length), nullptr);
  return results(std::move(list));
}

int64_t checkedIndex(const OpContext& ctx, int64_t index, int64_t length) {
  if (index < 0 || index >= length)
    ctx.fail("index " + std::to_string(index) + " out of range for a list of length " + std::to_string(length));
  return index;
}

TensorPtr element(const OpContext& ctx, const Tensor& list, int64_t index) {
  checkedIndex(ctx, index, static_cast<int64_t>(list.items.size()));
  if (list.items[index]) return list.items[index];
  if (!fullyKnown(list)) ctx.fail("element " + std::to_string(index) + " was never written");
  return std::make_shared<const Tensor>(Tensor::like(list.elemType, list.elemShape));
}

// Stores `value` at `index` of `list` (growing a dynamic list).
void store(const OpContext& ctx, Tensor& list, int64_t index, Tensor value) {
  if (index < 0) ctx.fail("negative index " + std::to_string(index));
  if (index >= static_cast<int64_t>(list.items.size())) {
    if (!list.dynamicLength)
      ctx.fail("index " + std::to_string(index) + " out of range for a list of fixed length " + std::to_string(list.items.size()));
    if (index >= kMaxListLength) ctx.fail("list too long");
    list.items.resize(static_cast<size_t>(index) + 1);
  }
  if (!shapeFits(list.elemShape, rankKnown(list), value.shape))
    ctx.fail("element of shape " + shapeText(value.shape) + " does not fit the list's " + shapeText(list.elemShape));
  if (value.isString()) ctx.fail("list elements must be numeric");
  conformTo(value, list.elemType);
  list.items[index] = std::make_shared<const Tensor>(std::move(value));
}

std::vector<Tensor> opListLength(OpContext& ctx) {
  return results(Tensor::scalarInt(static_cast<int64_t>(ctx.list("ls")->items.size())));
}

std::vector<Tensor> opListRead(OpContext& ctx) {
  TensorPtr list = ctx.list("ls");
  return results(*element(ctx, *list, ctx.intArg("index")));
}

std::vector<Tensor> opListWrite(OpContext& ctx) {
  Tensor list = *ctx.list("ls");
  store(ctx, list, ctx.intArg("index"), *ctx.in("value"));
  return results(std::move(list));
}

std::vector<Tensor> opListGather(OpContext& ctx) {
  TensorPtr list = ctx.list("ls");
  TensorPtr indices = ctx.in("indices");
  Shape elem;
  if (indices->size() == 0) {
    for (int64_t d : list->elemShape) elem.push_back(std::max<int64_t>(d, 0));
    if (!rankKnown(*list)) elem.clear();
  }
  std::vector<TensorPtr> parts;
  for (int64_t k = 0; k < indices->size(); ++k) {
    parts.push_back(element(ctx, *list, indices->intAt(k)));
    if (k == 0) elem = parts[0]->shape;
    else if (parts.back()->shape != elem) ctx.fail("list elements differ in shape");
  }
  Shape out = elem;
  out.insert(out.begin(), indices->size());
  Tensor r = Tensor::like(list->elemType, out);
  const int64_t n = shapeSize(elem);
  for (size_t k = 0; k < parts.size(); ++k)
    for (int64_t q = 0; q < n; ++q) {
      if (r.isFloat()) r.f[k * n + q] = parts[k]->floatAt(q);
      else r.i[k * n + q] = static_cast<int32_t>(parts[k]->intAt(q));
    }
  return results(std::move(r));
}

std::vector<Tensor> opListScatter(OpContext& ctx) {
  Tensor list = *ctx.list("ls");
  TensorPtr indices = ctx.in("indices"), value = ctx.in("value");
  if (value->rank() < 1 || value->shape[0] != indices->size()) ctx.fail("value needs one entry per index");
  const Shape elem(value->shape.begin() + 1, value->shape.end());
  const int64_t n = shapeSize(elem);
  for (int64_t k = 0; k < indices->size(); ++k) {
    Tensor part = Tensor::like(value->dtype, elem);
    for (int64_t q = 0; q < n; ++q) {
      if (part.isFloat()) part.f[q] = value->f[k * n + q];
      else part.i[q] = value->i[k * n + q];
    }
    store(ctx, list, indices->intAt(k), std::move(part));
  }
  return results(std::move(list));
}

// The most probable class and every class's probability. Class labels come as a list of
// strings or integers; integer labels become decimal keys of the dictionary.
std::vector<Tensor> opClassify(OpContext& ctx) {
  TensorPtr probs = ctx.in("probabilities");
  TensorPtr classes = ctx.list("classes");
  if (probs->size() != static_cast<int64_t>(classes->items.size()))
    ctx.fail("probabilities has " + std::to_string(probs->size()) + " values for " + std::to_string(classes->items.size()) + " classes");
  if (classes->items.empty()) ctx.fail("no classes");
  Tensor dict;
  dict.kind = Tensor::Kind::Dict;
  int64_t best = 0;
  for (int64_t k = 0; k < probs->size(); ++k) {
    const Tensor& label = *classes->items[k];
    dict.keys.push_back(label.isString() ? label.s : std::to_string(label.intAt(0)));
    dict.items.push_back(std::make_shared<const Tensor>(Tensor::scalarFloat(probs->floatAt(k))));
    if (probs->floatAt(k) > probs->floatAt(best)) best = k;
  }
  return results(*classes->items[best], std::move(dict));
}

}  // namespace

void registerListOps(std::map<std::string, OpFn>& t) {
  t["make_list"] = opMakeList;
  t["list_length"] = opListLength;
  t["list_read"] = opListRead;
  t["list_write"] = opListWrite;
  t["list_gather"] = opListGather;
  t["list_scatter"] = opListScatter;
  t["classify"] = opClassify;
}

}  // namespace coreml::rt

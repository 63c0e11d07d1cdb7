#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"
#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"

namespace sonveil {

// A loaded model with one stream's reusable options for its predictions (output arrays of the
// fixed-shape outputs). The model is shared with other streams; the options never are.
struct MultilingualModel {
  std::shared_ptr<coreml::MLModel> model;
  std::optional<coreml::MLPredictionOptions> options;

  explicit operator bool() const { return model != nullptr; }
  const coreml::MLModel& operator*() const { return *model; }
  const coreml::MLModel* operator->() const { return model.get(); }
};

// The models of one variant folder as one stream runs them: the shared models, each with the
// stream's own prediction options. The chunk pipeline and the decode paths only read it. Which
// decode models are present decides the decode path of every step.
struct MultilingualModelSet {
  MultilingualModel encoder;
  MultilingualModel decoder;
  MultilingualModel joint;
  MultilingualModel decoderJoint;
  MultilingualModel decoderJointArgmax;
  MultilingualModel decoderJointNoEncProj;
  MultilingualModel jointNoEncProjBatched;
  // Frames scored per batched-joint call.
  int64_t batchedK = 8;
  std::shared_ptr<const NemotronMultilingualTokenizer> tokenizer;

  // The bare prediction network and joint both present.
  bool hasBarePath() const { return decoder && joint; }
  // At least one way to decode a frame.
  bool canDecode() const { return decoderJoint || decoderJointNoEncProj || decoderJointArgmax || hasBarePath(); }
  // An encoder that keeps its caches in a state object.
  bool encoderIsStateful() const;
  // File stems of the loaded models, in loading order ("encoder", "decoder", ...).
  std::vector<std::string> loadedNames() const;
  // The batched joint's K as its "encoder_proj" input declares it; none without one.
  std::optional<int64_t> declaredBatchWidth() const { return declaredBatchWidth(jointNoEncProjBatched.model.get()); }
  static std::optional<int64_t> declaredBatchWidth(const coreml::MLModel* batchedJoint);
  // The shared record's models and tokenizer, without options.
  void use(const SharedNemotronMultilingualModels& shared);
  // Drops every model and the tokenizer; K and the options stay until the next load.
  void clearModels();

  // Calls `visit(stem, model)` for each of the seven models, loaded or not, in loading order.
  template <typename Visit>
  void forEachModel(Visit&& visit) { visitModels(*this, visit); }
  template <typename Visit>
  void forEachModel(Visit&& visit) const { visitModels(*this, visit); }

 private:
  template <typename Self, typename Visit>
  static void visitModels(Self& self, Visit& visit) {
    visit("encoder", self.encoder);
    visit("decoder", self.decoder);
    visit("joint", self.joint);
    visit("decoder_joint_argmax", self.decoderJointArgmax);
    visit("decoder_joint_noencproj", self.decoderJointNoEncProj);
    visit("decoder_joint", self.decoderJoint);
    visit("joint_noencproj_batched", self.jointNoEncProjBatched);
  }
};

}  // namespace sonveil
